#ifndef TARNWICK_LINSYS_LINEARSYSTEMPRECONDITIONER_H
#define TARNWICK_LINSYS_LINEARSYSTEMPRECONDITIONER_H

#include "linsys/LinearSystem_Sol.h"

namespace LsSol {

class CLinearSystem;
class CPreconditioner;

// A linear system together with its preconditioner: what the preconditioned
// conjugate-gradient solver works against.
class ILinearSystemPreconditioner_Sol {
 public:
  virtual ~ILinearSystemPreconditioner_Sol() = default;

  // The seven operations of ILinearSystem_Sol, same meaning.
  virtual unsigned GetTmpVectorCount() const = 0;
  virtual bool ResizeTmpVectors(unsigned n) = 0;
  virtual double Dot(int iv1, int iv2) = 0;
  virtual bool Copy(int iv_from, int iv_to) = 0;
  virtual bool Scale(double alpha, int iv) = 0;
  virtual bool AddScaled(double alpha, int iv_x, int iv_y) = 0;
  virtual bool MultiplyAdd(double alpha, int iv_x, double beta, int iv_y) = 0;
  // Vector iv <- M^-1 * vector iv.
  virtual bool ApplyPreconditioner(int iv) = 0;
};

// Binds a CLinearSystem and a CPreconditioner for one solve; owns neither,
// both must outlive it. Every operation forwards to ls, ApplyPreconditioner
// to prec.
class CLinearSystemPreconditioner : public ILinearSystemPreconditioner_Sol {
 public:
  CLinearSystemPreconditioner(CLinearSystem& ls_in, CPreconditioner& prec_in) : ls(ls_in), prec(prec_in) {}

  unsigned GetTmpVectorCount() const override;
  bool ResizeTmpVectors(unsigned n) override;
  double Dot(int iv1, int iv2) override;
  bool Copy(int iv_from, int iv_to) override;
  bool Scale(double alpha, int iv) override;
  bool AddScaled(double alpha, int iv_x, int iv_y) override;
  bool MultiplyAdd(double alpha, int iv_x, double beta, int iv_y) override;
  bool ApplyPreconditioner(int iv) override;

 private:
  CLinearSystem& ls;
  CPreconditioner& prec;
};

}  // namespace LsSol

#endif
