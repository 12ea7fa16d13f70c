#include "analysis/solid/ModeSolve.h"

#include <chrono>

#include "analysis/solid/LinearSolid3DEigen.h"
#include "analysis/solid/MatrixGather.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "fem/field/FieldWorld.h"
#include "fem/ls/LinearSystem_Eigen.h"
#include "linsys/ModeIteration.h"
#include "linsys/Preconditioner.h"
#include "matvec/Vector_Blk.h"

namespace Solid {

namespace {

constexpr int kIdUpdate = -2;

// Physical displacement u = M^-1/2 v of the scaled vector in temporary id, at
// the corner nodes of the mode field (the exports' nodes). With consistent
// mass the vector is physical already.
std::vector<double> PhysicalShape(Fem::Ls::CLinearSystem_Eigen& ls, int id, int corner_segment) {
  ls.Copy(id, kIdUpdate);
  ls.MultiplyByMassMatrix();  // the stored mass is M^-1/2 after the scaling (none with consistent mass)
  const MatVec::CVector_Blk& u = ls.SolverSystem().Vector(kIdUpdate, corner_segment);
  return std::vector<double>(u.Data(), u.Data() + u.Size());
}

// The unshifted, unscaled K and M of the current mesh, assembled apart from the
// solver's system.
SolidMatrices RawMatrices(CSolidEigenPipeline& pipeline) {
  Fem::Ls::CLinearSystem_Eigen raw;
  raw.AddFieldPattern(pipeline.id_field_mode, pipeline.world);
  raw.BeginAssembly();
  Fem::Eqn::AssembleLinearSolid3DEigen(raw, pipeline.settings.lame_lambda, pipeline.settings.lame_mu,
                                       pipeline.settings.density, pipeline.world, pipeline.id_field_mode,
                                       ElasticityOf(pipeline.settings));
  raw.EndAssembly();
  return GatherSolidMatrices(*raw.SolverSystem().DiagonalMatrixPtr(0), *raw.FirstMassMatrix());
}

// Step 1 of both entries: outline -> CAD -> triangles -> tetrahedra -> the
// field world with the mode and rigid-mode fields.
bool BuildBarFields(CSolidEigenPipeline& pipeline, const std::vector<Com::CVector2D>& outline, std::string& error) {
  const unsigned id_loop = pipeline.cad.AddPolygonLoop(outline, 0);
  if (id_loop == 0) {
    error = "the CAD model refuses the outline";
    return false;
  }
  pipeline.loop_ids.push_back(id_loop);
  pipeline.Remesh();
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

}  // namespace

bool AssembleBar(const std::vector<Com::CVector2D>& outline, const CPipelineSettings& settings, SolidMesh& mesh,
                 SolidMatrices& matrices, std::string& error) {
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
  if (with_matrices && settings.pipeline.element_order != 1) {
    error = "the matrix export is for linear tetrahedra";
    return false;
  }
  // 1. Outline -> CAD -> triangles -> tetrahedra -> fields -> K~ and the rigid modes.
  CSolidEigenPipeline pipeline(settings.pipeline);
  const auto out_of_time = [&](const char* before) {
    if (std::chrono::steady_clock::now() < settings.deadline) return false;
    error = "stopped after the mesh (" + std::to_string(pipeline.mesh3d.tet_arrays[0].elems.size()) +
            " tetrahedra), before " + before;
    result.out_of_time = true;
    return true;
  };
  if (!BuildBarFields(pipeline, outline, error)) return false;
  if (out_of_time("the assembly")) return false;
  pipeline.BuildPattern();
  if (!pipeline.SetValueLinearSystem()) {
    error = "empty mesh: no usable system (no nodes, or an element of no volume)";
    return false;
  }
  // 2. The factor, then the modes; mode 1 starts where the window starts, from
  //    the pseudo-random mode field.
  Fem::Ls::CLinearSystem_Eigen& ls = pipeline.ls;
  if (out_of_time("the factorisation")) return false;
  const auto start = std::chrono::steady_clock::now();
  if (!pipeline.FactorPreconditioner()) {
    error = "the stiffness is not positive definite: its Cholesky factorisation fails";
    return false;
  }

  ls.LoadVectorFromField(kIdUpdate, pipeline.id_field_mode, pipeline.world, Fem::Field::VALUE);
  ls.DivideByMassDiagonal(kIdUpdate);
  LsSol::ModeIterationSettings iteration;
  iteration.solve = pipeline.IterationSettings();
  iteration.deadline = settings.deadline;
  LsSol::ModeIterationResult modes;
  // The block goes after every temporary the pipeline uses.
  const int first_mode_id = static_cast<int>(ls.SolverSystem().GetTmpVectorCount());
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
  result.mesh = SolidMeshOf(pipeline.mesh3d);
  const LsSol::CLinearSystem& system = ls.SolverSystem();
  for (int iseg = 0; iseg < system.SegmentCount(); ++iseg)
    result.unknowns += static_cast<long>(system.Segment(iseg).nblk) * system.Segment(iseg).len;
  result.edge_nodes = result.unknowns / 3 - result.mesh.NodeCount();
  result.eigenvalues = modes.eigenvalues;
  result.steps = modes.steps;
  const int corner_segment = ls.FindSegment(pipeline.id_field_mode, Fem::Field::CORNER, pipeline.world);
  for (int k = 0; k < settings.modes; ++k)
    result.shapes.push_back({"mode_" + std::to_string(k + 1), PhysicalShape(ls, first_mode_id + k, corner_segment)});
  if (with_matrices) result.matrices = RawMatrices(pipeline);
  return true;
}

}  // namespace Solid
