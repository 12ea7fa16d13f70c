/*
 * Computes how fast each mode's pitch changes when outline vertices move, without solving the
 * modes again. A vertex move is first turned into a velocity for each 3D node by letting the 2D
 * mesh follow a small step both ways. The nodes are then shifted along that velocity, stiffness
 * and mass are reassembled, and the eigenvalue derivative comes from their quadratic forms with
 * the fixed mode vectors. These steps work on the one pipeline passed in, so each puts back the
 * geometry it moved before the next relies on it.
 */
#include "analysis/solid/ModeSensitivity.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "cad/Cad2D.h"
#include "fem/field/FieldWorld.h"
#include "fem/ls/LinearSystem_Eigen.h"
#include "matvec/DiaMat_Blk.h"
#include "matvec/Vector_Blk.h"

namespace Solid {

namespace {

// The node displacement of the differences of the assembly, relative to the
// element length: small against the elements (the truncation error goes as
// its square), far above rounding (it goes as its inverse).
constexpr double kAssemblyStepRelative = 1e-4;
// The vertex move of the differences of the mesh's following, relative to the
// element length: small enough that the mesh follows without flipping edges
// and its relaxation stays on one branch of its spring weights.
constexpr double kFollowStepRelative = 1e-4;

// The temporaries of the scratch system of EigenvalueDerivatives.
constexpr int kIdVector = 0;
constexpr int kIdProduct = 1;

// Copies x (segments in order) into temporary id of ls; false when the sizes differ.
bool LoadVector(LsSol::CLinearSystem& ls, int id, const std::vector<double>& x) {
  // x is the concatenation of the segments, and at is the offset of the current one. Too short an
  // x fails inside the loop, with earlier segments already overwritten; too long an x fails at the
  // final comparison.
  std::size_t at = 0;
  for (int iseg = 0; iseg < ls.SegmentCount(); ++iseg) {
    MatVec::CVector_Blk& v = ls.Vector(id, iseg);
    const std::size_t n = static_cast<std::size_t>(v.Size());
    if (at + n > x.size()) return false;
    for (std::size_t i = 0; i < n; ++i) v.Data()[i] = x[at + i];
    at += n;
  }
  return at == x.size();
}

// x^T M x of the vector in temporary kIdVector, with the lumped or the
// consistent mass of ls.
double MassForm(Fem::Ls::CLinearSystem_Eigen& ls) {
  LsSol::CLinearSystem& system = ls.SolverSystem();
  if (ls.HasConsistentMass()) {
    ls.MultiplyMass(kIdVector, kIdProduct);
    return system.Dot(kIdVector, kIdProduct);
  }
  double form = 0.0;
  for (int iseg = 0; iseg < system.SegmentCount(); ++iseg) {
    const MatVec::CDiaMat_Blk* mass = ls.MassMatrix(iseg);
    if (mass == nullptr) continue;
    const MatVec::CVector_Blk& v = system.Vector(kIdVector, iseg);
    const int len = mass->Len();
    for (unsigned b = 0; b < mass->NBlk(); ++b) {
      // Mass blocks are row-major len x len: with len 3, block 2 starts at value 18 and its part
      // of the vector at 6.
      const double* block = mass->Val() + static_cast<std::size_t>(b) * len * len;
      const double* vb = v.Data() + static_cast<std::size_t>(b) * len;
      for (int i = 0; i < len; ++i)
        for (int j = 0; j < len; ++j) form += vb[i] * block[i * len + j] * vb[j];
    }
  }
  return form;
}

}  // namespace

// Returns the id of the vertex at exactly p, or 0 when there is none. Coordinates are compared
// without tolerance, so p must be the very doubles the model holds.
unsigned CadVertexAt(const Cad::CCadObj2D_Move& cad, const Com::CVector2D& p) {
  for (unsigned id : cad.ElementIds(Cad::CAD_VERTEX)) {
    const Com::CVector2D& v = cad.VertexPosition(id);
    if (v.x == p.x && v.y == p.y) return id;
  }
  return 0;
}

bool MoveCentsPerUnit(CSolidEigenPipeline& pipeline, const COutlineMove& move, const std::vector<double>& eigenvalues,
                      const std::vector<std::vector<double>>& mode_vectors, std::vector<double>& cents) {
  cents.clear();
  std::vector<Com::CVector3D> velocity;
  std::vector<double> derivatives;
  // The second call needs the velocity of the first, and short-circuiting skips it when the mesh
  // cannot follow. On failure cents stays empty.
  if (!FollowVelocity(pipeline, move, kFollowStepRelative * pipeline.settings.elem_length, velocity) ||
      !EigenvalueDerivatives(pipeline, eigenvalues, mode_vectors, velocity, derivatives))
    return false;
  for (std::size_t k = 0; k < derivatives.size(); ++k) cents.push_back(CentsPerUnit(eigenvalues[k], derivatives[k]));
  return true;
}

// Moves each listed vertex by s times its direction, all or nothing: true leaves the CAD model and
// mesher moved, false leaves both as they were. Vertices go one at a time, with the mesher
// following each before the next is placed, so the intermediate outlines must be accepted as well
// as the final one.
bool ApplyOutlineMove(Cad::CCadObj2D_Move& cad, Msh::CMesher2D_Edit& mesher, const COutlineMove& move, double s,
                      Msh::FollowFlag& flags) {
  flags = Msh::FOLLOW_NONE;
  if (move.vertex_ids.size() != move.directions.size()) return false;
  const Msh::CMesher2D_Edit saved_mesher = mesher;
  std::vector<Com::CVector2D> saved_positions;
  bool moved = true;
  for (std::size_t k = 0; k < move.vertex_ids.size() && moved; ++k) {
    const unsigned id = move.vertex_ids[k];
    if (!cad.HasElement(Cad::CAD_VERTEX, id)) {
      moved = false;
      break;
    }
    const Com::CVector2D from = cad.VertexPosition(id);
    const Com::CVector2D to(from.x + s * move.directions[k].x, from.y + s * move.directions[k].y);
    if (!cad.PlaceVertex(id, to)) {
      moved = false;
      break;
    }
    // Recorded only after PlaceVertex succeeded, so the undo covers exactly the vertices that
    // moved, including one the mesher then failed to follow.
    saved_positions.push_back(from);
    Msh::FollowFlag vertex_flags = Msh::FOLLOW_NONE;
    moved = mesher.FollowVertex(cad, id, vertex_flags);
    flags = flags | vertex_flags;
  }
  if (moved) return true;
  // Undo in reverse, so that every position put back was valid with the others.
  for (std::size_t k = saved_positions.size(); k-- > 0;) cad.PlaceVertex(move.vertex_ids[k], saved_positions[k]);
  mesher = saved_mesher;
  flags = Msh::FOLLOW_NONE;
  return false;
}

// Differentiates the 3D node positions with respect to the move's parameter by a central
// difference. The pipeline's CAD model, mesher and mesh points are back in their starting state on
// return, whether it succeeds or not; the field world's coordinates are not touched.
bool FollowVelocity(CSolidEigenPipeline& pipeline, const COutlineMove& move, double step,
                    std::vector<Com::CVector3D>& velocity) {
  velocity.clear();
  if (!pipeline.HasSolid() || !(step > 0.0)) return false;
  const Msh::CMesher2D_Edit saved_mesher = pipeline.mesher;
  const std::vector<Com::CVector3D> saved_points = pipeline.mesh3d.points;
  std::vector<Com::CVector2D> saved_positions;
  for (unsigned id : move.vertex_ids) {
    if (!pipeline.cad.HasElement(Cad::CAD_VERTEX, id)) return false;
    saved_positions.push_back(pipeline.cad.VertexPosition(id));
  }
  const auto restore = [&]() {
    for (std::size_t k = saved_positions.size(); k-- > 0;)
      pipeline.cad.PlaceVertex(move.vertex_ids[k], saved_positions[k]);
    pipeline.mesher = saved_mesher;
    pipeline.mesh3d.points = saved_points;
  };
  // The 3D points after the move by s, or false.
  const auto moved_points = [&](double s, std::vector<Com::CVector3D>& points) {
    Msh::FollowFlag flags = Msh::FOLLOW_NONE;
    // The order matters: the 3D points are updated only from a 2D mesh that has followed. A step
    // that flipped an edge is rejected, since positions on either side of a connectivity change do
    // not belong to one smooth motion.
    const bool followed = ApplyOutlineMove(pipeline.cad, pipeline.mesher, move, s, flags) &&
                          (flags & Msh::FOLLOW_FLIPPED) == 0 && pipeline.mesh3d.UpdateCoords(pipeline.mesher.Points());
    if (followed) points = pipeline.mesh3d.points;
    // Runs after failure too, and makes the minus step start from the same state as the plus step.
    restore();
    return followed;
  };
  std::vector<Com::CVector3D> plus;
  std::vector<Com::CVector3D> minus;
  if (!moved_points(step, plus) || !moved_points(-step, minus)) return false;
  velocity.resize(plus.size());
  const double inv = 0.5 / step;
  for (std::size_t i = 0; i < plus.size(); ++i) {
    velocity[i].x = (plus[i].x - minus[i].x) * inv;
    velocity[i].y = (plus[i].y - minus[i].y) * inv;
    velocity[i].z = (plus[i].z - minus[i].z) * inv;
  }
  return true;
}

// Uses d_lambda = x^T (dK - lambda dM) x / x^T M x, which holds for a simple eigenvalue with
// symmetric K and M; the change of x drops out to first order, so the vectors stay fixed.
// eigenvalues[k] must belong to mode_vectors[k], in the segment order of the system.
bool EigenvalueDerivatives(CSolidEigenPipeline& pipeline, const std::vector<double>& eigenvalues,
                           const std::vector<std::vector<double>>& mode_vectors,
                           const std::vector<Com::CVector3D>& velocity, std::vector<double>& derivatives) {
  derivatives.clear();
  if (!pipeline.HasSolid() || velocity.size() != pipeline.mesh3d.points.size() ||
      eigenvalues.size() != mode_vectors.size()) {
    return false;
  }
  // A system of its own, so that the solver's (shifted, scaled) one stays.
  Fem::Ls::CLinearSystem_Eigen raw;
  // The mass must be of the kind the modes were solved with, or the quotient would belong to
  // another eigenproblem.
  raw.SetConsistentMass(UsesConsistentMass(pipeline.settings));
  raw.AddFieldPattern(pipeline.id_field_mode, pipeline.world);
  LsSol::CLinearSystem& system = raw.SolverSystem();
  system.ResizeTmpVectors(2);
  // Checks every vector's size before any node moves, so no early return can leave the mesh
  // displaced, and the later loads need no check.
  for (const std::vector<double>& x : mode_vectors)
    if (!LoadVector(system, kIdVector, x)) return false;

  const std::size_t modes = mode_vectors.size();
  const std::vector<Com::CVector3D> saved_points = pipeline.mesh3d.points;
  const double eps = kAssemblyStepRelative * pipeline.settings.elem_length;
  // x^T K x and x^T M x of every mode with the nodes at saved + sign eps velocity.
  std::vector<double> stiffness_form[2];
  std::vector<double> mass_form[2];
  for (int side = 0; side < 2; ++side) {
    const double shift = side == 0 ? eps : -eps;
    for (std::size_t i = 0; i < saved_points.size(); ++i) {
      pipeline.mesh3d.points[i].x = saved_points[i].x + shift * velocity[i].x;
      pipeline.mesh3d.points[i].y = saved_points[i].y + shift * velocity[i].y;
      pipeline.mesh3d.points[i].z = saved_points[i].z + shift * velocity[i].z;
    }
    // Carries the shifted points into the coordinate field of the world before the assembly;
    // changing mesh3d.points alone would not update that field.
    pipeline.world.RefreshMeshCoords(pipeline.id_field_coord, pipeline.mesh3d);
    AssembleUnscaled(pipeline, raw);
    for (const std::vector<double>& x : mode_vectors) {
      LoadVector(system, kIdVector, x);
      // Puts K x into kIdProduct. Its dot product must be taken before MassForm, which reuses that
      // temporary when the mass is consistent.
      system.MultiplyAdd(1.0, kIdVector, 0.0, kIdProduct);
      stiffness_form[side].push_back(system.Dot(kIdVector, kIdProduct));
      mass_form[side].push_back(MassForm(raw));
    }
  }
  // Both copies of the coordinates go back, the mesh points and the field made from them, so the
  // next vertex starts from the undisturbed shape.
  pipeline.mesh3d.points = saved_points;
  pipeline.world.RefreshMeshCoords(pipeline.id_field_coord, pipeline.mesh3d);

  for (std::size_t k = 0; k < modes; ++k) {
    const double d_stiffness = (stiffness_form[0][k] - stiffness_form[1][k]) / (2.0 * eps);
    const double d_mass = (mass_form[0][k] - mass_form[1][k]) / (2.0 * eps);
    const double mass = 0.5 * (mass_form[0][k] + mass_form[1][k]);  // x^T M x to O(eps^2)
    // Dividing by x^T M x means the vectors need no normalization. With d_stiffness 10, lambda 4,
    // d_mass 1 and mass 2 the derivative is 3.
    derivatives.push_back((d_stiffness - eigenvalues[k] * d_mass) / mass);
  }
  return true;
}

// Frequency goes as the square root of lambda, so its relative change is d_lambda / (2 lambda),
// and 1200 / ln 2 turns that into cents. For lambda 100 and d_lambda 2 this gives about 17.3.
// lambda must be nonzero.
double CentsPerUnit(double lambda, double d_lambda) { return 1200.0 / std::log(2.0) * d_lambda / (2.0 * lambda); }

std::vector<Com::CVector2D> InwardNormals(const std::vector<Com::CVector2D>& outline) {
  const std::size_t n = outline.size();
  std::vector<Com::CVector2D> normals(n);
  // The inward unit normal of the side from a to b of a counter-clockwise loop: its left.
  const auto side_normal = [](const Com::CVector2D& a, const Com::CVector2D& b) {
    const Com::CVector2D d = b - a;
    const double len = Length(d);
    // Two coinciding points give a zero normal, so the vertex's other side alone sets its
    // direction.
    return len > 0.0 ? Com::CVector2D(-d.y / len, d.x / len) : Com::CVector2D();
  };
  for (std::size_t i = 0; i < n; ++i) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0. For the unit
    // square's corner (0, 0) the side normals (1, 0) and (0, 1) add to (1, 1), normalized to about
    // (0.707, 0.707). Opposite normals cancel and leave a zero vector.
    const Com::CVector2D sum =
        side_normal(outline[(i + n - 1) % n], outline[i]) + side_normal(outline[i], outline[(i + 1) % n]);
    const double len = Length(sum);
    // + 0.0: a zero component is +0, not the -0 of a negated zero.
    normals[i] = len > 0.0 ? Com::CVector2D(sum.x / len + 0.0, sum.y / len + 0.0) : Com::CVector2D();
  }
  return normals;
}

// Solves the modes of the outline once, then differentiates them for a unit inward move of each
// vertex in turn. Row i of cents_per_unit belongs to outline[i], and its entries follow the order
// of the eigenvalues. The pipeline is local, so nothing of the caller's is moved.
bool OutlineSensitivities(const std::vector<Com::CVector2D>& outline, const CModeSolveSettings& settings,
                          COutlineSensitivities& result, std::string& error,
                          const std::function<void(int done, int total)>& progress) {
  result = COutlineSensitivities();
  CSolidEigenPipeline pipeline(settings.pipeline);
  std::vector<std::vector<double>> vectors;
  if (!BuildBarFields(pipeline, outline, error) ||
      !SolvePipelineModes(pipeline, settings, result.modes, error, false, &vectors)) {
    return false;
  }
  std::vector<unsigned> vertex_ids;
  for (const Com::CVector2D& p : outline) {
    vertex_ids.push_back(CadVertexAt(pipeline.cad, p));
    if (vertex_ids.back() == 0) {
      error = "an outline vertex is not a vertex of the CAD model";
      return false;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  result.normals = InwardNormals(outline);
  const int total = static_cast<int>(outline.size());
  for (int i = 0; i < total; ++i) {
    // Checked between vertices, so one in progress is finished first. Rows already computed stay
    // in result even though the call returns false.
    if (std::chrono::steady_clock::now() >= settings.deadline) {
      error = "stopped after the sensitivities of " + std::to_string(i) + " of " + std::to_string(total) + " vertices";
      result.modes.out_of_time = true;
      return false;
    }
    const COutlineMove move{{vertex_ids[i]}, {result.normals[i]}};
    std::vector<double> cents;
    // A vertex whose move cannot be differentiated gets a row of NaN, which keeps the rows aligned
    // with the outline and lets the remaining vertices go on.
    if (!MoveCentsPerUnit(pipeline, move, result.modes.eigenvalues, vectors, cents))
      cents.assign(result.modes.eigenvalues.size(), std::numeric_limits<double>::quiet_NaN());
    result.cents_per_unit.push_back(cents);
    if (progress) progress(i + 1, total);
  }
  // Counts the sensitivities only, since the clock started after the mode solve.
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

}  // namespace Solid
