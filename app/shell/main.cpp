#include <cstdio>

#include "app/shell/Shell.h"

int main(int argc, char** argv) {
  // Progress lines go out as they are written, also into a pipe or file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  RunShell(argc, argv);
  return 0;
}
