#pragma once
// Where the window finds its data files (the reset picture), wherever it was
// started from. Paths are found from the executable's own location, never from
// the working directory or a folder of the build that made it:
//   1. beside the executable (the build puts a copy of the data there);
//   2. the installed data folder, <bin>/../share/tarnwick for the default
//      layout (the relative path comes from the install layout).
#include <string>

// The path of the data file NAME for the running program, the first of the two
// places that holds a regular file of that name; "" when neither does or the
// program's own path cannot be read.
std::string FindDataFile(const std::string& name);

// The same search for the executable at EXECUTABLE_PATH, an absolute path; ""
// when it is not absolute (or empty) or neither place holds NAME.
std::string FindDataFileFrom(const std::string& executable_path, const std::string& name);

// The running program's absolute path (Linux: /proc/self/exe); "" when it
// cannot be read.
std::string ExecutablePath();

// The installed data folder relative to the executable's folder
// ("../share/tarnwick" for the default layout).
const char* InstalledDataDirFromBin();
