/*
 * Gives a solver one object for both the matrix operations and the preconditioning step, by
 * passing each call on and returning its result unchanged.
 */
#include "linsys/LinearSystemPreconditioner.h"

#include "linsys/LinearSystem.h"
#include "linsys/Preconditioner.h"

namespace LsSol {

unsigned CLinearSystemPreconditioner::GetTmpVectorCount() const { return ls.GetTmpVectorCount(); }

bool CLinearSystemPreconditioner::ResizeTmpVectors(unsigned n) { return ls.ResizeTmpVectors(n); }

double CLinearSystemPreconditioner::Dot(int iv1, int iv2) { return ls.Dot(iv1, iv2); }

bool CLinearSystemPreconditioner::Copy(int iv_from, int iv_to) { return ls.Copy(iv_from, iv_to); }

bool CLinearSystemPreconditioner::Scale(double alpha, int iv) { return ls.Scale(alpha, iv); }

bool CLinearSystemPreconditioner::AddScaled(double alpha, int iv_x, int iv_y) {
  return ls.AddScaled(alpha, iv_x, iv_y);
}

bool CLinearSystemPreconditioner::MultiplyAdd(double alpha, int iv_x, double beta, int iv_y) {
  return ls.MultiplyAdd(alpha, iv_x, beta, iv_y);
}

// The preconditioner is handed the same system the other calls use, so iv names the same vector
// here as in Dot or MultiplyAdd.
bool CLinearSystemPreconditioner::ApplyPreconditioner(int iv) { return prec.ApplyPreconditioner(ls, iv); }

}  // namespace LsSol
