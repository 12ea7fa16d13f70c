/*
 * Turns an outline into a meshed bar and finds its lowest elastic modes. SolveModes builds the
 * fields with BuildBarFields and hands the pipeline to SolvePipelineModes, which assembles,
 * factors, runs the block iteration and converts the vectors it finds back to physical
 * displacements. AssembleBar takes the same first step but stops at the raw matrices. The
 * iteration works on scaled vectors kept in numbered temporaries of the linear system, and the
 * conversions in both directions go through one shared scratch temporary.
 */
#include "analysis/solid/ModeSolve.h"

#include <chrono>
#include <cstdlib>
#include <utility>

#include "analysis/solid/ElementTetP2.h"
#include "analysis/solid/LinearSolid3DEigen.h"
#include "analysis/solid/MatrixGather.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "fem/field/FieldWorld.h"
#include "fem/ls/LinearSystem_Eigen.h"
#include "linsys/CholmodLibrary.h"
#include "linsys/ModeIteration.h"
#include "linsys/Preconditioner.h"
#include "matvec/Vector_Blk.h"

namespace Solid {

void SetSettledSolveTolerances(CPipelineSettings& pipeline) {
  pipeline.iteration = {1e-10, 5000};
  pipeline.exact_iteration = {1e-10, 100};
}

// The caller's preconditioner and both tolerance pairs are overwritten in the copy. Deadline,
// cancel and start keep their defaults, so the solve has no time limit and starts cold.
CModeSolveSettings ExactSettledSolve(const CPipelineSettings& pipeline, int modes) {
  CModeSolveSettings solve;
  solve.pipeline = pipeline;
  solve.pipeline.preconditioner = PRECONDITIONER_CHOLESKY;
  SetSettledSolveTolerances(solve.pipeline);
  solve.modes = modes;
  return solve;
}

namespace {

// Scratch temporary shared by the helpers below and by the start vector of SolvePipelineModes.
// Each use overwrites it, so nothing may be expected to survive there across a call to one of
// them.
constexpr int kIdUpdate = -2;

// Physical displacement u = M^-1/2 v of the scaled vector in temporary id at
// the corner nodes of the mode field (the exports' nodes) and, for ten-node
// tetrahedra (edge_segment >= 0), at its edge nodes. With consistent mass the
// vector is physical already.
ModeShape PhysicalShape(Fem::Ls::CLinearSystem_Eigen& ls, int id, int corner_segment, int edge_segment,
                        std::string name) {
  // The conversion runs on a copy because SolvePipelineModes may read the same mode again through
  // PhysicalVector; converting in place would apply the mass scaling twice.
  ls.Copy(id, kIdUpdate);
  ls.MultiplyByMassMatrix();  // the stored mass is M^-1/2 after the scaling (none with consistent mass)
  const auto values = [&](int segment) {
    const MatVec::CVector_Blk& u = ls.SolverSystem().Vector(kIdUpdate, segment);
    return std::vector<double>(u.Data(), u.Data() + u.Size());
  };
  ModeShape shape;
  shape.name = std::move(name);
  shape.displacement = values(corner_segment);
  if (edge_segment >= 0) shape.edge_displacement = values(edge_segment);
  return shape;
}

// The mid-edge nodes of the mode field's ten-node tetrahedra into mesh (its
// corners and tetrahedra already there): each tetrahedron's six, and their
// coordinates, the midpoints of the straight edges. The field's tetrahedra
// come in the mesh's order on the mesh's corner nodes; false when they do not
// or have no edge nodes.
bool AddEdgeNodes(const CSolidEigenPipeline& pipeline, SolidMesh& mesh) {
  const Fem::Field::CFieldWorld& world = pipeline.world;
  const Fem::Field::CField& field = world.GetField(pipeline.id_field_mode);
  mesh.tet_edges.clear();
  mesh.edge_coords.clear();
  // Counts on across element arrays, since mesh.tets is one flat list of all tetrahedra.
  long tet = 0;
  for (unsigned id_ea : field.GetElemAryIds()) {
    const Fem::Field::CElemAry& ea = world.ElemArrayOf(id_ea);
    if (ea.GetElemType() != Fem::Field::ELEM_TET) continue;
    const unsigned es_corner = field.ElemSegmentId(id_ea, Fem::Field::CORNER, true, world);
    const unsigned es_edge = field.ElemSegmentId(id_ea, Fem::Field::EDGE, true, world);
    if (es_corner == 0 || es_edge == 0) return false;
    const Fem::Field::CElemSegment corner_seg = ea.GetSegment(es_corner);
    const Fem::Field::CElemSegment edge_seg = ea.GetSegment(es_edge);
    for (unsigned ielem = 0; ielem < ea.Size(); ++ielem, ++tet) {
      if (tet >= mesh.TetCount()) return false;
      for (int a = 0; a < Fem::Eqn::kTetP2CornerCount; ++a)
        if (std::abs(corner_seg.GetNode(ielem, a)) != mesh.tets[4 * tet + a]) return false;
      for (int e = 0; e < Fem::Eqn::kTetP2EdgeCount; ++e) {
        const long node = std::abs(edge_seg.GetNode(ielem, e));
        mesh.tet_edges.push_back(node);
        // Grows to the highest edge node met so far: with room for nodes 0 to 3 (12 values), node
        // 5 resizes to 18, and node 4 stays zero until a tetrahedron that has it comes by. An edge
        // shared by several tetrahedra is written again with the same midpoint.
        if (3 * (node + 1) > static_cast<long>(mesh.edge_coords.size())) mesh.edge_coords.resize(3 * (node + 1), 0.0);
        const long a = mesh.tets[4 * tet + Fem::Eqn::kTetP2EdgeCorners[e][0]];
        const long b = mesh.tets[4 * tet + Fem::Eqn::kTetP2EdgeCorners[e][1]];
        for (int c = 0; c < 3; ++c)
          mesh.edge_coords[3 * node + c] = 0.5 * (mesh.coords[3 * a + c] + mesh.coords[3 * b + c]);
      }
    }
  }
  // A field with fewer tetrahedra than the mesh fails here; one with more fails inside the loop.
  return tet == mesh.TetCount();
}

// The physical displacement of the scaled vector in temporary id on every
// segment of the system, segment after segment.
std::vector<double> PhysicalVector(Fem::Ls::CLinearSystem_Eigen& ls, int id) {
  ls.Copy(id, kIdUpdate);
  ls.MultiplyByMassMatrix();
  std::vector<double> x;
  for (int iseg = 0; iseg < ls.SolverSystem().SegmentCount(); ++iseg) {
    const MatVec::CVector_Blk& u = ls.SolverSystem().Vector(kIdUpdate, iseg);
    x.insert(x.end(), u.Data(), u.Data() + u.Size());
  }
  return x;
}

// Physical vectors on every unknown (segment after segment, as
// PhysicalVector gives them) in the scaling of the iteration's vectors; a
// vector of another length is left out.
std::vector<std::vector<double>> IterationVectors(Fem::Ls::CLinearSystem_Eigen& ls,
                                                  const std::vector<std::vector<double>>& physical) {
  std::vector<std::vector<double>> scaled;
  LsSol::CLinearSystem& system = ls.SolverSystem();
  std::size_t unknowns = 0;
  for (int iseg = 0; iseg < system.SegmentCount(); ++iseg) unknowns += system.Vector(kIdUpdate, iseg).Size();
  for (const std::vector<double>& u : physical) {
    // Skipping instead of failing means the result can hold fewer vectors than were given, or
    // none, which the caller takes as a cold start.
    if (u.size() != unknowns) continue;
    std::size_t at = 0;
    for (int iseg = 0; iseg < system.SegmentCount(); ++iseg) {
      MatVec::CVector_Blk& v = system.Vector(kIdUpdate, iseg);
      for (int i = 0; i < v.Size(); ++i) v[i] = u[at++];
    }
    // Undoes what MultiplyByMassMatrix does in PhysicalVector. For a lumped mass of 4 the stored
    // value is 0.5: a displacement of 3 becomes 6 here, and multiplying by 0.5 gives 3 back.
    ls.DivideByMassDiagonal(kIdUpdate);
    std::vector<double> x;
    for (int iseg = 0; iseg < system.SegmentCount(); ++iseg) {
      const MatVec::CVector_Blk& v = system.Vector(kIdUpdate, iseg);
      x.insert(x.end(), v.Data(), v.Data() + v.Size());
    }
    scaled.push_back(std::move(x));
  }
  return scaled;
}

// The unshifted, unscaled K and M of the current mesh, assembled apart from the
// solver's system.
SolidMatrices RawMatrices(CSolidEigenPipeline& pipeline) {
  // A separate system leaves the factored one untouched, so this can run after a solve. Only
  // diagonal block 0 is gathered, which is the whole matrix for corner nodes alone; both callers
  // therefore insist on element order 1.
  Fem::Ls::CLinearSystem_Eigen raw;
  raw.AddFieldPattern(pipeline.id_field_mode, pipeline.world);
  AssembleUnscaled(pipeline, raw);
  return GatherSolidMatrices(*raw.SolverSystem().DiagonalMatrixPtr(0), *raw.FirstMassMatrix());
}

}  // namespace

void AssembleUnscaled(CSolidEigenPipeline& pipeline, Fem::Ls::CLinearSystem_Eigen& raw) {
  raw.BeginAssembly();
  Fem::Eqn::AssembleLinearSolid3DEigen(raw, pipeline.settings.lame_lambda, pipeline.settings.lame_mu,
                                       pipeline.settings.density, pipeline.world, pipeline.id_field_mode, nullptr,
                                       ElasticityOf(pipeline.settings));
  raw.EndAssembly();
}

bool BuildBarFields(CSolidEigenPipeline& pipeline, const std::vector<Com::CVector2D>& outline, std::string& error) {
  const unsigned id_loop = pipeline.cad.AddPolygonLoop(outline, 0);
  if (id_loop == 0) {
    error = "the CAD model refuses the outline";
    return false;
  }
  // Remesh takes no arguments and sees only the pipeline's own state, so the loop has to be
  // recorded first.
  pipeline.loop_ids.push_back(id_loop);
  pipeline.Remesh();
  // Asked before the test for an empty mesh, so that a refused mesh reports its own reason.
  if (!pipeline.Refusal().empty()) {
    error = pipeline.Refusal();
    return false;
  }
  if (pipeline.mesh3d.tet_arrays.empty() || pipeline.mesh3d.tet_arrays[0].elems.empty()) {
    error = "empty mesh: the outline and lengths give no tetrahedra";
    return false;
  }
  pipeline.BuildFields();
  return true;
}

bool AssembleBar(const std::vector<Com::CVector2D>& outline, const CPipelineSettings& settings, SolidMesh& mesh,
                 SolidMatrices& matrices, std::string& error) {
  // Order 1 is forced on a copy, because RawMatrices gathers corner nodes only. mesh and matrices
  // are written only once the fields are built.
  CPipelineSettings linear = settings;
  linear.element_order = 1;
  CSolidEigenPipeline pipeline(linear);
  if (!BuildBarFields(pipeline, outline, error)) return false;
  mesh = SolidMeshOf(pipeline.mesh3d);
  matrices = RawMatrices(pipeline);
  return true;
}

bool SolveModes(const std::vector<Com::CVector2D>& outline, const CModeSolveSettings& settings, ModeSolveResult& result,
                std::string& error, bool with_matrices) {
  // Checked before any meshing is done. SolvePipelineModes repeats the test because it can also be
  // called directly on a pipeline.
  if (with_matrices && settings.pipeline.element_order != 1) {
    error = "the matrix export is for linear tetrahedra";
    return false;
  }
  // 1. Outline -> CAD -> triangles -> tetrahedra -> fields.
  CSolidEigenPipeline pipeline(settings.pipeline);
  if (!BuildBarFields(pipeline, outline, error)) return false;
  return SolvePipelineModes(pipeline, settings, result, error, with_matrices);
}

bool SolvePipelineModes(CSolidEigenPipeline& pipeline, const CModeSolveSettings& settings, ModeSolveResult& result,
                        std::string& error, bool with_matrices, std::vector<std::vector<double>>* mode_vectors) {
  // A set cancel flag and a passed deadline give the same error and the same out_of_time. The
  // message reads tet_arrays[0], so the first call has to come after the HasSolid check.
  const auto out_of_time = [&](const char* before) {
    const bool is_cancelled = settings.cancel != nullptr && settings.cancel->load();
    if (std::chrono::steady_clock::now() < settings.deadline && !is_cancelled) return false;
    error = "stopped after the mesh (" + std::to_string(pipeline.mesh3d.tet_arrays[0].elems.size()) +
            " tetrahedra), before " + before;
    result.out_of_time = true;
    return true;
  };
  if (with_matrices && pipeline.settings.element_order != 1) {
    error = "the matrix export is for linear tetrahedra";
    return false;
  }
  if (!pipeline.HasSolid()) {
    error = "empty mesh: the outline and lengths give no tetrahedra";
    return false;
  }
  if (out_of_time("the assembly")) return false;
  std::string reason;
  // The library is loaded only when the settings call for Cholesky, and before the assembly, so
  // that a missing library costs no assembly work.
  if (UsesCholesky(pipeline.settings) && !LsSol::LoadCholmodLibrary(&reason)) {
    error = "cannot load the sparse Cholesky library: " + reason;
    return false;
  }
  pipeline.BuildPattern();
  if (!pipeline.SetValueLinearSystem()) {
    error = "empty mesh: no usable system (no nodes, or an element of no volume)";
    return false;
  }
  // 2. The factor, then the modes; mode 1 starts where the window starts, from
  //    the pseudo-random mode field.
  Fem::Ls::CLinearSystem_Eigen& ls = pipeline.ls;
  if (out_of_time("the factorisation")) return false;
  // eigen_seconds runs from here: it covers the factorisation, the mesh copy, the warm start
  // transfer and the iteration, but not the assembly.
  const auto start = std::chrono::steady_clock::now();
  if (!pipeline.FactorPreconditioner()) {
    error = "the stiffness is not positive definite: its Cholesky factorisation fails";
    return false;
  }

  // The mesh the report and the exports need, and where a warm start's modes
  // are carried to.
  result.mesh = SolidMeshOf(pipeline.mesh3d);
  const int corner_segment = ls.FindSegment(pipeline.id_field_mode, Fem::Field::CORNER, pipeline.world);
  // Negative when the mode field has no edge nodes; AddEdgeNodes and the edge part of each shape
  // are then skipped.
  const int edge_segment = ls.FindSegment(pipeline.id_field_mode, Fem::Field::EDGE, pipeline.world);
  if (edge_segment >= 0 && !AddEdgeNodes(pipeline, result.mesh)) {
    error = "the mode field's ten-node tetrahedra do not follow the mesh";
    return false;
  }
  std::vector<std::vector<double>> start_block;
  // Needs the edge coordinates AddEdgeNodes has just filled in: without them the carried vectors
  // would be too short for a system with edge nodes, and IterationVectors would drop them all. It
  // also has to precede the load below, since it overwrites the same scratch temporary.
  if (settings.start != nullptr) start_block = IterationVectors(ls, TransferModeStart(*settings.start, result.mesh));

  ls.LoadVectorFromField(kIdUpdate, pipeline.id_field_mode, pipeline.world, Fem::Field::VALUE);
  ls.DivideByMassDiagonal(kIdUpdate);
  LsSol::ModeIterationSettings iteration;
  // Only a pointer is handed over, so start_block has to live until the iteration returns.
  if (!start_block.empty()) iteration.start_block = &start_block;
  iteration.solve = pipeline.IterationSettings();
  iteration.exact_solves = pipeline.AppliesExactInverse();
  iteration.deadline = settings.deadline;
  iteration.cancel = settings.cancel;
  LsSol::ModeIterationResult modes;
  // The block goes after every temporary the pipeline uses.
  const int first_mode_id = static_cast<int>(ls.SolverSystem().GetTmpVectorCount());
  // Consistent mass cannot be scaled away by a diagonal, so that branch solves the generalised
  // problem and takes ls for the mass and the rigid modes' mass vectors as well. The lumped branch
  // works on the scaled system and needs neither. The eigenvalues are later used as returned, so
  // the shift is accounted for only through the argument here.
  const bool found =
      ls.HasConsistentMass()
          ? LsSol::FindLowestModes_Generalized(ls.SolverSystem(), ls, pipeline.Preconditioner(), pipeline.deflation_ids,
                                               RigidMassIds(pipeline.deflation_ids), -pipeline.shift, settings.modes,
                                               first_mode_id, iteration, modes, error)
          : LsSol::FindLowestModes(ls.SolverSystem(), pipeline.Preconditioner(), pipeline.deflation_ids,
                                   -pipeline.shift, settings.modes, first_mode_id, iteration, modes, error);
  if (!found) {
    result.out_of_time = modes.out_of_time;
    return false;
  }
  result.eigen_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // 3. What the report and the exports need.
  const LsSol::CLinearSystem& system = ls.SolverSystem();
  result.unknowns = 0;
  // Block size times node count, summed over the segments. With 100 corner and 400 edge nodes that
  // is 300 + 1200 = 1500 unknowns, and 1500 / 3 - 100 gives back the 400 edge nodes.
  for (int iseg = 0; iseg < system.SegmentCount(); ++iseg)
    result.unknowns += static_cast<long>(system.Segment(iseg).nblk) * system.Segment(iseg).len;
  result.edge_nodes = result.unknowns / 3 - result.mesh.NodeCount();
  result.eigenvalues = modes.eigenvalues;
  result.steps = modes.steps;
  result.block_steps = modes.block_steps;
  result.warm_started = modes.warm_started;
  result.shapes.clear();
  for (int k = 0; k < settings.modes; ++k)
    result.shapes.push_back(
        PhysicalShape(ls, first_mode_id + k, corner_segment, edge_segment, "mode_" + std::to_string(k + 1)));
  if (mode_vectors != nullptr) {
    mode_vectors->clear();
    for (int k = 0; k < settings.modes; ++k) mode_vectors->push_back(PhysicalVector(ls, first_mode_id + k));
  }
  // Assembled afresh, because the pipeline's own matrices carry the shift and the scaling by now.
  if (with_matrices) result.matrices = RawMatrices(pipeline);
  return true;
}

}  // namespace Solid
