/*
 * Reads whole files into memory and replaces files through a temporary one in the same folder.
 * ReplaceFile fixes the sequence: create the temporary, let the writer fill it by name, sync it,
 * link or copy the old version to the backup, rename, then sync the folder. The contents must
 * reach the disk before the rename, or a crash could leave the final name on incomplete data.
 * Messages are built from errno, so it has to be read before a cleanup call can change it.
 */
#include "design/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Design {

namespace {

std::string Reason(int error_number) { return std::strerror(error_number); }

// The folder part of file_name, for syncing the rename; "." when there is none.
std::string FolderOf(const std::string& file_name) {
  // "a/b.json" gives "a" and "b.json" gives "."; for "/b.json" the slash is at index 0, where
  // substr would return an empty path.
  const std::size_t slash = file_name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file_name.substr(0, slash);
}

// Creates a temporary file beside file_name that did not exist before; -1 on failure.
int CreateTemporary(const std::string& file_name, std::string& temp_name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name = file_name + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
    const int fd = open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes open fail with EEXIST when the name is taken, and only then is the next number
    // tried. Other errors return at once, with errno still set for the caller's message.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Keeps the current file_name as backup_name: a hard link, or a copy where the
// file system has none.
bool KeepBackup(const std::string& file_name, const std::string& backup_name, std::string& error) {
  // link refuses an existing target, so an older backup has to go first; not finding one is fine.
  if (unlink(backup_name.c_str()) != 0 && errno != ENOENT) {
    error = backup_name + ": cannot replace: " + Reason(errno);
    return false;
  }
  if (link(file_name.c_str(), backup_name.c_str()) == 0) return true;
  std::string text;
  // The largest size_t as limit means that the copy is not bounded.
  if (!ReadFileText(file_name, ~std::size_t{0}, text, error)) return false;
  std::FILE* out = std::fopen(backup_name.c_str(), "wb");
  const bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const int write_errno = errno;
  if (out != nullptr && std::fclose(out) != 0) {
    error = backup_name + ": cannot write: " + Reason(errno);
    return false;
  }
  if (!written) {
    error = backup_name + ": cannot write: " + Reason(write_errno);
    return false;
  }
  return true;
}

}  // namespace

bool ReadFileText(const std::string& file_name, std::size_t max_bytes, std::string& text, std::string& error) {
  std::FILE* file = std::fopen(file_name.c_str(), "rb");
  if (file == nullptr) {
    error = file_name + ": cannot open: " + Reason(errno);
    return false;
  }
  std::string read;
  char chunk[65536];
  std::size_t got = 0;
  bool too_long = false;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    // Tested before appending, so a file of exactly max_bytes still passes.
    if (read.size() + got > max_bytes) {
      too_long = true;
      break;
    }
    read.append(chunk, got);
  }
  // fread returns 0 both at the end and on an error; ferror tells them apart, and errno is saved
  // before fclose can overwrite it.
  const int read_errno = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (too_long) {
    error = file_name + ": longer than " + std::to_string(max_bytes >> 20) + " MiB";
    return false;
  }
  if (read_errno != 0) {
    error = file_name + ": cannot read: " + Reason(read_errno);
    return false;
  }
  text.swap(read);
  return true;
}

bool ReplaceFile(const std::string& file_name, const FileWriter& write, bool keep_backup, std::string& error) {
  // 1. The new version, complete and on disk, under a name of its own.
  std::string temp_name;
  const int fd = CreateTemporary(file_name, temp_name);
  if (fd < 0) {
    error = file_name + ": cannot create a file beside it: " + Reason(errno);
    return false;
  }
  struct stat existing;
  const bool exists = stat(file_name.c_str(), &existing) == 0;
  // The umask trims the mode given to open, so the old file's bits are set explicitly; the mask
  // drops the file type from st_mode.
  if (exists) fchmod(fd, existing.st_mode & 07777);
  close(fd);
  // Callers build the message as the argument, so errno is read before unlink runs.
  const auto fail = [&](const std::string& what) {
    unlink(temp_name.c_str());
    error = what;
    return false;
  };
  std::string write_error;
  if (!write(temp_name, write_error)) return fail(write_error);
  // The writer has closed its own handle; syncing through a new descriptor still flushes the
  // file's data.
  const int sync_fd = open(temp_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (sync_fd < 0 || fsync(sync_fd) != 0) {
    const std::string what = file_name + ": cannot write: " + Reason(errno);
    if (sync_fd >= 0) close(sync_fd);
    return fail(what);
  }
  close(sync_fd);

  // 2. The old version kept, then replaced in one step.
  if (exists && keep_backup && !KeepBackup(file_name, file_name + ".bak", write_error)) return fail(write_error);
  // A hard-linked backup keeps the old contents, since rename only changes what file_name refers
  // to.
  if (rename(temp_name.c_str(), file_name.c_str()) != 0) return fail(file_name + ": cannot replace: " + Reason(errno));
  // Syncing the folder makes the rename itself last through a crash. The file is already replaced
  // here, so the outcome stays true.
  const int folder_fd = open(FolderOf(file_name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
  return true;
}

bool ReplaceFileText(const std::string& file_name, const std::string& contents, bool keep_backup, std::string& error) {
  return ReplaceFile(
      file_name,
      [&](const std::string& temp_name, std::string& write_error) {
        std::FILE* out = std::fopen(temp_name.c_str(), "wb");
        if (out == nullptr) {
          write_error = file_name + ": cannot write: " + Reason(errno);
          return false;
        }
        const bool written = std::fwrite(contents.data(), 1, contents.size(), out) == contents.size();
        const int write_errno = errno;
        // fclose writes out the buffer, so a full disk may show only here. It comes first in the
        // condition so that out is closed even after a short write.
        if (std::fclose(out) != 0 || !written) {
          write_error = file_name + ": cannot write: " + Reason(written ? errno : write_errno);
          return false;
        }
        return true;
      },
      keep_backup, error);
}

}  // namespace Design
