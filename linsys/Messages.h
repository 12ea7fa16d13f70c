#ifndef TARNWICK_LINSYS_MESSAGES_H
#define TARNWICK_LINSYS_MESSAGES_H

namespace LsSol {

// The fixed texts this subsystem prints, each followed by a line break.
// The Japanese word (meaning "not implemented") is kept as Shift_JIS bytes.
constexpr const char kMsgNotImplementedJa[] = "Error!-->\x96\xa2\x8e\xc0\x91\x95";
constexpr const char kMsgPcgIter[] = "PCG iter : ";
constexpr const char kMsgAddFracPatternDia[] = "   add frac ptn dia ";
constexpr const char kMsgNotImplemented[] = "Error!-->Not Implemented";
// The field system's pattern messages.
constexpr const char kMsgAddPatternCombined[] = "AddPattern Combined    (CLinearSystem)";
constexpr const char kMsgCombinedNotImplemented[] = "Error!-->Not Implimented!";
constexpr const char kMsgCombinedCorner[] = "corner ";
constexpr const char kMsgCombinedBubble[] = "bubble ";
constexpr const char kMsgCombinedEdge[] = "edge   ";
constexpr const char kMsgElemAryPrefix[] = "ea : ";
constexpr const char kMsgIsIncludedIn[] = " is included in ";

}  // namespace LsSol

#endif
