#ifndef TARNWICK_APP_SOLVE_OUTPUTTARGETS_H
#define TARNWICK_APP_SOLVE_OUTPUTTARGETS_H

#include <string>

#include "app/solve/SolveOptions.h"

// The files tarnwick-solve is asked to write, checked before anything is
// computed: a typo or a clash costs no solve and overwrites nothing.

namespace Solve {

// True when the export directory exists, the directories of the VTK, SVG and
// DXF files exist, every file to be written is a regular file or does not exist
// yet, and no two of them nor any of them and the bar's file are the same file
// (by name, after the directories are resolved, or as the same existing file).
// False, with error naming the option and the file, otherwise.
bool CheckOutputTargets(const SolveOptions& options, std::string& error);

}  // namespace Solve

#endif
