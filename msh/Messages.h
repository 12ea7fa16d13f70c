#ifndef TARNWICK_MSH_MESSAGES_H
#define TARNWICK_MSH_MESSAGES_H

namespace Msh {

// The lines the meshing code prints on standard output. They live here once
// because the tests, and anyone reading a run's output, match them exactly. The
// Japanese texts are Shift_JIS (code page 932) bytes.
namespace Msg {

// "Super Triangle Failure " index " " x " " y, then the triangle count on a new line.
inline constexpr const char* kSuperTriangleFailure = "Super Triangle Failure ";
// No fan triangle of a boundary segment's start points towards its end ("distorted mesh").
inline constexpr const char* kDistortedMesh = "\x98\x63\x82\xf1\x82\xbe\x83\x81\x83\x62\x83\x56\x83\x85";
// A loop point ended up in no kept triangle ("point without counterpart").
inline constexpr const char* kUnmatchedPoint = "\x91\xce\x89\x9e\x82\xb5\x82\xc8\x82\xa2\x93\x5f";
// A triangle edge refers to an array that is not a bar array ("not implemented:
// element type touching a Tri"), followed by the type.
inline constexpr const char* kUnsupportedNeighbourType =
    "\x96\xa2\x8e\xc0\x91\x95\x20\x3a\x20\x54\x72\x69\x82\xc9\x90\xda\x82\xb7\x82\xe9\x97\x76\x91\x66\x83\x5e"
    "\x83\x43\x83\x76";
inline constexpr const char* kTessellationFail = "Tesselation_Loop Fail";
// Followed by the edge id.
inline constexpr const char* kErrorEdge = "error edge : ";
// Followed by the two tetrahedron indices, separated by a blank.
inline constexpr const char* kInverseElement = "Error!-->Inverse Element";

}  // namespace Msg
}  // namespace Msh

#endif
