/*
 * Checks the files a run would write before any work is done. The options are gathered into one
 * list of targets, with the outline that is read as the last entry; each path is then resolved and
 * tested on its own, and finally compared with the others. The first problem found sets the error
 * and ends the check.
 */
#include "app/solve/OutputTargets.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/solve/MatrixExport.h"

namespace Solve {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// One file the run reads or writes, and the option that names it.
struct CTarget {
  std::string option;    // "--vtk FILE", "--svg FILE", "--export-matrices DIR", "the outline"
  std::string path;      // as given (joined with the directory for the matrices)
  std::string resolved;  // the directory resolved, then the file's name
  bool written;
};

// Only the directory is resolved, since the file itself may not exist yet. From /w with a
// directory out, "out/../a.svg" and "a.svg" both become "/w/a.svg". A directory that realpath
// cannot resolve is kept as given.
std::string Resolved(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char buffer[PATH_MAX];
  const char* real = realpath(dir.c_str(), buffer);
  return (real != nullptr ? std::string(real) : dir) + "/" + name;
}

// Equal resolved names catch clashes between files that do not exist yet; device and inode numbers
// catch existing files reached by different names, such as hard or symbolic links.
bool SameFile(const CTarget& a, const CTarget& b) {
  if (a.resolved == b.resolved) return true;
  struct stat info_a, info_b;
  return stat(a.path.c_str(), &info_a) == 0 && stat(b.path.c_str(), &info_b) == 0 && info_a.st_dev == info_b.st_dev &&
         info_a.st_ino == info_b.st_ino;
}

}  // namespace

bool CheckOutputTargets(const SolveOptions& options, std::string& error) {
  std::vector<CTarget> targets;
  if (!options.export_dir.empty()) {
    const std::string option = "--export-matrices " + options.export_dir;
    if (!IsDirectory(options.export_dir)) {
      error = option + ": not an existing directory";
      return false;
    }
    const std::string base = options.export_dir.back() == '/' ? options.export_dir : options.export_dir + "/";
    for (const std::string& name : MatrixExportFileNames()) targets.push_back({option, base + name, "", true});
  }
  const std::pair<std::string, const std::string*> files[] = {{"--vtk", &options.vtk_file},
                                                              {"--svg", &options.svg_file},
                                                              {"--dxf", &options.dxf_file}};
  for (const auto& file : files) {
    const std::string& path = *file.second;
    if (path.empty()) continue;
    const std::size_t slash = path.rfind('/');
    // The slash stays on the directory, so "/a.svg" is checked against "/" and not against an
    // empty path.
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string option = file.first + " " + path;
    if (!IsDirectory(dir) || IsDirectory(path)) {
      error = option + ": not a file in an existing directory";
      return false;
    }
    targets.push_back({option, path, "", true});
  }
  if (!options.outline_file.empty() && options.outline_file != "-")
    targets.push_back({"the outline", options.outline_file, "", false});
  for (CTarget& target : targets) {
    target.resolved = Resolved(target.path);
    struct stat info;
    // The outline is only read, so it is exempt here and may be something other than a regular
    // file, such as a pipe.
    if (target.written && stat(target.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      error =
          target.option + ": " + target.path + (S_ISDIR(info.st_mode) ? " is a directory" : " is not a regular file");
      return false;
    }
  }
  // Each pair is compared once with i below j. As the outline was added last, it can only be
  // targets[j], which is why the messages test that entry alone.
  for (std::size_t j = 1; j < targets.size(); ++j)
    for (std::size_t i = 0; i < j; ++i) {
      if (!SameFile(targets[i], targets[j])) continue;
      if (targets[j].written)
        error = targets[j].option + " and " + targets[i].option + " both write " + targets[j].path;
      else
        error = targets[i].option + " would overwrite the outline " + targets[j].path;
      return false;
    }
  return true;
}

}  // namespace Solve
