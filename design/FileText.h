#ifndef TARNWICK_DESIGN_FILETEXT_H
#define TARNWICK_DESIGN_FILETEXT_H

#include <cstddef>
#include <functional>
#include <string>

// Whole files in and out for the design, drawing and set files: read with a size
// limit, and replaced atomically so that a crash never leaves half a file.

namespace Design {

// Reads all of file_name into text. False, text untouched, with error
// "FILE: cannot open: REASON", "FILE: cannot read: REASON" or "FILE: longer than
// N MiB" when it holds more than max_bytes.
bool ReadFileText(const std::string& file_name, std::size_t max_bytes, std::string& text, std::string& error);

// Writes a new version of file_name: write(temp_name, error) fills a fresh
// temporary file beside it (same folder, so the rename cannot cross file
// systems), which is flushed to disk and renamed over file_name. With
// keep_backup, an existing file_name is first kept as file_name + ".bak"
// (replacing an older one). An existing file's permissions carry over to the new
// version. False, with error set and file_name as it was (no temporary left),
// when write fails or the file cannot be created, synced or renamed.
using FileWriter = std::function<bool(const std::string& temp_name, std::string& error)>;
bool ReplaceFile(const std::string& file_name, const FileWriter& write, bool keep_backup, std::string& error);

// ReplaceFile with contents as the whole new text.
bool ReplaceFileText(const std::string& file_name, const std::string& contents, bool keep_backup, std::string& error);

}  // namespace Design

#endif
