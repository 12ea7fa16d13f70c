#ifndef TARNWICK_ANALYSIS_ANALYSISRESPONSIVE_SOLIDEIGEN3DEXT_H
#define TARNWICK_ANALYSIS_ANALYSISRESPONSIVE_SOLIDEIGEN3DEXT_H

#include <array>
#include <memory>
#include <vector>

#include "analysis/AnalysisResponsive.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "analysis/solid/SolidEigenSolve.h"
#include "fem/field/FieldWorld.h"
#include "fem/ls/LinearSystem_Eigen.h"
#include "linsys/Preconditioner.h"
#include "linsys/Preconditioner_Cholesky.h"
#include "linsys/Preconditioner_Projected.h"
#include "msh/Mesh3D.h"
#include "view/DrawerField.h"

// CAnalysisResponsive_SolidEigen3DExt: the program's analysis. The edited outline
// becomes a thin solid bar (triangle mesh -> tetrahedra 4.0 thick in layers of
// 2.0 -> displacement field -> stiffness and lumped mass -> ILU(2) -> inverse
// iteration), whose lowest non-rigid free-vibration mode is kept up to date while
// the user drags: `frequency` in hertz, and an animated picture of the mode.
//
// What is rebuilt when (IdleStep): an outline change the mesh followed is an
// incremental update (coordinates and/or connectivity, reassembly, the numeric ILU
// only on every third update and once more on the first quiet pass, two steps
// warm-started from the last eigenvector); an outline change the mesh did not
// follow is a full rebuild (the iteration restarts from the pseudo-random vector).
// When a drag ends (RequestRemesh), a mesh that only followed it is replaced by the
// outline's own: one full rebuild, so that the settled pitch belongs to the outline.
//
// An outline whose mesh or extrusion yields no tetrahedra has no pitch: nothing is
// assembled or iterated, `frequency` is NaN (the shell lights no key and sounds no
// tone) and the next outline that meshes brings the pitch back.
class CAnalysisResponsive_SolidEigen3DExt : public CAnalysisResponsive {
 public:
  // CONSTANTS OF THIS ANALYSIS
  static constexpr double kElementLength = 10.0;
  static constexpr double kExtrusionHeight = 4.0;
  static constexpr double kLayerLength = 2.0;
  static constexpr int kFillLevel = 2;              // ILU fill, every segment
  static constexpr int kStepsAfterRebuild = 3;
  static constexpr int kStepsPerIdlePass = 2;
  static constexpr int kUpdatesPerRefactor = 3;     // numeric ILU every third incremental update
  static constexpr double kPhaseStep = 0.08722222222222223;  // 3.14 / 36 rad per drawn view

  CAnalysisResponsive_SolidEigen3DExt();
  // Deletes the field drawers, then the members in reverse order, then the base.
  ~CAnalysisResponsive_SolidEigen3DExt() override;

  // THE SLOTS (order of the base, then BuildPattern and BuildFields)

  // The initial 30 x 200 bar (Cad::InitialBarOutline), meshed by element length
  // 10, and the whole pipeline run once (three iteration steps). Also the reset:
  // the change flags and pending vertices of an earlier outline are dropped.
  void BuildInitialModel() override;
  // Advances the mode animation one step, then draws: 0 the outline (every CAD
  // element shown), 1 the solid (deformed edges, undeformed edges, deformed
  // faces), 2 the solid and the outline's edges and vertices over it.
  void DrawView(int view) override;
  // New symbolic and numeric factorisation of the current system (no caller).
  void RefactorPreconditioner() override;
  // One idle pass (after FollowMshToCad_ifNeeded): the full rebuild a finished drag
  // asked for (RequestRemesh), else full rebuild, incremental update or quiet pass
  // as the flags say, followed by two iteration steps.
  void IdleStep() override;
  // Remesh, fields, pattern, assembly, numeric ILU, three steps, drawers. Leaves
  // the change flags and pending vertices for the idle pass.
  void RebuildAll() override;
  void SetOptionFlag(int) override {}
  void OnLoopAdded(unsigned, unsigned) override {}
  // The base remesh, then the extrusion of the triangles into mesh3d.
  void Remesh() override;
  // BuildFields, then BuildPattern.
  void BuildFieldsAndPattern() override;
  // Empties ls and the preconditioner.
  void ClearSolver() override;
  // A new CAD drawer of cad and the three field drawers of the animated mode.
  void BuildDrawers() override;
  // n_iter inverse-iteration steps from the mode field; updates frequency and the
  // mode field. With no solid: frequency NaN, nothing iterated.
  void SolveEigenStep() override;
  // ls gets the pattern of the mode field; the preconditioner its symbolic factor.
  virtual void BuildPattern();
  // world: the extruded mesh, the mode field (pseudo-random start vector), the six
  // rigid-mode fields (definitions saved, so they follow the coordinates) and the
  // animation field.
  virtual void BuildFields();

  // Assembles stiffness and lumped mass of the current mesh into ls, scales and
  // shifts them, and loads the rigid modes as deflation vectors. Nothing with no solid.
  void SetValueLinearSystem();

  // THE PRECONDITIONER

  // The preconditioner the iteration uses, unless another one was installed:
  // `prec` (ILU(2)) with linear elements on the program's mesh; `cholesky`
  // (the exact sparse factor) projected off the rigid modes
  // (`cholesky_projected`) in accuracy mode and where the element length is
  // set finer than the ILU holds for.
  LsSol::CPreconditioner& ActivePreconditioner();
  // Installs another preconditioner (owned) in place of prec; nullptr goes back to
  // prec. The current system's pattern and values are set up in it at once.
  void SetPreconditioner(std::unique_ptr<LsSol::CPreconditioner> other);

  // Whether the current mesh gave a solid to analyse (fields made, tetrahedra).
  bool HasSolid() const;

  // THE ACCURACY MODE
  // Linear tetrahedra lock in bending: on the initial bar their pitch is far
  // above the real bar's. The accuracy mode analyses the same outline with
  // 10-node tetrahedra on the mesh of `settings` (element length, layers, an
  // exact factor as preconditioner; by default Solid::AccuracySettings(): the
  // initial bar within 2 cents of the continuum). on false returns to the
  // program's linear elements and ILU(2). A change of mode rebuilds everything
  // from the current outline (the iteration restarts); setting the current
  // mode again changes nothing. The reset (BuildInitialModel) keeps the mode.
  void SetAccuracyMode(bool on, const Solid::CPipelineSettings& settings = Solid::AccuracySettings());
  bool IsAccuracyMode() const { return is_accuracy_mode; }
  // The mesh (element length, thickness, layers), element order and fill level
  // of the current mode.
  Solid::CPipelineSettings ModeSettings() const;

  // MEMBERS

  Msh::CMesh3D_Extrude mesh3d;         // the solid extruded from mesher's triangles
  unsigned id_field_coord;             // node coordinates of mesh3d in world (0: none)
  unsigned id_field_mode;              // eigenvector estimate (x 1000, physical)
  Fem::Field::CFieldWorld world;       // the solid's mesh and fields
  Fem::Ls::CLinearSystem_Eigen ls;     // stiffness (scaled, shifted) and lumped mass
  LsSol::CPreconditioner_ILU prec;     // ILU(2) of ls
  LsSol::CPreconditioner_Cholesky cholesky;  // exact factor of ls in accuracy mode
  // How the solves use it: projected off the current rigid modes and those of
  // the matrix it was made from, so that it still converges when stale.
  LsSol::CPreconditioner_Projected cholesky_projected{cholesky};
  // The active preconditioner was factorised after the last SetValueLinearSystem.
  bool is_factor_current = false;
  // The choice of the last pattern set-up: the Cholesky factor, else the ILU.
  bool uses_cholesky = false;
  int n_iter;                          // steps of the next SolveEigenStep
  std::vector<int> deflation_ids;      // solver vectors of the rigid modes: 10 ... 15
  double shift;                        // diagonal shift, -1e-5 after the first assembly
  std::array<unsigned, Solid::kRigidModeCount> id_field_rigid;  // x, y, z translation; rotation about x, y, z
  double frequency;                    // lowest non-rigid mode, Hz (NaN: no pitch)
  Solid::CEigenStepReport last_step;   // what the last SolveEigenStep did (its solves)
  unsigned id_field_anim;              // the drawn field: mode x sin(phase)
  double phase;                        // animation phase, radians
  Fem::Field::View::CDrawerArrayField drawers;  // field drawers of the solid; owned (deleted here)

  // Incremental updates since the last numeric factorisation, shared by all instances.
  static int refactor_counter;

 private:
  // Refactors numerically (SetValue of the active preconditioner) if there is a solid.
  void RefactorNumeric();
  // Symbolic set-up of the active preconditioner for ls's current pattern.
  void SetupPreconditionerPattern();
  // The outline's drawer takes the outline's new geometry (same CAD elements).
  void UpdateOutlineDrawer();
  // Marks the picked CAD element in the outline's drawer, if any.
  void MarkPickedInDrawer();
  // Deletes the field drawers and empties the list.
  void DeleteFieldDrawers();

  std::unique_ptr<LsSol::CPreconditioner> prec_other;  // replaces prec when set; owned
  bool is_accuracy_mode;
  Solid::CPipelineSettings accuracy_settings;  // of the accuracy mode
};

#endif
