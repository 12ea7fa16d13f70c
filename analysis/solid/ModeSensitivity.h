#ifndef TARNWICK_ANALYSIS_SOLID_MODESENSITIVITY_H
#define TARNWICK_ANALYSIS_SOLID_MODESENSITIVITY_H

#include <functional>
#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "com/Vector2D.h"
#include "com/Vector3D.h"
#include "msh/Mesher2D_Edit.h"

// How fast each mode's frequency moves when outline vertices move: the
// derivative of an eigenvalue of K x = lambda M x with respect to a move of
// the outline, from the mode alone,
//   d lambda = (x^T dK x - lambda x^T dM x) / (x^T M x),
// where dK and dM are the derivatives of the assembled matrices along the
// node velocities of the move. The nodes move as the mesh follows the outline
// in a drag (the CAD vertex moves, the 2D mesh follows it without remeshing,
// the solid takes the new coordinates), so the derivative is that of the
// frequency the pipeline computes on the same mesh. Works on any outline
// (a plan, a side profile), both element orders and either mass.
//
// The derivative is that of the mesh as it is. The first follow of a freshly
// meshed outline also relaxes its interior points once, whatever the move:
// a step in the frequencies that no derivative has (it shifts differences
// of whole solves on linear tetrahedra by up to about 1 % from the
// derivative on the fresh mesh); on a mesh that has followed moves since, the
// follow is smooth and the two agree within about 1e-5.
//
// Lengths are the outline's unit; a move parameter s is a length along the
// move's directions. Cents are 1200 log2 of a frequency ratio.

namespace Solid {

// Outline vertices that move together: vertex k of the CAD model (id
// vertex_ids[k]) by s * directions[k] for a move of s.
struct COutlineMove {
  std::vector<unsigned> vertex_ids;
  std::vector<Com::CVector2D> directions;
};

// Each vertex of move goes from where it is by s times its direction
// (CCadObj2D_Move::PlaceVertex), and the 2D mesh follows it
// (CMesher2D_Edit::FollowVertex), vertex after vertex; flags gets the OR of
// the follows' flags. False, CAD and mesh as before, when the CAD refuses a
// position or the mesh cannot follow; the solid (mesh3d, world) is not
// touched here either way.
bool ApplyOutlineMove(Cad::CCadObj2D_Move& cad, Msh::CMesher2D_Edit& mesher, const COutlineMove& move, double s,
                      Msh::FollowFlag& flags);

// The velocity of every point of pipeline.mesh3d (one per point, d position
// / ds) when the outline moves by move: central differences of
// ApplyOutlineMove over +-step. The CAD model, the 2D mesh and mesh3d are left
// bit for bit as they were. False (velocity empty) when the pipeline has no
// solid, or a move is refused or makes the mesh flip edges (the topology would
// change: no derivative on this mesh).
bool FollowVelocity(CSolidEigenPipeline& pipeline, const COutlineMove& move, double step,
                    std::vector<Com::CVector3D>& velocity);

// d lambda / ds of each mode: eigenvalues[k] with its physical vector
// mode_vectors[k] on every unknown of the pipeline's system (as
// SolvePipelineModes gives them, any normalisation), nodes moving with
// velocity (FollowVelocity). dK and dM are central differences of what the
// pipeline assembles (its element order, mass and material) with the nodes
// displaced by +-eps * velocity, eps a small fraction of the element length;
// the world's coordinates are put back afterwards. False (derivatives empty)
// when the pipeline has no solid, or velocity or a vector does not fit it.
bool EigenvalueDerivatives(CSolidEigenPipeline& pipeline, const std::vector<double>& eigenvalues,
                           const std::vector<std::vector<double>>& mode_vectors,
                           const std::vector<Com::CVector3D>& velocity, std::vector<double>& derivatives);

// The cents per unit length of a mode of eigenvalue lambda whose derivative
// is d_lambda: 1200 / ln 2 * (df / f), df / f = d_lambda / (2 lambda).
double CentsPerUnit(double lambda, double d_lambda);

// The CAD vertex at exactly position p; 0 when there is none.
unsigned CadVertexAt(const Cad::CCadObj2D_Move& cad, const Com::CVector2D& p);

// The cents per unit of s of each mode (eigenvalues[k] with mode_vectors[k],
// as EigenvalueDerivatives takes them) when the outline moves by move, the
// nodes following as the mesh follows a drag (FollowVelocity, its step a
// small fraction of the pipeline's element length). False (cents empty) when
// the mesh cannot follow the move without flipping edges, or the vectors do
// not fit the pipeline; it is left as it was either way.
bool MoveCentsPerUnit(CSolidEigenPipeline& pipeline, const COutlineMove& move, const std::vector<double>& eigenvalues,
                      const std::vector<std::vector<double>>& mode_vectors, std::vector<double>& cents);

// The unit inward normal at each vertex of a counter-clockwise outline: the
// normalised sum of the inward unit normals of its two sides (the side's
// normal on a straight side, the bisector at a corner). Material is removed
// where a vertex moves along it.
std::vector<Com::CVector2D> InwardNormals(const std::vector<Com::CVector2D>& outline);

// The sensitivities of a bar's modes to each of its outline vertices.
struct COutlineSensitivities {
  ModeSolveResult modes;                // the solve they were taken at
  std::vector<Com::CVector2D> normals;  // of each vertex, InwardNormals
  // [vertex][mode]: cents the mode moves per unit of the vertex's move along
  // its inward normal (material removed); NaN for a vertex whose move the mesh
  // cannot follow without flipping edges.
  std::vector<std::vector<double>> cents_per_unit;
  double seconds = 0.0;  // of the derivatives alone, after the solve
};

// Solves the modes of the outline as SolveModes does, then takes the
// sensitivities of every vertex in turn; progress(done, total), when given,
// after each vertex. False, with error as SolveModes, when the solve fails,
// when a vertex of the outline is not one of the CAD model's, or when
// settings.deadline passes before a vertex (result.modes.out_of_time).
bool OutlineSensitivities(const std::vector<Com::CVector2D>& outline, const CModeSolveSettings& settings,
                          COutlineSensitivities& result, std::string& error,
                          const std::function<void(int done, int total)>& progress = {});

}  // namespace Solid

#endif
