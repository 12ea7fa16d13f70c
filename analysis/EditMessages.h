#ifndef TARNWICK_ANALYSIS_EDITMESSAGES_H
#define TARNWICK_ANALYSIS_EDITMESSAGES_H

// The fixed messages of the editing side of the analysis, byte for byte.
namespace AnalysisMsg {

// A drag the outline refused (it would have become invalid).
inline constexpr const char* kCadFalse = "Cad false";
// The mesh catches up with vertex moves it had not followed.
inline constexpr const char* kFollowMshToCad = "FollowMshToCad_ifNeeded()";

}  // namespace AnalysisMsg

#endif
