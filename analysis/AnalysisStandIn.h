#ifndef TARNWICK_ANALYSIS_ANALYSISSTANDIN_H
#define TARNWICK_ANALYSIS_ANALYSISSTANDIN_H

#include <vector>

#include "analysis/AnalysisResponsive.h"
#include "com/Vector2D.h"
#include "view/Box3D.h"
#include "view/Picking.h"

// A placeholder analysis for the shell while the real pipeline (CAD model,
// meshes, eigen solver) is not linked in: it holds the initial 30 x 200 bar
// outline and a fixed frequency, draws the outline and a plain slab for the
// solid, and picks and moves nothing. It is replaced, not extended, by the
// solid eigen analysis.
class CAnalysisStandIn : public CAnalysisResponsive {
 public:
  // The fixed pitch reported after BuildInitialModel (C above 440 Hz: key 3).
  static constexpr double kFrequencyHz = 523.25;
  // Thickness of the drawn slab, as the real solid's.
  static constexpr double kThickness = 4.0;

  CAnalysisStandIn();
  ~CAnalysisStandIn() override;

  // THE SLOTS OF THE ANALYSIS INTERFACE
  void Refresh() override {}
  // Sets the ten-point bar outline and the fixed frequency; clears the pick.
  void BuildInitialModel() override;
  // 0: the outline filled grey with black edges and vertices; 1: the slab; 2: both.
  void DrawView(int view) override;
  // Nothing is pickable in the stand-in.
  void DrawForSelection() override {}
  void RefactorPreconditioner() override {}
  void IdleStep() override {}
  void RebuildAll() override {}
  void SetOptionFlag(int) override {}
  unsigned int AddRectangleLoop(unsigned int, const Com::CVector2D&, const Com::CVector2D&) override { return 0; }
  unsigned int JoinVerticesWithLine(unsigned int, unsigned int) override { return 0; }
  unsigned int JoinVerticesWithEdge(const Cad::CCadEdge2D&) override { return 0; }
  void OnLoopAdded(unsigned int, unsigned int) override {}
  void Remesh() override {}
  void BuildFieldsAndPattern() override {}
  void ClearSolver() override {}
  void BuildDrawers() override {}
  void SolveEigenStep() override {}

  // WHAT THE SHELL CALLS BESIDES
  void FollowMshToCad_ifNeeded() {}
  // Box of the outline points (z = 0) after rotation by rot (3 x 3, row-major);
  // inactive before BuildInitialModel.
  Com::View::CBox3D ComputeBox(const double rot[9]) const;
  // The stand-in has no pickable elements: any list leaves nothing picked.
  void SetPickedObject(const std::vector<Com::View::CPickedObject>& hits);
  // Always kind 0 (none), id 0, at (0, 0).
  void GetPickedObject(int& kind, unsigned int& id, double& x, double& y) const;
  // Kind 0 does nothing and returns true; any other kind is refused (false).
  bool MovePicked(int kind, unsigned int id, const Com::CVector2D& from, const Com::CVector2D& to, double ratio);

  // The current pitch in hertz: 0 before BuildInitialModel.
  double frequency;

 private:
  void DrawOutline() const;
  void DrawSlab() const;

  std::vector<Com::CVector2D> outline;  // the bar's vertices, counter-clockwise
};

#endif
