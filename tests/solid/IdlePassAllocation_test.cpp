// Heap allocations of the pipeline's idle pass once it has run on its pattern:
// none on a drag pass (the mesh moved: reassembly, rigid modes, solves), on a
// refactoring drag pass and on a quiet pass, with the Cholesky factor (its
// refactorisation on the pass's thread and on the worker) and with the ILU, in
// both element orders. The counter counts every thread: the worker's
// allocations after its warm-up count too (none). Counted by replacing the global operator new
// in this test program (its own executable, so no other test is affected).
#include <gtest/gtest.h>

#include <vector>

#include "analysis/solid/SolidEigenPipeline.h"
#include "cad/InitialBar.h"
#include "tests/support/CountingNew.h"
#include "tests/support/SilenceStdout.h"

namespace {

struct CAllocationCase {
  const char* name;
  Solid::CPipelineSettings settings;
};

Solid::CPipelineSettings WithPreconditioner(Solid::CPipelineSettings settings, Solid::EPreconditionerChoice choice) {
  settings.preconditioner = choice;
  return settings;
}

Solid::CPipelineSettings OnTheWorker(Solid::CPipelineSettings settings) {
  settings.worker_factor_flops = 0.0;
  return settings;
}

unsigned VertexAt(const Cad::CCadObj2D_Move& cad, const Com::CVector2D& at) {
  for (unsigned id : cad.ElementIds(Cad::CAD_VERTEX)) {
    const Com::CVector2D p = cad.VertexPosition(id);
    if (p.x == at.x && p.y == at.y) return id;
  }
  return 0;
}

TEST(IdlePassAllocation, NoneAfterWarmUp) {
#ifdef TARNWICK_CHECK_INVARIANTS
  // The checking build runs the mesh and solid checkers after every edit, and
  // they build their own tables: the pass is counted in the normal build.
  GTEST_SKIP() << "the invariant checkers allocate after every edit";
#endif
  const CAllocationCase cases[] = {
      {"cholesky, linear", WithPreconditioner(Solid::CPipelineSettings(), Solid::PRECONDITIONER_CHOLESKY)},
      {"cholesky, linear, refactorised on the worker", OnTheWorker(Solid::CPipelineSettings())},
      {"ilu, linear", WithPreconditioner(Solid::CPipelineSettings(), Solid::PRECONDITIONER_ILU)},
      {"accuracy mode", Solid::AccuracySettings()},
      {"accuracy mode, refactorised on the worker", OnTheWorker(Solid::AccuracySettings())},
  };
  for (const CAllocationCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::CSilenceStdout quiet;  // discards without storing: allocates nothing
    Solid::CSolidEigenPipeline p(c.settings);
    ASSERT_TRUE(p.BuildFromOutline(Cad::InitialBarOutline()));
    const unsigned id_v = VertexAt(p.cad, Com::CVector2D(15, 0));
    ASSERT_NE(id_v, 0u);
    // Out and back by a quarter unit: the mesh only moves. The first passes
    // warm up (the rebuild's refactorising updates, slot maps, work vectors,
    // the factor's workspace on either thread); every pass kind of the rule
    // comes round again after them.
    const int warm_up = Solid::kRefactorsAfterRebuild + Solid::kUpdatesPerRefactor + 3;
    long counted_passes = 0;
    for (int pass = 0; pass < warm_up + 3 * Solid::kUpdatesPerRefactor + 2; ++pass) {
      const bool quiet_pass = pass % 4 == 3;
      Msh::FollowFlag flags = Msh::FOLLOW_NONE;
      if (!quiet_pass) {
        ASSERT_TRUE(p.cad.PlaceVertex(id_v, Com::CVector2D(pass % 2 == 0 ? 15.25 : 15.0, 0)));
        ASSERT_TRUE(p.mesher.FollowVertex(p.cad, id_v, flags));
        ASSERT_EQ(flags, Msh::FOLLOW_MOVED);
      }
      const long before = TestSupport::OperatorNewCount();
      const Solid::CIdlePassReport report = p.IdlePass(flags);
      const long news = TestSupport::OperatorNewCount() - before;
      ASSERT_FALSE(report.is_rebuild_needed);
      ASSERT_TRUE(report.outcome == Solid::EIGEN_STEP_DONE || report.outcome == Solid::EIGEN_STEP_PARTIAL);
      if (pass < warm_up) continue;
      ++counted_passes;
      EXPECT_EQ(news, 0) << "pass " << pass << (quiet_pass ? " (quiet)" : " (drag)")
                         << (report.is_refactored ? ", refactored" : "");
    }
    EXPECT_GT(counted_passes, 8);
  }
}

}  // namespace
