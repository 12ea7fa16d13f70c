#ifndef TARNWICK_APP_SOLVE_SOLIDEXPORT_H
#define TARNWICK_APP_SOLVE_SOLIDEXPORT_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/solid/SolidData.h"

// The export files of tarnwick-solve are written whole or not at all: each goes
// to a temporary file beside its name, and the temporaries are renamed only when
// every one of them was written, so that a failure leaves no file new or changed.

namespace Solve {

// Files staged beside their names and moved there together.
class CStagedFiles {
 public:
  CStagedFiles() = default;
  // Removes the temporaries not committed.
  ~CStagedFiles();
  CStagedFiles(const CStagedFiles&) = delete;
  CStagedFiles& operator=(const CStagedFiles&) = delete;

  // Writes a new temporary file in the directory of path ("." when it has none)
  // through write_body. False, with error "cannot write PATH: reason" and no
  // temporary left, when it cannot be created, written or closed.
  bool Add(const std::string& path, const std::function<void(std::ostream&)>& write_body, std::string& error);
  // The same for a writer that writes a file by name: write(temporary, error)
  // fills the fresh temporary file (it may replace it). False, with write's
  // error (the temporary's name in it replaced by path) and no temporary left,
  // when it fails.
  using FileWriter = std::function<bool(const std::string& temporary, std::string& error)>;
  bool AddWrittenBy(const std::string& path, const FileWriter& write, std::string& error);
  // Renames every temporary to its path. First makes sure that every path is a
  // regular file or none (a directory is what makes a rename in the same
  // directory fail, and a device or pipe is not to be replaced); false with
  // error "cannot write PATH: reason" then, nothing renamed and the temporaries
  // removed. A rename that still fails stops there with its error;
  // the files renamed before it stay.
  bool Commit(std::string& error);
  // Removes the temporaries now.
  void Discard();

 private:
  struct CStaged {
    std::string path;
    std::string temporary;
  };
  std::vector<CStaged> staged;
};

// One file written as CStagedFiles does: false, with error "cannot write PATH:
// reason", and path as it was, when it cannot be written.
bool WriteTextFile(const std::string& path, const std::function<void(std::ostream&)>& write_body, std::string& error);

}  // namespace Solve

#endif
