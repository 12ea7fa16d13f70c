/*
 * Defines the preconditioner interface's virtual destructor out of line, in one translation unit.
 */
#include "matvec/Precond_Blk.h"

namespace MatVec {

CPrecond_Blk::~CPrecond_Blk() = default;

}  // namespace MatVec
