#ifndef TARNWICK_LINSYS_PRECONDITIONER_CHOLESKY_H
#define TARNWICK_LINSYS_PRECONDITIONER_CHOLESKY_H

#include <chrono>
#include <memory>
#include <vector>

#include "linsys/Preconditioner.h"

namespace LsSol {

class CWorkerThread;

// Exact sparse Cholesky factor A = L L^T of a symmetric positive definite
// CLinearSystem, with a fill-reducing ordering (CHOLMOD): used where an
// incomplete factor no longer preconditions well (fine meshes, quadratic
// elements), and wherever an exact solve is wanted.
//
// All segments and coupling matrices are numbered as one scalar matrix:
// segment after segment, node after node, component after component. The
// factor needs one triangle; it reads the upper one (the diagonal blocks'
// upper halves, the stored blocks right of the diagonal, the coupling
// matrices (i, j) with i < j), so the system must be symmetric: the blocks
// below the diagonal are never looked at.
//
// Owner protocol: SetupPattern once per matrix pattern (gathers the
// triangle's positions and keeps where each value comes from, then orders and
// analyses) -> SetValue whenever the values change (refills and factorises) ->
// ApplyPreconditioner any number of times. Between two SetValue calls the
// factor stays that of the earlier values (a stale but valid preconditioner).
//
// The numeric factorisation can also run on a worker thread of this object
// (StartSetValue -> FinishSetValue) while the caller goes on solving with the
// factor it has. The worker keeps a library state of its own (settings,
// workspace, matrix copy, factor), made by its first factorisation after each
// SetupPattern: the caller's solves and the worker's factorisation share only
// ls's value arrays, which the worker reads and nobody may write meanwhile.
// The new factor replaces the one in use only in FinishSetValue, so which
// factor a solve uses depends on the order of the calls alone, never on how
// fast the worker is.
class CPreconditioner_Cholesky : public CPreconditioner {
 public:
  CPreconditioner_Cholesky();
  CPreconditioner_Cholesky(const CPreconditioner_Cholesky&) = delete;
  CPreconditioner_Cholesky& operator=(const CPreconditioner_Cholesky&) = delete;
  ~CPreconditioner_Cholesky() override;

  // Releases the pattern, the factor and the work vectors.
  void Clear();

  // Gathers the scalar pattern of ls's upper triangle (its current matrix
  // patterns; values need not be set) and computes the fill-reducing ordering
  // and the symbolic factor. Anything from an earlier call is released first.
  // False, with nothing set up, when a segment has no square matrix, when a
  // coupling matrix (i, j) has no partner (j, i) (the system cannot be
  // symmetric), or when the analysis fails (out of memory). A system with no
  // unknowns is set up trivially.
  bool SetupPattern(const CLinearSystem& ls) override;
  // Refills the scalar matrix from ls's current values (same pattern as at
  // SetupPattern: assert) and factorises it numerically. False when a value is
  // not finite or the matrix is not positive definite (FailedColumn says
  // where); the preconditioner then holds no factor and ApplyPreconditioner
  // refuses until a later SetValue succeeds.
  bool SetValue(const CLinearSystem& ls) override;
  // Vector iv of ls <- A^-1 * vector iv, with A the matrix of the last
  // successful SetValue. False, with the vector unchanged, when there is no
  // valid factor (no SetValue yet, or the last one failed) or the solve fails.
  bool ApplyPreconditioner(CLinearSystem& ls, int iv) override;
  // The same for several vectors in one pass through the factor (the
  // library's solve with as many right-hand sides), the same values as one
  // by one to rounding. False, the vectors unchanged, as above.
  bool ApplyPreconditionerBlock(CLinearSystem& ls, const int* ivs, int count) override;

  // ---- the numeric factorisation on the worker thread ----
  // Begins SetValue's refill and factorisation of ls's current values (same
  // pattern as at SetupPattern: assert) on the worker and returns at once;
  // the factor in use, HasFactor and the inspection values stay as they are
  // until FinishSetValue. ls's matrix values must stay unchanged, and ls
  // alive, until FinishSetValue or CancelSetValue has returned. A
  // factorisation still pending is cancelled first. The first call makes the
  // thread (ended with this object) and the worker's state is made by the
  // first factorisation after each SetupPattern, on the worker.
  void StartSetValue(const CLinearSystem& ls);
  // A StartSetValue has not been finished or cancelled yet.
  bool IsSetValuePending() const { return is_pending; }
  // Waits for the pending factorisation (assert there is one) and makes it
  // the factor in use, with SetValue's result and failure contract: false
  // when a value was not finite, the matrix is not positive definite (see
  // FailedColumn) or the worker's state could not be made (out of memory);
  // the preconditioner then holds no factor.
  bool FinishSetValue();
  // Waits for a pending factorisation and drops it; the factor in use stays.
  // Nothing when none is pending. Clear, SetupPattern, SetValue and the
  // destructor cancel first.
  void CancelSetValue();
  // For tests of the guarantee above: the worker waits this long before each
  // factorisation, as on a slow or busy machine. 0 in the program.
  std::chrono::milliseconds worker_delay{0};

  // ---- inspection ----
  // Scalar unknowns of the set-up pattern (0 before SetupPattern).
  int Size() const { return size; }
  // Stored entries of one triangle of A (the diagonal included).
  long MatrixNonzeros() const { return static_cast<long>(value_source.size()); }
  // Entries of the factor L and floating-point operations of one numeric
  // factorisation, as the analysis counts them (0 before SetupPattern).
  double FactorNonzeros() const { return factor_nonzeros; }
  double FactorFlops() const { return factor_flops; }
  // True when the last SetValue succeeded (or the system has no unknowns).
  bool HasFactor() const { return has_factor; }
  // Scalar column, in the ordered matrix, at which the last factorisation
  // found a pivot that was not safely positive; -1 when it succeeded or none ran.
  int FailedColumn() const { return failed_column; }
  // Smallest pivot of the last completed factorisation relative to its
  // diagonal entry, min_j L_jj^2 / A_jj (ordered matrix): about 1/condition
  // at worst, rounding-error sized for a singular matrix. 0 when none completed.
  double SmallestPivotRatio() const { return smallest_pivot_ratio; }

  // Pivots with L_jj^2 <= kMinPivotRatio * A_jj are taken as zero: the
  // matrix is singular to working precision and is reported, not factored.
  static constexpr double kMinPivotRatio = 1e-13;

 private:
  // Where one scalar value of A comes from: the value array `source` of the
  // system (see SourceArrays) at `offset`.
  struct CValueSource {
    int source;
    int offset;
  };
  struct CCholmod;     // the library's objects, kept out of this header
  struct CBackground;  // what the worker's factorisation reads and returns
  // What a numeric factorisation found (the inspection values of SetValue).
  struct CFactorOutcome {
    bool is_done = false;  // a factor that preconditions
    int failed_column = -1;
    double smallest_pivot_ratio = 0.0;
  };

  // ---- steps of SetupPattern ----
  // Every segment has its square matrix and every coupling (i, j) its (j, i).
  static bool HasSymmetricStructure(const CLinearSystem& ls);
  // First scalar unknown of each segment, and the total as the last entry.
  static std::vector<int> ScalarOffsets(const CLinearSystem& ls);
  // Stored entries of the upper triangle, to reserve the gathered arrays.
  static size_t UpperTriangleEntryCount(const CLinearSystem& ls);
  // The upper triangle as the compressed columns of the lower one:
  // column_start (n + 1 entries), the rows of each column ascending, and
  // where each entry's value comes from.
  static void GatherUpperTriangle(const CLinearSystem& ls, const std::vector<int>& offsets,
                                  std::vector<int>& column_start, std::vector<int>& rows,
                                  std::vector<CValueSource>& sources);
  // The same entries by the compressed columns of the upper triangle (each
  // column's rows ascending, its diagonal last): the transpose of the
  // gathered structure, the sources moving with their entries: the form the
  // library factors (used as it is when the library orders it; with the
  // node ordering RenumberInOrder makes it in that order directly).
  static void TransposeToUpperColumns(int n, std::vector<int>& column_start, std::vector<int>& rows,
                                      std::vector<CValueSource>& sources);
  // The fill-reducing ordering, found on the graph of the nodes (a third of
  // the unknowns for 3 x 3 blocks), each node's unknowns kept together in it:
  // perm[k] is the unknown eliminated k-th. Empty when the library fails.
  // The pattern as GatherUpperTriangle gives it (the lower triangle's
  // columns); node_of: the block (node) of each scalar unknown.
  static std::vector<int> NodeOrdering(CCholmod& state, int n, const std::vector<int>& column_start,
                                       const std::vector<int>& rows, const std::vector<int>& node_of);
  // The unknowns renumbered in that order (position[r]: the row of unknown r
  // in the factored matrix), the pattern and its sources moved with them,
  // from either triangle's columns into the upper triangle's columns (each
  // column's rows ascending, its diagonal last).
  static void RenumberInOrder(const std::vector<int>& perm, std::vector<int>& column_start, std::vector<int>& rows,
                              std::vector<CValueSource>& sources, std::vector<int>& position);
  // Into state (made, nothing analysed yet): the library's matrix of that
  // pattern (values 0), its symbolic factor and the solve's right-hand
  // side; nullptr when the library fails (out of memory). in_order: the
  // pattern is in its fill-reducing order already and the factor keeps it;
  // else the library orders it. Returns state as it is for n == 0.
  static std::unique_ptr<CCholmod> AnalysePattern(std::unique_ptr<CCholmod> state, int n,
                                                  const std::vector<int>& column_start, const std::vector<int>& rows,
                                                  bool in_order);
  // Vector iv of ls into the factor's order (column: Size() entries), and back.
  void Gather(const CLinearSystem& ls, int iv, double* column) const;
  void Scatter(const double* column, CLinearSystem& ls, int iv) const;

  // After a completed factorisation of state (n unknowns): the smallest
  // relative pivot into smallest and the first column whose pivot is below
  // kMinPivotRatio (-1 if none).
  static int ScanPivots(const CCholmod& state, int n, double& smallest);
  // Refills state's matrix from arrays through sources and factorises it
  // numerically (n > 0 unknowns): SetValue's steps 1 to 3, on whichever
  // thread calls it; it touches only state and reads arrays.
  static CFactorOutcome Factorize(CCholmod& state, const std::vector<const double*>& arrays,
                                  const std::vector<CValueSource>& sources, int n);
  // The worker's job (context: the CBackground).
  static void RunBackgroundFactorisation(void* context);
  // Takes outcome as the result of the last factorisation.
  bool Adopt(const CFactorOutcome& outcome);

  // The value arrays of ls in a fixed order: per segment its stored blocks
  // and its diagonal blocks, then the coupling matrices (i, j), i < j, by rows.
  // Into arrays (emptied first, its storage kept).
  void SourceArrays(const CLinearSystem& ls, std::vector<const double*>& arrays) const;
  // Block counts of every source matrix, to recognise the set-up pattern.
  std::vector<int> PatternSignature(const CLinearSystem& ls) const;
  // PatternSignature(ls) == signature, without building it (no allocation).
  bool MatchesSignature(const CLinearSystem& ls) const;

  int size = 0;
  // Source of each stored entry of the triangle, in the order of the
  // library's compressed columns of the upper triangle (rows ascending), in
  // the factor's order.
  std::vector<CValueSource> value_source;
  std::vector<int> factor_position;          // row of each scalar unknown in the factored matrix
  std::vector<int> segment_offset;           // first scalar unknown of each segment, +1 entry
  std::vector<int> signature;                // PatternSignature at SetupPattern
  std::vector<const double*> source_arrays;  // SetValue's SourceArrays, kept from call to call
  double factor_nonzeros = 0.0;
  double factor_flops = 0.0;
  double smallest_pivot_ratio = 0.0;
  bool has_factor = false;
  int failed_column = -1;
  std::unique_ptr<CCholmod> cholmod;  // owned; null until SetupPattern
  // The worker's inputs, state and outcome, and its thread: made by the
  // first StartSetValue and kept (the state only until the pattern changes).
  std::unique_ptr<CBackground> background;
  std::unique_ptr<CWorkerThread> worker;
  bool is_pending = false;
};

}  // namespace LsSol

#endif
