#include "app/solve/SolidExport.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace Solve {

bool WriteTextFile(const std::string& path, const std::function<void(std::ostream&)>& write_body, std::string& error) {
  errno = 0;
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  if (file) {
    write_body(file);
    file.close();
  }
  if (!file) {
    error = "cannot write " + path + ": " + (errno != 0 ? std::strerror(errno) : "output error");
    return false;
  }
  return true;
}

}  // namespace Solve
