/*
 * Writes files through temporaries so that a final name does not show a half-written file. Add and
 * AddWrittenBy each create and fill a temporary and record it only on success; Commit then renames
 * the recorded ones, and Discard, which the destructor also calls, removes whatever is still
 * recorded. The list of staged files thus holds exactly the temporaries this object still has to
 * rename or remove.
 */
#include "app/solve/SolidExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace Solve {

namespace {

std::string CannotWrite(const std::string& path, int error_number) {
  return "cannot write " + path + ": " + (error_number != 0 ? std::strerror(error_number) : "output error");
}

// A name in path's directory that no file has yet, created empty (with the
// permissions a new file of the user gets); empty with errno set when none can be.
std::string CreateTemporaryBeside(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For "out/a.svg" in process 42 the first try is "out/.a.svg.42.0.tmp". Staying in the same
    // directory lets the later rename replace the name in one step.
    const std::string temporary =
        dir + "." + name + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
    // O_EXCL makes the call fail if the name exists, so a file of another run is not taken over.
    // Only that failure leads to the next number; others end the search with errno kept for the
    // caller.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return temporary;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace

CStagedFiles::~CStagedFiles() { Discard(); }

void CStagedFiles::Discard() {
  for (const CStaged& file : staged) std::remove(file.temporary.c_str());
  staged.clear();
}

bool CStagedFiles::Add(const std::string& path, const std::function<void(std::ostream&)>& write_body,
                       std::string& error) {
  errno = 0;
  const std::string temporary = CreateTemporaryBeside(path);
  if (temporary.empty()) {
    error = CannotWrite(path, errno);
    return false;
  }
  // Reset because the search for a free name may have left EEXIST behind, which would be reported
  // as the reason of a later failure.
  errno = 0;
  std::ofstream file(temporary, std::ios::out | std::ios::trunc);
  if (file) {
    write_body(file);
    // Closing flushes the last buffered bytes, so the test below also catches a disk that fills up
    // at the very end.
    file.close();
  }
  if (!file) {
    error = CannotWrite(path, errno);
    std::remove(temporary.c_str());
    return false;
  }
  staged.push_back({path, temporary});
  return true;
}

bool CStagedFiles::AddWrittenBy(const std::string& path, const FileWriter& write, std::string& error) {
  errno = 0;
  const std::string temporary = CreateTemporaryBeside(path);
  if (temporary.empty()) {
    error = CannotWrite(path, errno);
    return false;
  }
  std::string reason;
  if (!write(temporary, reason)) {
    // The search continues behind the inserted path, so replaced text is not scanned again.
    for (std::size_t at = reason.find(temporary); at != std::string::npos;
         at = reason.find(temporary, at + path.size()))
      reason.replace(at, temporary.size(), path);
    error = reason;
    std::remove(temporary.c_str());
    return false;
  }
  staged.push_back({path, temporary});
  return true;
}

bool CStagedFiles::Commit(std::string& error) {
  // All paths are checked before the first rename, so a bad one found here leaves every target
  // untouched.
  for (const CStaged& file : staged) {
    struct stat info;
    if (stat(file.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      error =
          S_ISDIR(info.st_mode) ? CannotWrite(file.path, EISDIR) : "cannot write " + file.path + ": not a regular file";
      Discard();
      return false;
    }
  }
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (std::rename(staged[i].temporary.c_str(), staged[i].path.c_str()) != 0) {
      error = CannotWrite(staged[i].path, errno);
      // The entries before i are already renamed and have no temporary left. If the third of four
      // fails (i = 2), the first two are dropped from the list and Discard removes the temporaries
      // of the last two.
      staged.erase(staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(i));
      Discard();
      return false;
    }
  }
  staged.clear();
  return true;
}

bool WriteTextFile(const std::string& path, const std::function<void(std::ostream&)>& write_body, std::string& error) {
  CStagedFiles file;
  return file.Add(path, write_body, error) && file.Commit(error);
}

}  // namespace Solve
