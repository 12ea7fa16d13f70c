#ifndef TARNWICK_LINSYS_LINEARSYSTEM_SOL_H
#define TARNWICK_LINSYS_LINEARSYSTEM_SOL_H

namespace LsSol {

// Vector ids understood by every solver-side linear system.
constexpr int kIdResidual = -1;  // the residual / right-hand side
constexpr int kIdUpdate = -2;    // the update / solution vector
// Ids 0 .. GetTmpVectorCount()-1 name the temporary vectors.

// What a Krylov solver needs from a linear system: vectors named by integer id
// and a handful of vector and matrix-vector operations. Each id stands for one
// block vector per segment; every operation applies segment by segment.
// An id outside -2 .. GetTmpVectorCount()-1 is a programming error.
class ILinearSystem_Sol {
 public:
  virtual ~ILinearSystem_Sol() = default;

  // Number of temporary vectors (ids 0 .. n-1).
  virtual unsigned GetTmpVectorCount() const = 0;
  // Grows (new vectors zeroed) or shrinks the set of temporaries to n. True.
  virtual bool ResizeTmpVectors(unsigned n) = 0;
  // Euclidean inner product of vectors iv1 and iv2 over all segments.
  virtual double Dot(int iv1, int iv2) = 0;
  // Vector iv_to <- vector iv_from. True.
  virtual bool Copy(int iv_from, int iv_to) = 0;
  // Vector iv <- alpha * vector iv. True.
  virtual bool Scale(double alpha, int iv) = 0;
  // y <- y + alpha * x (ids iv_x, iv_y). True.
  virtual bool AddScaled(double alpha, int iv_x, int iv_y) = 0;
  // y <- alpha * A * x + beta * y (ids iv_x, iv_y; x and y distinct).
  virtual bool MultiplyAdd(double alpha, int iv_x, double beta, int iv_y) = 0;
};

}  // namespace LsSol

#endif
