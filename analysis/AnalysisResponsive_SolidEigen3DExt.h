#ifndef TARNWICK_ANALYSIS_ANALYSISRESPONSIVE_SOLIDEIGEN3DEXT_H
#define TARNWICK_ANALYSIS_ANALYSISRESPONSIVE_SOLIDEIGEN3DEXT_H

#include <limits>

#include "analysis/AnalysisResponsive.h"
#include "analysis/solid/AccurateSolve.h"
#include "analysis/solid/Overtones.h"
#include "analysis/solid/PitchSettling.h"
#include "analysis/solid/ProfilePartials.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "view/DrawerField.h"

// CAnalysisResponsive_SolidEigen3DExt: the program's analysis. The edited outline
// becomes a thin solid bar (triangle mesh -> tetrahedra 4.0 thick in layers of
// 2.0 -> displacement field -> stiffness and lumped mass -> sparse Cholesky
// factor (or the ILU(2), SetPreconditionerChoice) -> inverse iteration), whose lowest non-rigid free-vibration mode is
// kept up to date while the user drags: Frequency() in hertz, and an animated picture of the mode.
//
// What is rebuilt when (IdleStep): an outline change the mesh followed is an
// incremental update, the pipeline's idle pass (coordinates and/or connectivity,
// reassembly, the numeric factor on a new pattern and on every third update and
// once more on the first quiet pass, two steps warm-started from the last
// eigenvector); an outline change the mesh did not follow is a full rebuild (the
// iteration restarts from the pseudo-random vector).
// When a drag ends (RequestRemesh), a mesh that only followed it is replaced by the
// outline's own: one full rebuild, so that the settled pitch belongs to the outline.
//
// An outline whose mesh or extrusion yields no tetrahedra has no pitch: nothing is
// assembled or iterated, Frequency() is NaN (the shell lights no key and sounds no
// tone) and the next outline that meshes brings the pitch back.
class CAnalysisResponsive_SolidEigen3DExt : public CAnalysisResponsive {
 public:
  // CONSTANTS OF THIS ANALYSIS
  static constexpr double kElementLength = 10.0;
  static constexpr double kExtrusionHeight = 4.0;
  static constexpr double kLayerLength = 2.0;
  static constexpr int kFillLevel = 2;                       // ILU fill, every segment
  static constexpr double kPhaseStep = 0.08722222222222223;  // 3.14 / 36 rad per drawn view
  static constexpr int kWorkerPollMs = 4;                    // an idle pass's wait while only the worker runs

  CAnalysisResponsive_SolidEigen3DExt();
  // Deletes the field drawers, then the members in reverse order, then the base.
  ~CAnalysisResponsive_SolidEigen3DExt() override;

  // THE SLOTS (order of the base, then BuildPattern and BuildFields)

  // The initial 30 x 200 bar (Cad::InitialBarOutline), meshed by element length
  // 10, and the whole pipeline run once (Solid::kStepsAfterRebuild steps). Also
  // the reset: the change flags and pending vertices of an earlier outline are
  // dropped.
  void BuildInitialModel() override;
  // The polygon outline (points in order, either orientation) in place of the
  // current one, meshed and analysed as the initial bar is (the mode and the
  // assembly material kept). False, nothing changed, when the CAD refuses the
  // polygon (too few points, a crossing).
  bool LoadOutline(const std::vector<Com::CVector2D>& outline);
  // The material the solid is assembled with, in the pipeline's units (by
  // default the program's: Solid::kLameLambda, kLameMu, kDensity); it applies
  // from the next rebuild.
  void SetAssemblyMaterial(double lame_lambda, double lame_mu, double density);
  // A general material in place of those Lame constants (a wood: the 6 x 6
  // matrix of Solid::CPipelineSettings::elasticity, 36 values in the model's
  // axes), one for the plan outline and one for the profile (whose thickness
  // lies in the outline's plane); empty: isotropic. It applies from the next
  // rebuild.
  void SetAssemblyElasticity(const std::vector<double>& plan, const std::vector<double>& profile);
  // Advances the mode animation one step, then draws: VIEW_OUTLINE the outline
  // (every CAD element shown), VIEW_SOLID the solid (deformed edges, undeformed
  // edges, deformed faces), VIEW_SOLID_AND_OUTLINE the solid and the outline's
  // edges and vertices over it.
  void DrawView(DrawnView view) override;
  // New symbolic and numeric factorisation of the current system (no caller).
  void RefactorPreconditioner() override;
  // One idle pass (after FollowMshToCad_ifNeeded): nothing at rest (IsAtRest);
  // else the full rebuild a finished drag
  // asked for (RequestRemesh), or the full rebuild of an outline change the mesh
  // did not follow; else the pipeline's idle pass (Solid::CSolidEigenPipeline::
  // IdlePass) on the mesh's changes, a full rebuild when the solid cannot follow
  // them, and the drawers brought up to date.
  void IdleStep() override;
  // Remesh, then the pipeline's RebuildSolid (fields, pattern, assembly,
  // factorisation, Solid::kStepsAfterRebuild steps), then the drawers. Leaves the
  // change flags and pending vertices for the idle pass.
  void RebuildAll() override;
  void SetOptionFlag(int) override {}
  void OnLoopAdded(unsigned, unsigned) override {}
  // The base remesh of the outline, then the pipeline's extrusion of the
  // triangles into pipeline.mesh3d.
  void Remesh() override;
  // BuildFields, then BuildPattern.
  void BuildFieldsAndPattern() override;
  // Empties the pipeline's ls and its preconditioners.
  void ClearSolver() override;
  // A new CAD drawer of cad and the three field drawers of the animated mode.
  void BuildDrawers() override;
  // pipeline.n_iter steps of the pipeline from the mode field; updates the
  // frequency and the mode field. With no solid: frequency NaN, nothing iterated.
  void SolveEigenStep() override;
  // The pipeline's BuildPattern: ls gets the pattern of the mode field, the
  // preconditioner its symbolic factor.
  virtual void BuildPattern();
  // The pipeline's BuildFields: the extruded mesh, the mode field (pseudo-random
  // start vector), the six rigid-mode fields and the animation field.
  virtual void BuildFields();

  // The lowest non-rigid mode, hertz (NaN: no pitch).
  double Frequency() const { return pipeline.frequency; }
  // The estimates so far under the settled rule (Solid::CPitchSettling): the
  // state, the last settled value, and the pitch the tone may sound.
  const Solid::CPitchSettling& Settling() const { return settling; }
  // Nothing left to do until the next edit, reset or mode switch: the pitch
  // has settled (or there is no solid), no change is waiting for an idle pass
  // and the factor belongs to the current matrix. IdleStep then returns at
  // once, without iterating or printing.
  bool IsAtRest() const;
  // The pitch the tone may sound: Settling().Sounded(), and nothing from a
  // release that asked for a remesh (RequestRemesh) until the outline's own
  // pitch settles.
  double SoundedPitch() const;
  // Frequencies of the elastic modes above the lowest (modes 2, 3), hertz, of
  // the settled outline; empty until they are known and while the pitch moves.
  // They are solved in an idle pass of their own once the pitch has settled on
  // the outline's own mesh (not one that followed a drag).
  const std::vector<double>& Overtones() const { return overtones.Frequencies(); }
  // The overtone solve (its timing, a failure).
  const Solid::COvertones& OvertoneSolve() const { return overtones; }
  // Whether the current mesh gave a solid to analyse (fields made, tetrahedra).
  bool HasSolid() const { return pipeline.HasSolid(); }

  // THE PRECONDITIONER
  // The pipeline chooses it at every pattern (Solid::UsesCholesky of
  // ModeSettings): by default the exact sparse factor projected off the rigid
  // modes (`pipeline.prec_cholesky_projected`), in both modes; with linear
  // elements SetPreconditionerChoice(Solid::PRECONDITIONER_ILU) takes
  // `pipeline.prec` (ILU(2)) instead, which gives the pitch only on meshes
  // where Solid::IluHolds. A change rebuilds everything from the current
  // outline (the iteration restarts); the same choice again changes nothing;
  // the reset keeps it. The accuracy mode always has the factor. Another one
  // is installed with pipeline.SetPreconditioner.
  void SetPreconditionerChoice(Solid::EPreconditionerChoice choice);
  Solid::EPreconditionerChoice PreconditionerChoice() const { return linear_preconditioner; }

  // THE ACCURACY MODE
  // Linear tetrahedra lock in bending: on the initial bar their pitch is far
  // above the real bar's. The accuracy mode analyses the same outline with
  // 10-node tetrahedra on the mesh of `settings` (element length, layers, an
  // exact factor as preconditioner; by default Solid::AccuracySettings(): the
  // initial bar within 2 cents of the continuum). on false returns to the
  // program's linear elements. A change of mode rebuilds everything
  // from the current outline (the iteration restarts); setting the current
  // mode again changes nothing. The reset (BuildInitialModel) keeps the mode.
  void SetAccuracyMode(bool on, const Solid::CPipelineSettings& settings = Solid::AccuracySettings());
  bool IsAccuracyMode() const { return is_accuracy_mode; }
  // The accurate settled solve of the accuracy mode (Solid::CAccurateSolve):
  // the window's pipeline follows the outline on the mode's drag mesh
  // (settings above: HRZ-lumped mass, element length 8, one layer, within a
  // frame); once its pitch has settled on the outline's own mesh, a worker
  // thread solves what `tarnwick-solve --order 2` solves (consistent mass on
  // the graded mesh, Solid::SettledSolveSettings) with its error bars, and
  // any edit cancels it. Until AccurateModes().stage is ACCURATE_SETTLED the
  // accuracy mode's pitch is not the settled one (SettledPitch is NaN), and
  // the analysis is not at rest. Empty (ACCURATE_NONE) outside the accuracy
  // mode and with SetAccurateSettle(false).
  const Solid::CAccurateModes& AccurateModes() const { return accurate.Modes(); }
  // On (the default): the accuracy mode settles on the graded mesh as above.
  // Off: it settles on its own mesh with that mesh's overtones (Overtones()),
  // as the linear elements do; for tests and benchmarks of the drag mesh.
  void SetAccurateSettle(bool on);
  // The pitch shown and sounded as settled: the accuracy mode's graded
  // partial 1 once known (NaN before), else the settled estimate
  // (Settling()), NaN while it moves.
  double SettledPitch() const;
  // The mesh (element length, thickness, layers), element order and fill level
  // of the current mode, with the assembly material (SetAssemblyMaterial).
  Solid::CPipelineSettings ModeSettings() const;

  // THE PROFILE MODE
  // The outline is the bar's side profile (cad/BarProfile.h), extruded across
  // the width by ProfileSettings (10-node tetrahedra, consistent mass); once
  // the pitch has settled on the outline's own mesh, the profile's modes are
  // solved (ProfileModes) in place of the overtones. Switching keeps each
  // mode's shape: the plan outline and the profile are kept apart, each
  // starting as its initial outline, and the reset returns the current mode
  // to its own initial outline. A switch rebuilds everything; setting the
  // current mode again changes nothing. A drag of the profile is followed on
  // the coarser drag mesh (Solid::ProfileDragSettings): the first idle pass
  // after the first drag step rebuilds on it, and the release (RequestRemesh)
  // rebuilds on the profile mesh, so that the settled pitch and the partials
  // are always the profile mesh's.
  void SetProfileMode(bool on);
  bool IsProfileMode() const { return is_profile_mode; }
  // The width of the profiled bar (default Cad::kInitialProfileWidth); it
  // applies from the next rebuild.
  void SetProfileWidth(double width) { profile_width = width; }
  double ProfileWidth() const { return profile_width; }
  // The settled profile's modes, kinds and shapes; not done while it moves.
  const Solid::CProfileModes& ProfileModes() const { return profile_modes; }
  // Which solved mode the solid panel shows vibrating in place of the
  // pipeline's (1-based among ProfileModes; 0: the pipeline's own lowest
  // mode). It is drawn only while the profile's modes belong to the mesh the
  // window shows (the same nodes).
  void SetShownMode(int mode) { shown_mode = mode; }
  // The shown mode is drawn (not the pipeline's own): it is set, solved, and
  // its shape belongs to the mesh the window shows.
  bool IsShownModeDrawn() const { return ShownShape() != nullptr; }
  // A profile drag is followed on the drag mesh (see SetProfileMode).
  bool IsProfileDragging() const { return is_profile_dragging; }
  // The drag is over: the base's request, and after a profile drag always a
  // rebuild on the profile mesh.
  void RequestRemesh() override;
  // The outline's corners in the order they were made (the polygon's).
  std::vector<Com::CVector2D> CurrentOutline() const;

  // MEMBERS

  // The solid and its numbers, from the extruded mesh to the frequency, on the
  // base's cad and mesher. Its settings are ModeSettings() at the element
  // length now set, brought up to date by every rebuild and idle pass here.
  Solid::CSolidEigenPipeline pipeline;
  double phase;                                 // animation phase, radians
  Fem::Field::View::CDrawerArrayField drawers;  // field drawers of the solid; owned (deleted here)

 private:
  // The reset and LoadOutline: outline (which the CAD takes) becomes the model.
  void BuildModelOf(const std::vector<Com::CVector2D>& outline);
  // pipeline.settings <- ModeSettings() with the element length now set.
  void UpdatePipelineSettings();
  // The outline's drawer takes the outline's new geometry (same CAD elements).
  void UpdateOutlineDrawer();
  // Marks the picked CAD element in the outline's drawer, if any.
  void MarkPickedInDrawer();
  // Deletes the field drawers and empties the list.
  void DeleteFieldDrawers();

  // The shown mode's shape scaled as the mode field (kModeScale), when the
  // profile's modes were solved on the window's mesh; else null.
  const std::vector<double>* ShownShape() const;

  bool is_accuracy_mode;
  bool is_profile_mode = false;
  bool is_profile_dragging = false;
  double profile_width;
  std::vector<Com::CVector2D> other_outline;  // the shape of the mode not shown; empty: its initial outline
  Solid::CProfileModes profile_modes;         // see ProfileModes()
  int shown_mode = 0;
  Solid::CPipelineSettings accuracy_settings;                                       // of the accuracy mode
  Solid::EPreconditionerChoice linear_preconditioner = Solid::PRECONDITIONER_AUTO;  // of the linear elements
  double assembly_lame_lambda = Solid::kLameLambda;                                 // the material of both modes
  double assembly_lame_mu = Solid::kLameMu;
  double assembly_density = Solid::kDensity;
  std::vector<double> assembly_elasticity;          // of the plan outline; empty: the Lame constants above
  std::vector<double> assembly_profile_elasticity;  // of the profile; empty: the Lame constants above
  Solid::CPitchSettling settling;                   // of the pipeline's estimates
  Solid::COvertones overtones;                      // see Overtones()
  Solid::CAccurateSolve accurate;                   // see AccurateModes()
  bool is_accurate_graded = true;                   // the accuracy mode settles on the graded mesh
  double held_accurate_pitch = std::numeric_limits<double>::quiet_NaN();  // sounded while a drag moves it

  // The overtones are due: the pitch settled on the outline's own mesh.
  bool IsOvertoneSolveDue() const;
  // IsAtRest but for a running accurate solve.
  bool IsQuiet() const;
  // The accuracy mode's settled solve runs on the worker (not the overtones).
  bool UsesAccurateSolve() const { return is_accuracy_mode && is_accurate_graded && !is_profile_mode; }
  // What the shape's change makes void: the overtones, the profile's modes,
  // the accurate solve (cancelled).
  void ForgetSettledModes();
};

#endif
