#ifndef TARNWICK_TESTS_ANALYSIS_ANALYSISDRIVER_H
#define TARNWICK_TESTS_ANALYSIS_ANALYSISDRIVER_H

#include <vector>

#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"
#include "com/Vector2D.h"

// Drives the program's analysis without a window, the way the shell does: idle
// passes, drags in small pointer steps, outlines set directly. Shared by the
// analysis tests, the benchmarks and the desktop tests' expected-pitch tool.
namespace AnalysisDriver {

// One idle pass of the shell: FollowMshToCad_ifNeeded, then IdleStep.
void IdlePass(CAnalysisResponsive_SolidEigen3DExt& analysis);

// Runs idle passes until the frequency changes by less than rel_tol (relative)
// from one pass to the next, at most max_passes. Returns the passes run; -1 when
// it did not settle (or there is no pitch).
int SettleFrequency(CAnalysisResponsive_SolidEigen3DExt& analysis, double rel_tol = 1e-6, int max_passes = 400);

// Drags CAD element (kind, id) with the pointer from `from` to `to` in nsteps equal
// pointer steps, one MovePicked and one idle pass per step. False when a step was
// refused. flips, when given, counts the steps after which the mesh flipped edges.
bool Drag(CAnalysisResponsive_SolidEigen3DExt& analysis, Cad::CadElemKind kind, unsigned id, const Com::CVector2D& from,
          const Com::CVector2D& to, int nsteps, int* flips = nullptr);

// Replaces the outline by the polygon (counter-clockwise points), meshed as the
// initial bar, and rebuilds. False when the CAD refuses the polygon.
bool SetOutline(CAnalysisResponsive_SolidEigen3DExt& analysis, const std::vector<Com::CVector2D>& points);

// The outline's vertex coordinates in the order the vertices were made: for an
// outline made from one polygon (and then moved), that polygon's points in order.
// Given to SetOutline it makes the same CAD model, hence the same mesh: two meshes
// of one shape with other vertex orders differ, and so do their pitches.
std::vector<Com::CVector2D> OutlinePoints(const CAnalysisResponsive_SolidEigen3DExt& analysis);

// Id of the CAD vertex standing exactly at p; 0 if none.
unsigned VertexAt(const CAnalysisResponsive_SolidEigen3DExt& analysis, const Com::CVector2D& p);
// Id of the CAD edge between the vertices standing at p and q; 0 if none.
unsigned EdgeBetween(const CAnalysisResponsive_SolidEigen3DExt& analysis, const Com::CVector2D& p,
                     const Com::CVector2D& q);

// Difference between two frequencies in cents (1200 log2(a / b)).
double Cents(double a, double b);

}  // namespace AnalysisDriver

#endif
