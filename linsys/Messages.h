#ifndef TARNWICK_LINSYS_MESSAGES_H
#define TARNWICK_LINSYS_MESSAGES_H

namespace LsSol {

// The fixed texts this subsystem prints, each followed by a line break.
// The Japanese word (meaning "not implemented") is kept as Shift_JIS bytes.
constexpr const char kMsgNotImplementedJa[] = "Error!-->\x96\xa2\x8e\xc0\x91\x95";
constexpr const char kMsgPcgIter[] = "PCG iter : ";
constexpr const char kMsgAddFracPatternDia[] = "   add frac ptn dia ";
constexpr const char kMsgNotImplemented[] = "Error!-->Not Implemented";

}  // namespace LsSol

#endif
