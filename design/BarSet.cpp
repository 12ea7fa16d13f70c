/*
 * Turns set text into rows and runs a caller-supplied solver over them. Reading goes from file
 * text to lines, then to fields, then to a checked row; a fault inside one line is stored in that
 * row, while a fault of the whole text makes the read return false. Solving takes those rows as
 * they are and copies a stored error straight into the result at the same index. The worker
 * threads share just a row counter and a progress count held under a mutex.
 */
#include "design/BarSet.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "design/DecimalNumber.h"
#include "design/FileText.h"
#include "tuning/NoteFrequency.h"

namespace Design {

namespace {

// Counting '\r' as blank lets lines that end in CR LF parse like lines that end in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The fields of one line; false when a quote is left open.
bool SplitFields(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  std::string field;
  // was_quoted outlives the closing quote until the next comma, so the blanks inside the quotes
  // survive: " a " in quotes keeps both its blanks, while an unquoted one is trimmed to a.
  bool quoted = false, was_quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote is tested before a single one; otherwise its first half would close the
      // field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && Trim(field).empty()) {
      // A quote opens a quoted field only if nothing but blanks came before it. In 6" bar the
      // quote is an ordinary character.
      quoted = was_quoted = true;
      field.clear();
    } else if (c == ',') {
      fields.push_back(was_quoted ? field : Trim(field));
      field.clear();
      was_quoted = false;
    } else if (!(was_quoted && IsBlank(c))) {
      field += c;
    }
  }
  // The last field has no comma after it, so it is added here; an empty line would give one empty
  // field.
  fields.push_back(was_quoted ? field : Trim(field));
  return !quoted;
}

// The row of fields, or its error.
SetRow ReadRow(const std::vector<std::string>& fields, int line, const std::string& source, const std::string& folder) {
  SetRow row;
  row.line = line;
  const std::string at = source + ":" + std::to_string(line) + ": ";
  if (fields.size() > 4) {
    row.error = at + std::to_string(fields.size()) + " fields, expected name, file[, thickness[, target]]";
    return row;
  }
  row.name = fields[0];
  if (row.name.empty()) {
    row.error = at + "the bar has no name";
    return row;
  }
  if (fields.size() < 2 || fields[1].empty()) {
    row.error = at + "bar \"" + row.name + "\" has no file";
    return row;
  }
  row.file = fields[1][0] == '/' || folder.empty() ? fields[1] : folder + "/" + fields[1];
  if (fields.size() > 2 && !fields[2].empty()) {
    const std::string& text = fields[2];
    // Written as !(x > 0.0) so that a NaN is rejected as well.
    if (!ReadDecimal(text.data(), text.data() + text.size(), row.thickness) || !(row.thickness > 0.0)) {
      row.thickness = 0.0;
      row.error = at + "thickness \"" + text + "\" is not a positive number";
      return row;
    }
  }
  if (fields.size() > 3 && !fields[3].empty()) {
    int semitones = 0;
    if (!Tuning::ParseNoteName(fields[3], semitones)) {
      row.error = at + "target \"" + fields[3] + "\" is not a note name such as F#5";
      return row;
    }
    row.target = fields[3];
  }
  return row;
}

}  // namespace

bool ParseSetText(const char* data, std::size_t size, const std::string& source, const std::string& folder,
                  std::vector<SetRow>& rows, std::string& error) {
  std::vector<SetRow> read;
  std::vector<std::string> fields;
  const char* p = data;
  const char* const end = data + size;
  int line = 0;
  while (p != end) {
    ++line;
    const char* begin = p;
    while (p != end && *p != '\n') ++p;
    const std::string text(begin, p);
    if (p != end) ++p;
    const std::string trimmed = Trim(text);
    // Comments are recognised on the trimmed text, so an indented # counts too. The line number
    // has already advanced, which keeps the numbers in messages equal to those in the file.
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const bool closed = SplitFields(text, fields);
    // Tested only while no row is stored, so a later bar called "name" with file "file" is an
    // ordinary row.
    if (read.empty() && closed && fields.size() >= 2 && fields[0] == "name" && fields[1] == "file") continue;
    // Checked before adding: row 10000 is accepted and the next one fails the whole text. Rows
    // with errors count towards the limit.
    if (read.size() == kSetMaxRows) {
      error = source + ":" + std::to_string(line) + ": more than " + std::to_string(kSetMaxRows) + " bars";
      return false;
    }
    if (!closed) {
      SetRow row;
      row.line = line;
      row.error = source + ":" + std::to_string(line) + ": a quote is not closed";
      read.push_back(row);
      continue;
    }
    read.push_back(ReadRow(fields, line, source, folder));
  }
  if (read.empty()) {
    error = source + ": no bars (expected rows name, file[, thickness[, target]])";
    return false;
  }
  // Swapped in only on success, which leaves the caller's rows untouched on each failing return.
  rows.swap(read);
  return true;
}

bool ReadSetFile(const std::string& file_name, std::vector<SetRow>& rows, std::string& error) {
  std::string text;
  if (!ReadFileText(file_name, kSetMaxBytes, text, error)) return false;
  const std::size_t slash = file_name.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : file_name.substr(0, slash == 0 ? 1 : slash);
  return ParseSetText(text.data(), text.size(), file_name, folder == "/" ? std::string() : folder, rows, error);
}

// With jobs 8 and 3 rows this gives 3. hardware_concurrency may return 0 when the count is
// unknown, and no rows at all still gives 1.
int SetThreadCount(int jobs, std::size_t rows) {
  std::size_t threads = jobs > 0 ? static_cast<std::size_t>(jobs) : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads > rows) threads = rows;
  return static_cast<int>(threads < 1 ? 1 : threads);
}

std::vector<SetBarResult> SolveSet(const std::vector<SetRow>& rows, int jobs, const SolveBarFunction& solve,
                                   const SetProgressFunction& progress) {
  // Sized before any thread starts: the vector never grows, so the threads can write to separate
  // elements without a lock.
  std::vector<SetBarResult> results(rows.size());
  std::mutex progress_mutex;
  std::size_t done = 0;
  const auto solve_row = [&](std::size_t i) {
    SetBarResult& result = results[i];
    if (!rows[i].error.empty()) {
      result.error = rows[i].error;
    } else {
      try {
        result = solve(rows[i]);
      } catch (const std::exception& e) {
        result = SetBarResult();
        result.error = "bar \"" + rows[i].name + "\": the solve failed: " + e.what();
      } catch (...) {
        result = SetBarResult();
        result.error = "bar \"" + rows[i].name + "\": the solve failed";
      }
    }
    if (progress) {
      // The count is raised under the same lock as the call, so progress sees 1, 2, 3 and so on in
      // order, even when rows finish out of order.
      std::lock_guard<std::mutex> lock(progress_mutex);
      progress(++done, rows.size());
    }
  };

  const int threads = SetThreadCount(jobs, rows.size());
  if (threads <= 1) {
    for (std::size_t i = 0; i < rows.size(); ++i) solve_row(i);
    return results;
  }
  // Each thread takes the next unsolved row; every row is written by one thread only.
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&]() {
      // next++ is atomic and hands out each index once. A thread stops at its first index past the
      // end.
      for (std::size_t i = next++; i < rows.size(); i = next++) solve_row(i);
    });
  }
  // The workers hold references to locals of this function, so they must all end before it
  // returns.
  for (std::thread& worker : workers) worker.join();
  return results;
}

}  // namespace Design
