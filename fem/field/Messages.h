#ifndef TARNWICK_FEM_FIELD_MESSAGES_H
#define TARNWICK_FEM_FIELD_MESSAGES_H

// The fixed texts the field world prints on standard output, each written as
// one line. The Japanese texts are Shift_JIS (code page 932) bytes, kept here
// as escaped byte strings so that no source file depends on its own encoding.

namespace Fem {
namespace Field {
namespace Msg {

// ---- node array ----
inline constexpr const char* kNodeAryConstruction = "Construction of class CNodeAry : from size";
inline constexpr const char* kNodeAryDestruction = "Destruction of class CNodeAry";
inline constexpr const char* kNotMatching = "Error!-->Not Mattching";

// ---- element array ----
inline constexpr const char* kNotImplimented = "Error!-->Not Implimented";
inline constexpr const char* kElemTypePrefix = "Elem Type : ";

// ---- field ----
inline constexpr const char* kInterpolationNotDefinedTri = "Interpolation Not Defined(Tri)";
inline constexpr const char* kNotImplimentedPrefix = "Error!-->Not Implimented : ";
// "Valueセグメントがない（速度場に設定しようとしている)"
inline constexpr const char* kNoValueSegment =
    "\x56\x61\x6c\x75\x65\x83\x5a\x83\x4f\x83\x81\x83\x93\x83\x67\x82\xaa\x82\xc8\x82\xa2\x81\x69"
    "\x91\xac\x93\x78\x8f\xea\x82\xc9\x90\xdd\x92\xe8\x82\xb5\x82\xe6\x82\xa4\x82\xc6\x82\xb5\x82"
    "\xc4\x82\xa2\x82\xe9\x29";
// "そのうちValueセグメントを追加で作る関数を加える"
inline constexpr const char* kValueSegmentLater =
    "\x82\xbb\x82\xcc\x82\xa4\x82\xbf\x56\x61\x6c\x75\x65\x83\x5a\x83\x4f\x83\x81\x83\x93\x83\x67"
    "\x82\xf0\x92\xc7\x89\xc1\x82\xc5\x8d\xec\x82\xe9\x8a\xd6\x90\x94\x82\xf0\x89\xc1\x82\xa6\x82"
    "\xe9";

// ---- field world ----
inline constexpr const char* kWorldConstruction = "CFieldWorld::CFieldWorld";
inline constexpr const char* kWorldDestruction = "CFieldWorld::~CFieldWorld";
inline constexpr const char* kMakeFieldField = "CFieldWorld::MakeField_Field";
inline constexpr const char* kInvalidFieldId = "invalid field id";

// ---- expression evaluator ----
inline constexpr const char* kCannotInterpret = "Error!-->Cannot interprit this expression : ";
inline constexpr const char* kBracketMismatch = "Error!-->Not corresponding bracket";
inline constexpr const char* kBinaryMisplaced = "Error!-->Binary operator misplaced ";
inline constexpr const char* kBracketThenText = "Error!-->(hoge)foo";
inline constexpr const char* kNoClosingBracket = "Error!-->hoge1";
inline constexpr const char* kEmptyBrackets = "Error!-->hoge2";
inline constexpr const char* kUnregisteredUnary = "Error!-->Unregistered Unary Operator";
inline constexpr const char* kDoubleRange = "Exceeding the range of (double)";
// "次のオペランドを解釈できませんでした:"
inline constexpr const char* kUnknownOperand =
    "\x8e\x9f\x82\xcc\x83\x49\x83\x79\x83\x89\x83\x93\x83\x68\x82\xf0\x89\xf0\x8e\xdf\x82\xc5\x82"
    "\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x3a";

}  // namespace Msg
}  // namespace Field
}  // namespace Fem

#endif
