#include "linsys/Preconditioner_Cholesky.h"

#include <cholmod.h>
#include <dlfcn.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "linsys/CholmodLibrary.h"
#include "linsys/LinearSystem.h"
#include "linsys/WorkerThread.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"

namespace LsSol {

namespace {

// The library, when built with OpenMP, runs parts of its factorisation on
// worker threads, and so does a threaded BLAS under it. Every factorisation
// and solve runs on its caller's thread instead (the window has one; a set of
// bars solves one bar per thread), so OpenMP's parallel regions are switched
// off and OpenBLAS is told to use one thread, once for the process. The
// look-ups keep each a no-op where that library is not in the process.
void KeepSingleThreaded() {
  static const bool once = [] {
    using SetMaxActiveLevels = void (*)(int);
    void* symbol = dlsym(RTLD_DEFAULT, "omp_set_max_active_levels");
    if (symbol != nullptr) reinterpret_cast<SetMaxActiveLevels>(symbol)(0);
    using SetNumThreads = void (*)(int);
    symbol = dlsym(RTLD_DEFAULT, "openblas_set_num_threads");
    if (symbol != nullptr) reinterpret_cast<SetNumThreads>(symbol)(1);
    return true;
  }();
  static_cast<void>(once);
}

// Before each call into the dense kernels (the supernodal factorisation and
// solve call them), on the calling thread. The OpenMP build of OpenBLAS, which
// the programs link (cmake/FindCHOLMOD.cmake), takes its thread count from the
// calling thread's OpenMP setting, and every new thread starts with one per
// core: it is set to 1 for this thread. So are the parallel regions of the
// library's own (a team of four in the supernodal factorisation): the OpenMP
// runtime keeps their switch per thread too, and the process-wide one of
// KeepSingleThreaded reaches only the thread that set it, so a worker thread
// would otherwise start a team that spins beside the caller's solves. A sequential build of OpenBLAS
// (openblas_get_parallel() == 0) keeps its work buffers without locks: two
// threads in its kernels at once corrupt each other's results, so with such a
// BLAS the calls take turns across the process (a set of bars solved on
// several threads); with any other BLAS the lock is empty.
std::unique_lock<std::mutex> EnterBlas() {
  using SetNumThreads = void (*)(int);
  static const SetNumThreads set_omp_threads =
      reinterpret_cast<SetNumThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  if (set_omp_threads != nullptr) set_omp_threads(1);
  using SetMaxActiveLevels = void (*)(int);
  static const SetMaxActiveLevels set_omp_levels =
      reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
  if (set_omp_levels != nullptr) set_omp_levels(0);
  static std::mutex blas_mutex;
  static const bool sequential_openblas = [] {
    using GetParallel = int (*)();
    void* symbol = dlsym(RTLD_DEFAULT, "openblas_get_parallel");
    return symbol != nullptr && reinterpret_cast<GetParallel>(symbol)() == 0;
  }();
  return sequential_openblas ? std::unique_lock<std::mutex>(blas_mutex) : std::unique_lock<std::mutex>();
}

// The entries of one column from `first` on, rows ascending. They come
// ascending from block patterns whose rows list their columns in order; a
// pattern that does not is put in order here. Two entries at one position
// would mean a block stored twice (assert).
template <class Source>
void SortColumn(size_t first, std::vector<int>& rows, std::vector<Source>& sources) {
  const size_t end = rows.size();
  if (!std::is_sorted(rows.begin() + first, rows.end())) {
    std::vector<size_t> order(end - first);
    for (size_t k = 0; k < order.size(); ++k) order[k] = first + k;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return rows[x] < rows[y]; });
    std::vector<int> sorted_rows;
    std::vector<Source> sorted_sources;
    for (size_t k : order) {
      sorted_rows.push_back(rows[k]);
      sorted_sources.push_back(sources[k]);
    }
    std::copy(sorted_rows.begin(), sorted_rows.end(), rows.begin() + first);
    std::copy(sorted_sources.begin(), sorted_sources.end(), sources.begin() + first);
  }
  for (size_t k = first + 1; k < end; ++k) assert(rows[k] != rows[k - 1] && "one matrix position stored twice");
}

}  // namespace

// The library's state: its settings, the scalar matrix, the factor and the
// dense vectors of the solve (allocated once, reused by every solve).
struct CPreconditioner_Cholesky::CCholmod {
  cholmod_common common;
  cholmod_sparse* matrix = nullptr;
  cholmod_factor* factor = nullptr;
  cholmod_dense* rhs = nullptr;
  cholmod_dense* solution = nullptr;
  cholmod_dense* work_y = nullptr;
  cholmod_dense* work_e = nullptr;
  // The same for a block of right-hand sides (ApplyPreconditionerBlock),
  // kept while the block keeps its width.
  cholmod_dense* block_rhs = nullptr;
  cholmod_dense* block_solution = nullptr;
  cholmod_dense* block_work_y = nullptr;
  cholmod_dense* block_work_e = nullptr;

  CCholmod() {
    LoadCholmodLibrary();  // the library and its kernels, before their thread settings
    KeepSingleThreaded();
    cholmod_start(&common);
    // Library code prints nothing of its own: failures are results.
    common.print = 0;
    // A simplicial factorisation is then L L^T from the start, which stops
    // at the first pivot that is not positive, so an indefinite or singular
    // matrix is reported instead of being factored as L D L^T.
    common.final_ll = 1;
    common.quick_return_if_not_posdef = 1;
  }
  ~CCholmod() {
    cholmod_free_dense(&block_work_e, &common);
    cholmod_free_dense(&block_work_y, &common);
    cholmod_free_dense(&block_solution, &common);
    cholmod_free_dense(&block_rhs, &common);
    cholmod_free_dense(&work_e, &common);
    cholmod_free_dense(&work_y, &common);
    cholmod_free_dense(&solution, &common);
    cholmod_free_dense(&rhs, &common);
    cholmod_free_factor(&factor, &common);
    cholmod_free_sparse(&matrix, &common);
    cholmod_finish(&common);
  }
  CCholmod(const CCholmod&) = delete;
  CCholmod& operator=(const CCholmod&) = delete;
};

// The worker's side of a factorisation: filled by StartSetValue on the
// caller's thread, read and completed by the job, read again by FinishSetValue
// after the join.
struct CPreconditioner_Cholesky::CBackground {
  // The worker's library state; null after SetupPattern until its first job
  // copies it from `model` (the caller's set-up state, only read).
  std::unique_ptr<CCholmod> state;
  const CCholmod* model = nullptr;
  std::vector<const double*> arrays;                   // SourceArrays of the system
  const std::vector<CValueSource>* sources = nullptr;  // the owner's value_source
  int size = 0;
  std::chrono::milliseconds delay{0};
  CFactorOutcome outcome;  // written by the job
};

CPreconditioner_Cholesky::CPreconditioner_Cholesky() = default;

CPreconditioner_Cholesky::~CPreconditioner_Cholesky() {
  CancelSetValue();
  worker.reset();  // ends the thread before the states it works on go
}

void CPreconditioner_Cholesky::Clear() {
  CancelSetValue();
  if (background != nullptr) background->state.reset();  // of the pattern that goes
  cholmod.reset();
  size = 0;
  value_source.clear();
  factor_position.clear();
  segment_offset.clear();
  signature.clear();
  factor_nonzeros = 0.0;
  factor_flops = 0.0;
  smallest_pivot_ratio = 0.0;
  has_factor = false;
  failed_column = -1;
}

void CPreconditioner_Cholesky::SourceArrays(const CLinearSystem& ls, std::vector<const double*>& arrays) const {
  const int nseg = ls.SegmentCount();
  arrays.clear();
  for (int s = 0; s < nseg; ++s) {
    arrays.push_back(ls.DiagonalMatrixPtr(s)->Val());
    arrays.push_back(ls.DiagonalMatrixPtr(s)->DiaVal());
  }
  for (int s = 0; s < nseg; ++s) {
    for (int t = s + 1; t < nseg; ++t) {
      const MatVec::CMat_BlkCrs* m = ls.OffDiagonalMatrixPtr(s, t);
      arrays.push_back(m != nullptr ? m->Val() : nullptr);
    }
  }
}

bool CPreconditioner_Cholesky::MatchesSignature(const CLinearSystem& ls) const {
  std::size_t next = 0;
  const auto matches = [&](int value) { return next < signature.size() && signature[next++] == value; };
  const int nseg = ls.SegmentCount();
  if (!matches(nseg)) return false;
  for (int s = 0; s < nseg; ++s) {
    if (!matches(ls.Segment(s).nblk) || !matches(ls.Segment(s).len) || !matches(ls.DiagonalMatrixPtr(s)->NCrs()))
      return false;
  }
  for (int s = 0; s < nseg; ++s) {
    for (int t = s + 1; t < nseg; ++t) {
      const MatVec::CMat_BlkCrs* m = ls.OffDiagonalMatrixPtr(s, t);
      if (!matches(m != nullptr ? m->NCrs() : -1)) return false;
    }
  }
  return next == signature.size();
}

std::vector<int> CPreconditioner_Cholesky::PatternSignature(const CLinearSystem& ls) const {
  const int nseg = ls.SegmentCount();
  std::vector<int> sig{nseg};
  for (int s = 0; s < nseg; ++s) {
    sig.push_back(ls.Segment(s).nblk);
    sig.push_back(ls.Segment(s).len);
    sig.push_back(ls.DiagonalMatrixPtr(s)->NCrs());
  }
  for (int s = 0; s < nseg; ++s) {
    for (int t = s + 1; t < nseg; ++t) {
      const MatVec::CMat_BlkCrs* m = ls.OffDiagonalMatrixPtr(s, t);
      sig.push_back(m != nullptr ? m->NCrs() : -1);
    }
  }
  return sig;
}

bool CPreconditioner_Cholesky::HasSymmetricStructure(const CLinearSystem& ls) {
  const int nseg = ls.SegmentCount();
  for (int s = 0; s < nseg; ++s) {
    if (ls.DiagonalMatrixPtr(s) == nullptr) return false;
    assert(ls.Segment(s).len >= 1 && "segments have a fixed block length");
    for (int t = 0; t < s; ++t) {
      if ((ls.OffDiagonalMatrixPtr(s, t) == nullptr) != (ls.OffDiagonalMatrixPtr(t, s) == nullptr)) {
        return false;
      }
    }
  }
  return true;
}

std::vector<int> CPreconditioner_Cholesky::ScalarOffsets(const CLinearSystem& ls) {
  const int nseg = ls.SegmentCount();
  std::vector<int> offsets(nseg + 1, 0);
  for (int s = 0; s < nseg; ++s) {
    const long total = static_cast<long>(offsets[s]) + static_cast<long>(ls.Segment(s).nblk) * ls.Segment(s).len;
    assert(total <= INT_MAX && "too many unknowns for the factor's index type");
    offsets[s + 1] = static_cast<int>(total);
  }
  return offsets;
}

size_t CPreconditioner_Cholesky::UpperTriangleEntryCount(const CLinearSystem& ls) {
  // Every diagonal block's upper half, the stored blocks right of the
  // diagonal (half of them in a symmetric pattern), the couplings upwards.
  const int nseg = ls.SegmentCount();
  size_t expected = 0;
  for (int s = 0; s < nseg; ++s) {
    const int len = ls.Segment(s).len;
    expected += static_cast<size_t>(ls.Segment(s).nblk) * len * (len + 1) / 2 +
                static_cast<size_t>(ls.DiagonalMatrixPtr(s)->NCrs() + 1) / 2 * len * len;
    for (int t = s + 1; t < nseg; ++t) {
      const MatVec::CMat_BlkCrs* c = ls.OffDiagonalMatrixPtr(s, t);
      if (c != nullptr) expected += static_cast<size_t>(c->NCrs()) * len * ls.Segment(t).len;
    }
  }
  return expected;
}

void CPreconditioner_Cholesky::GatherUpperTriangle(const CLinearSystem& ls, const std::vector<int>& offsets,
                                                   std::vector<int>& column_start, std::vector<int>& rows,
                                                   std::vector<CValueSource>& sources) {
  const int nseg = ls.SegmentCount();
  column_start.assign(1, 0);
  column_start.reserve(offsets[nseg] + 1);
  const size_t expected = UpperTriangleEntryCount(ls);
  rows.clear();
  sources.clear();
  rows.reserve(expected);
  sources.reserve(expected);
  // The source index of coupling (s, t), s < t, as SourceArrays lists them.
  std::vector<int> coupling_source(nseg * nseg, -1);
  for (int s = 0, next = 2 * nseg; s < nseg; ++s) {
    for (int t = s + 1; t < nseg; ++t, ++next) coupling_source[s * nseg + t] = next;
  }
  for (int s = 0; s < nseg; ++s) {
    const MatVec::CMatDia_BlkCrs& m = *ls.DiagonalMatrixPtr(s);
    const int len = ls.Segment(s).len;
    const int blk = len * len;
    for (int i = 0; i < m.NBlkRow(); ++i) {
      for (int a = 0; a < len; ++a) {
        const size_t first = rows.size();
        auto add = [&](int col, int source, int offset) {
          assert(rows.size() < static_cast<size_t>(INT_MAX) && "too many entries for the factor's index type");
          rows.push_back(col);
          sources.push_back({source, offset});
        };
        for (int b = a; b < len; ++b) add(offsets[s] + i * len + b, 2 * s + 1, i * blk + a * len + b);
        for (unsigned k = m.RowPtr()[i]; k < m.RowPtr()[i + 1]; ++k) {
          const int j = static_cast<int>(m.ColInd()[k]);
          if (j <= i) continue;
          for (int b = 0; b < len; ++b) add(offsets[s] + j * len + b, 2 * s, static_cast<int>(k) * blk + a * len + b);
        }
        for (int t = s + 1; t < nseg; ++t) {
          const MatVec::CMat_BlkCrs* c = ls.OffDiagonalMatrixPtr(s, t);
          if (c == nullptr) continue;
          const int len_col = ls.Segment(t).len;
          for (unsigned k = c->RowPtr()[i]; k < c->RowPtr()[i + 1]; ++k) {
            const int j = static_cast<int>(c->ColInd()[k]);
            for (int b = 0; b < len_col; ++b) {
              add(offsets[t] + j * len_col + b, coupling_source[s * nseg + t],
                  static_cast<int>(k) * len * len_col + a * len_col + b);
            }
          }
        }
        SortColumn(first, rows, sources);
        column_start.push_back(static_cast<int>(rows.size()));
      }
    }
  }
}

void CPreconditioner_Cholesky::TransposeToUpperColumns(int n, std::vector<int>& column_start, std::vector<int>& rows,
                                                       std::vector<CValueSource>& sources) {
  // Count the entries of each new column (an old row), then scatter the old
  // columns in order, so that every new column comes out with rows ascending.
  std::vector<int> start(n + 1, 0);
  for (int r : rows) ++start[r + 1];
  for (int c = 0; c < n; ++c) start[c + 1] += start[c];
  std::vector<int> fill(start.begin(), start.end() - 1);
  std::vector<int> new_rows(rows.size());
  std::vector<CValueSource> new_sources(sources.size());
  for (int col = 0; col < n; ++col) {
    for (int k = column_start[col]; k < column_start[col + 1]; ++k) {
      const int at = fill[rows[k]]++;
      new_rows[at] = col;
      new_sources[at] = sources[k];
    }
  }
  column_start = std::move(start);
  rows = std::move(new_rows);
  sources = std::move(new_sources);
}

std::vector<int> CPreconditioner_Cholesky::NodeOrdering(CCholmod& state, int n, const std::vector<int>& column_start,
                                                        const std::vector<int>& rows, const std::vector<int>& node_of) {
  // The node graph's lower triangle by columns (each node pair once; the
  // gathered columns list rows at and below their diagonal), the library's
  // minimum degree on it, then every node's unknowns in their order.
  if (n == 0) return {};
  cholmod_common& common = state.common;
  const int nnode = node_of.empty() ? 0 : node_of.back() + 1;
  std::vector<int> node_start(nnode + 1, 0), node_rows, marker(nnode, -1);
  for (int c = 0; c < n; ++c) {
    const int nc = node_of[c];
    if (c > 0 && node_of[c - 1] == nc) continue;  // the node's first unknown lists its pattern
    for (int cc = c; cc < n && node_of[cc] == nc; ++cc) {
      for (int k = column_start[cc]; k < column_start[cc + 1]; ++k) {
        const int nr = node_of[rows[k]];
        if (marker[nr] == nc) continue;
        marker[nr] = nc;
        node_rows.push_back(nr);
      }
    }
    std::sort(node_rows.begin() + node_start[nc], node_rows.end());
    node_start[nc + 1] = static_cast<int>(node_rows.size());
  }
  cholmod_sparse* graph = cholmod_allocate_sparse(nnode, nnode, node_rows.size(), 1, 1, -1, CHOLMOD_PATTERN, &common);
  if (graph == nullptr) return {};
  std::memcpy(graph->p, node_start.data(), sizeof(int) * (nnode + 1));
  std::memcpy(graph->i, node_rows.data(), sizeof(int) * node_rows.size());
  std::vector<int> node_perm(nnode);
  const int ordered = cholmod_amd(graph, nullptr, 0, node_perm.data(), &common);
  cholmod_free_sparse(&graph, &common);
  if (!ordered) return {};
  std::vector<int> first_of(nnode + 1, 0);
  for (int c = 0; c < n; ++c) ++first_of[node_of[c] + 1];
  for (int v = 0; v < nnode; ++v) first_of[v + 1] += first_of[v];
  std::vector<int> perm;
  perm.reserve(n);
  for (int v : node_perm)
    for (int c = first_of[v]; c < first_of[v + 1]; ++c) perm.push_back(c);
  return perm;
}

void CPreconditioner_Cholesky::RenumberInOrder(const std::vector<int>& perm, std::vector<int>& column_start,
                                               std::vector<int>& rows, std::vector<CValueSource>& sources,
                                               std::vector<int>& position) {
  const int n = static_cast<int>(perm.size());
  position.assign(n, 0);
  for (int k = 0; k < n; ++k) position[perm[k]] = k;
  // Entry (r, c), r <= c, moves to (min, max) of (position[r], position[c]):
  // counted per new row, then scattered by new columns in row order, so that
  // every new column comes out with its rows ascending (the diagonal last).
  const size_t nnz = rows.size();
  std::vector<int> new_row(nnz), new_col(nnz);
  std::vector<int> row_start(n + 1, 0), col_start(n + 1, 0);
  for (int c = 0; c < n; ++c) {
    for (int k = column_start[c]; k < column_start[c + 1]; ++k) {
      const int a = position[rows[k]], b = position[c];
      new_row[k] = std::min(a, b);
      new_col[k] = std::max(a, b);
      ++row_start[new_row[k] + 1];
      ++col_start[new_col[k] + 1];
    }
  }
  for (int r = 0; r < n; ++r) row_start[r + 1] += row_start[r];
  for (int c = 0; c < n; ++c) col_start[c + 1] += col_start[c];
  std::vector<int> by_row(nnz);
  std::vector<int> fill(row_start.begin(), row_start.end() - 1);
  for (size_t k = 0; k < nnz; ++k) by_row[fill[new_row[k]]++] = static_cast<int>(k);
  fill.assign(col_start.begin(), col_start.end() - 1);
  std::vector<int> permuted_rows(nnz);
  std::vector<CValueSource> permuted_sources(nnz);
  for (int k : by_row) {
    const int at = fill[new_col[k]]++;
    permuted_rows[at] = new_row[k];
    permuted_sources[at] = sources[k];
  }
  column_start = std::move(col_start);
  rows = std::move(permuted_rows);
  sources = std::move(permuted_sources);
}

std::unique_ptr<CPreconditioner_Cholesky::CCholmod> CPreconditioner_Cholesky::AnalysePattern(
    std::unique_ptr<CCholmod> state, int n, const std::vector<int>& column_start, const std::vector<int>& rows,
    bool in_order) {
  if (n == 0) return state;
  const size_t nnz = rows.size();
  // The upper form (stype 1): see TransposeToUpperColumns.
  state->matrix = cholmod_allocate_sparse(n, n, nnz, 1, 1, 1, CHOLMOD_REAL, &state->common);
  if (state->matrix == nullptr) return nullptr;
  std::memcpy(state->matrix->p, column_start.data(), sizeof(int) * (n + 1));
  std::memcpy(state->matrix->i, rows.data(), sizeof(int) * nnz);
  std::fill_n(static_cast<double*>(state->matrix->x), nnz, 0.0);
  if (in_order) {
    // No ordering of the library's own, nor its postorder of the
    // elimination tree (the minimum degree's order is postordered already):
    // the factorisation then reads the matrix as it is, where with an
    // ordering it makes a permuted transposed copy each time.
    state->common.nmethods = 1;
    state->common.method[0].ordering = CHOLMOD_NATURAL;
    state->common.postorder = 0;
  }
  state->factor = cholmod_analyze(state->matrix, &state->common);  // else the library's own ordering
  if (state->factor == nullptr) return nullptr;
  state->rhs = cholmod_allocate_dense(n, 1, n, CHOLMOD_REAL, &state->common);
  if (state->rhs == nullptr) return nullptr;
  return state;
}

bool CPreconditioner_Cholesky::SetupPattern(const CLinearSystem& ls) {
  Clear();
  // 1. Check first: every segment has its square matrix, every coupling its
  //    partner on the other side of the diagonal.
  if (!HasSymmetricStructure(ls)) return false;

  // 2. Scalar numbering: segment after segment.
  const std::vector<int> offsets = ScalarOffsets(ls);
  const int n = offsets.back();

  // 3. Gather the upper triangle: compressed columns of the lower triangle,
  //    read as the compressed rows of the upper one (the same numbers for a
  //    symmetric matrix): scalar row r lists its entries at columns >= r in
  //    the order the blocks are stored, which is ascending (the diagonal
  //    block, the stored blocks to its right, the couplings to later
  //    segments), so nothing is sorted. Each entry keeps the value it is read
  //    from (sources as in SourceArrays).
  std::vector<int> column_start;
  std::vector<int> rows;
  std::vector<CValueSource> sources;
  GatherUpperTriangle(ls, offsets, column_start, rows, sources);

  // 4. Analyse: the library's matrix (pattern only, values refilled by
  //    SetValue) and the symbolic factor with its fill-reducing ordering.
  // The node of each unknown: segment after segment, block after block.
  std::vector<int> node_of(n);
  for (int s = 0, first_node = 0; s < ls.SegmentCount(); first_node += ls.Segment(s).nblk, ++s) {
    for (int r = offsets[s]; r < offsets[s + 1]; ++r) node_of[r] = first_node + (r - offsets[s]) / ls.Segment(s).len;
  }
  auto state = std::make_unique<CCholmod>();
  const std::vector<int> perm = NodeOrdering(*state, n, column_start, rows, node_of);
  std::vector<int> position(n);
  const bool in_order = static_cast<int>(perm.size()) == n && n > 0;
  if (in_order) {
    // Renumbered straight into the upper triangle's columns in that order,
    // the form the library factors without a copy.
    RenumberInOrder(perm, column_start, rows, sources, position);
  } else {
    // The upper triangle's columns, for the library's own ordering.
    TransposeToUpperColumns(n, column_start, rows, sources);
    for (int r = 0; r < n; ++r) position[r] = r;
  }
  state = AnalysePattern(std::move(state), n, column_start, rows, in_order);
  if (state == nullptr) return false;

  // 5. Keep the set-up: from here on nothing can fail.
  if (n > 0) {
    factor_nonzeros = state->common.lnz;
    factor_flops = state->common.fl;
  }
  value_source = std::move(sources);
  factor_position = std::move(position);
  size = n;
  segment_offset = offsets;
  signature = PatternSignature(ls);
  cholmod = std::move(state);
  return true;
}

int CPreconditioner_Cholesky::ScanPivots(const CCholmod& state, int n, double& smallest_ratio) {
  const cholmod_factor& f = *state.factor;
  assert(f.is_ll && "the factor is L L^T (final_ll)");
  const int* perm = static_cast<const int*>(f.Perm);
  const int* a_start = static_cast<const int*>(state.matrix->p);
  const double* a_val = static_cast<const double*>(state.matrix->x);
  const double* l_val = static_cast<const double*>(f.x);
  int first_small = -1;
  double smallest = INFINITY;
  // A_jj of column perm[j] is the last entry of that column (the upper
  // triangle, rows ascending, the diagonal always stored); L_jj is found
  // where the factor keeps it.
  auto check = [&](int j, double l_jj) {
    const int column = perm != nullptr ? perm[j] : j;
    const double ratio = l_jj * l_jj / a_val[a_start[column + 1] - 1];
    smallest = std::min(smallest, ratio);
    if (first_small < 0 && !(ratio > kMinPivotRatio)) first_small = j;
  };
  if (f.is_super) {
    // Supernode s holds columns super[s] .. super[s+1]-1 as one column-major
    // block of (pi[s+1] - pi[s]) rows starting at px[s].
    const int* super = static_cast<const int*>(f.super);
    const int* pi = static_cast<const int*>(f.pi);
    const int* px = static_cast<const int*>(f.px);
    for (size_t s = 0; s < f.nsuper; ++s) {
      const int nrow = pi[s + 1] - pi[s];
      for (int j = super[s]; j < super[s + 1]; ++j) {
        const int k = j - super[s];
        check(j, l_val[px[s] + k * nrow + k]);
      }
    }
  } else {
    // Simplicial L L^T: the diagonal is the first entry of every column.
    const int* lp = static_cast<const int*>(f.p);
    for (int j = 0; j < n; ++j) check(j, l_val[lp[j]]);
  }
  smallest_ratio = smallest;
  return first_small;
}

CPreconditioner_Cholesky::CFactorOutcome CPreconditioner_Cholesky::Factorize(CCholmod& state,
                                                                             const std::vector<const double*>& arrays,
                                                                             const std::vector<CValueSource>& sources,
                                                                             int n) {
  CFactorOutcome outcome;
  // 1. Refill the values through the kept map.
  double* x = static_cast<double*>(state.matrix->x);
  for (size_t k = 0; k < sources.size(); ++k) {
    const CValueSource& src = sources[k];
    assert(arrays[src.source] != nullptr && "matrix values are not allocated");
    const double value = arrays[src.source][src.offset];
    if (!std::isfinite(value)) return outcome;
    x[k] = value;
  }
  // 2. Numeric factorisation; a pivot that is not positive stops it.
  cholmod_common& common = state.common;
  std::unique_lock<std::mutex> blas_lock = EnterBlas();
  const int ok = cholmod_factorize(state.matrix, state.factor, &common);
  blas_lock = std::unique_lock<std::mutex>();
  const size_t minor = state.factor->minor;
  if (!ok || common.status != CHOLMOD_OK || minor < static_cast<size_t>(n)) {
    if (minor < static_cast<size_t>(n)) outcome.failed_column = static_cast<int>(minor);
    return outcome;
  }
  // 3. A positive pivot of rounding-error size means a singular matrix: the
  //    factor would turn noise into huge components of the solution.
  outcome.failed_column = ScanPivots(state, n, outcome.smallest_pivot_ratio);
  outcome.is_done = outcome.failed_column < 0;
  return outcome;
}

bool CPreconditioner_Cholesky::Adopt(const CFactorOutcome& outcome) {
  has_factor = outcome.is_done;
  failed_column = outcome.failed_column;
  smallest_pivot_ratio = outcome.smallest_pivot_ratio;
  return has_factor;
}

bool CPreconditioner_Cholesky::SetValue(const CLinearSystem& ls) {
  assert(cholmod != nullptr && "SetupPattern must come first");
  assert(MatchesSignature(ls) && "the system's pattern changed since SetupPattern");
  CancelSetValue();
  CFactorOutcome outcome;
  outcome.is_done = size == 0;
  if (size > 0) {
    SourceArrays(ls, source_arrays);
    outcome = Factorize(*cholmod, source_arrays, value_source, size);
  }
  return Adopt(outcome);
}

void CPreconditioner_Cholesky::RunBackgroundFactorisation(void* context) {
  CBackground& job = *static_cast<CBackground*>(context);
  job.outcome = CFactorOutcome();
  if (job.state == nullptr) {
    // The worker's own copy of the set-up state, made with its own settings
    // and workspace: the matrix pattern and the symbolic factor.
    auto state = std::make_unique<CCholmod>();
    state->matrix = cholmod_copy_sparse(job.model->matrix, &state->common);
    state->factor = cholmod_copy_factor(job.model->factor, &state->common);
    state->rhs = cholmod_allocate_dense(job.size, 1, job.size, CHOLMOD_REAL, &state->common);
    if (state->matrix == nullptr || state->factor == nullptr || state->rhs == nullptr) return;
    job.state = std::move(state);
  }
  if (job.delay.count() > 0) std::this_thread::sleep_for(job.delay);
  job.outcome = Factorize(*job.state, job.arrays, *job.sources, job.size);
}

void CPreconditioner_Cholesky::StartSetValue(const CLinearSystem& ls) {
  assert(cholmod != nullptr && "SetupPattern must come first");
  assert(MatchesSignature(ls) && "the system's pattern changed since SetupPattern");
  CancelSetValue();
  if (background == nullptr) background = std::make_unique<CBackground>();
  if (worker == nullptr) worker = std::make_unique<CWorkerThread>();
  is_pending = true;
  CBackground& job = *background;
  job.outcome = CFactorOutcome();
  job.outcome.is_done = size == 0;
  if (size == 0) return;  // nothing to factorise
  SourceArrays(ls, job.arrays);
  job.model = cholmod.get();
  job.sources = &value_source;
  job.size = size;
  job.delay = worker_delay;
  worker->Start(&RunBackgroundFactorisation, &job);
}

bool CPreconditioner_Cholesky::FinishSetValue() {
  assert(is_pending && "no factorisation was started");
  worker->Wait();
  is_pending = false;
  const CFactorOutcome& outcome = background->outcome;
  // The worker's factor becomes the one in use; the old one's state is the
  // worker's next, refactorised in place.
  if (outcome.is_done && size > 0) std::swap(cholmod, background->state);
  return Adopt(outcome);
}

void CPreconditioner_Cholesky::CancelSetValue() {
  if (!is_pending) return;
  worker->Wait();
  is_pending = false;
}

void CPreconditioner_Cholesky::Gather(const CLinearSystem& ls, int iv, double* column) const {
  const int nseg = ls.SegmentCount();
  assert(nseg + 1 == static_cast<int>(segment_offset.size()) && "the system's pattern changed since SetupPattern");
  for (int s = 0; s < nseg; ++s) {
    const MatVec::CVector_Blk& v = ls.Vector(iv, s);
    assert(v.Size() == segment_offset[s + 1] - segment_offset[s]);
    const int* at = factor_position.data() + segment_offset[s];
    const double* value = v.Data();
    for (int i = 0; i < v.Size(); ++i) column[at[i]] = value[i];
  }
}

void CPreconditioner_Cholesky::Scatter(const double* column, CLinearSystem& ls, int iv) const {
  for (int s = 0; s < ls.SegmentCount(); ++s) {
    MatVec::CVector_Blk& v = ls.Vector(iv, s);
    const int* at = factor_position.data() + segment_offset[s];
    double* value = v.Data();
    for (int i = 0; i < v.Size(); ++i) value[i] = column[at[i]];
  }
}

bool CPreconditioner_Cholesky::ApplyPreconditioner(CLinearSystem& ls, int iv) {
  if (!has_factor) return false;
  if (size == 0) return true;
  // 1. Gather the segments' blocks into one scalar vector, in the factor's order.
  Gather(ls, iv, static_cast<double*>(cholmod->rhs->x));
  // 2. x = A^-1 b, reusing the solution and work vectors of earlier solves.
  const std::unique_lock<std::mutex> blas_lock = EnterBlas();
  if (!cholmod_solve2(CHOLMOD_A, cholmod->factor, cholmod->rhs, nullptr, &cholmod->solution, nullptr, &cholmod->work_y,
                      &cholmod->work_e, &cholmod->common)) {
    return false;
  }
  // 3. Scatter back.
  Scatter(static_cast<const double*>(cholmod->solution->x), ls, iv);
  return true;
}

bool CPreconditioner_Cholesky::ApplyPreconditionerBlock(CLinearSystem& ls, const int* ivs, int count) {
  if (count == 1) return ApplyPreconditioner(ls, ivs[0]);
  if (!has_factor) return false;
  if (size == 0 || count == 0) return true;
  cholmod_common& common = cholmod->common;
  cholmod_dense*& rhs = cholmod->block_rhs;
  if (rhs == nullptr || rhs->ncol != static_cast<size_t>(count)) {
    cholmod_free_dense(&rhs, &common);
    rhs = cholmod_allocate_dense(size, count, size, CHOLMOD_REAL, &common);
    if (rhs == nullptr) return false;
  }
  // 1. Gather: vector k into column k of the dense block (column-major).
  for (int k = 0; k < count; ++k) Gather(ls, ivs[k], static_cast<double*>(rhs->x) + static_cast<size_t>(k) * size);
  // 2. X = A^-1 B, one pass through the factor for all columns.
  const std::unique_lock<std::mutex> blas_lock = EnterBlas();
  if (!cholmod_solve2(CHOLMOD_A, cholmod->factor, rhs, nullptr, &cholmod->block_solution, nullptr,
                      &cholmod->block_work_y, &cholmod->block_work_e, &common)) {
    return false;
  }
  // 3. Scatter back.
  const double* x = static_cast<const double*>(cholmod->block_solution->x);
  for (int k = 0; k < count; ++k) Scatter(x + k * cholmod->block_solution->d, ls, ivs[k]);
  return true;
}

}  // namespace LsSol
