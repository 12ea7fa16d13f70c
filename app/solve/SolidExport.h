#ifndef TARNWICK_APP_SOLVE_SOLIDEXPORT_H
#define TARNWICK_APP_SOLVE_SOLIDEXPORT_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/solid/SolidData.h"

// The export files of tarnwick-solve are written one whole text file at a time.

namespace Solve {

// Opens `path` for writing, lets write_body fill it and closes it. False, with
// error "cannot write PATH: reason", when the file cannot be opened, written or
// closed.
bool WriteTextFile(const std::string& path, const std::function<void(std::ostream&)>& write_body, std::string& error);

}  // namespace Solve

#endif
