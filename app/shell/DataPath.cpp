/*
 * Looks for a data file at paths built from the executable's folder and returns the first that is
 * a regular file. An unreadable /proc/self/exe gives an empty path, which is not absolute, so
 * FindDataFile then returns an empty string too.
 */
#include "app/shell/DataPath.h"

#include <filesystem>
#include <system_error>

#ifndef TARNWICK_DATA_FROM_BIN
#error "TARNWICK_DATA_FROM_BIN (the data folder relative to bin/) is set by the build"
#endif

namespace {

bool IsRegularFile(const std::filesystem::path& path) {
  // With an error_code, a missing or unreadable path yields false instead of an exception.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

const char* InstalledDataDirFromBin() { return TARNWICK_DATA_FROM_BIN; }

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string FindDataFileFrom(const std::string& executable_path, const std::string& name) {
  // A relative path would make the search depend on the working directory.
  const std::filesystem::path executable(executable_path);
  if (!executable.is_absolute() || name.empty()) return {};
  const std::filesystem::path bin_dir = executable.parent_path();
  for (const std::filesystem::path& dir : {bin_dir, bin_dir / InstalledDataDirFromBin()}) {
    // Dots are resolved by text alone, without following links: /opt/bin/../share/a becomes
    // /opt/share/a.
    const std::filesystem::path candidate = (dir / name).lexically_normal();
    if (IsRegularFile(candidate)) return candidate.string();
  }
  return {};
}

std::string FindDataFile(const std::string& name) { return FindDataFileFrom(ExecutablePath(), name); }
