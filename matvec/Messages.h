#ifndef TARNWICK_MATVEC_MESSAGES_H
#define TARNWICK_MATVEC_MESSAGES_H

// The texts this subsystem prints to standard output, each followed by a line
// break. They live here once because the tests, and anyone reading a run's
// output, match them exactly; several differ only in their spelling, and each
// of those belongs to its own operation.
namespace MatVec {
namespace Msg {

constexpr const char* kNotImplimented = "Error!-->Not Implimented";
constexpr const char* kNotImplimentedBang = "Error!-->Not Implimented!";
constexpr const char* kNotImplimentedBlank = "Error!-->Not Implimented ";
constexpr const char* kNotImplemented = "Error!-->Not Implemented";
constexpr const char* kNotImplementedArrow = "Error! -> Not Implemented";
constexpr const char* kNotImplemente = "Error!-->Not Implemente";
constexpr const char* kNotImplimentedNoBlank = "Error!-->NotImplimented";

// Symbolic factorisation.
constexpr const char* kDiaCenter = "\tDia Center ";
constexpr const char* kFullMatrix = "   Full Matrix ";
constexpr const char* kFillLev0 = "    Fill Lev 0 ";
constexpr const char* kDeallocateValueList = "deallocate value list ";
constexpr const char* kFillDone = "hoge";

// Numeric factorisation: a near-singular pivot, followed by the block row.
constexpr const char* kFracFalse = "frac false";
constexpr const char* kFracFalseBlank = "frac false ";

}  // namespace Msg
}  // namespace MatVec

#endif
