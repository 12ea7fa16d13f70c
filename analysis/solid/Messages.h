#ifndef TARNWICK_ANALYSIS_SOLID_MESSAGES_H
#define TARNWICK_ANALYSIS_SOLID_MESSAGES_H

namespace Solid {

// The fixed texts the solid analysis prints, each followed by a line break.
constexpr const char kMsgSetValueLinearSystem[] = "SetValueLinearSystem";
constexpr const char kMsgLinearSolid3DEigenTetP1[] = "LinearSolid3D Eigen TetP1";
constexpr const char kMsgLinearSolid3DEigenTetP2[] = "LinearSolid3D Eigen TetP2";

}  // namespace Solid

#endif
