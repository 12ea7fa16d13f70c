#ifndef TARNWICK_DESIGN_BARSET_H
#define TARNWICK_DESIGN_BARSET_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The bars of an instrument, solved as one job. The set file SET.csv has one bar
// a row:
//   name, file[, thickness[, target]]
// file is a design, outline, SVG or DXF file, relative to the set file's folder
// unless it starts with '/'; thickness (empty: the file's own) a positive number
// in the file's unit; target a note name such as "F#5" (empty: none). Fields are
// separated by commas, blanks around them are dropped, and a field may be
// quoted ("a, b", "" for a quote). Blank lines, lines starting with '#' and a
// first row "name,file,..." are skipped.

namespace Design {

constexpr std::size_t kSetMaxBytes = 16u << 20;
constexpr std::size_t kSetMaxRows = 10000;

struct SetRow {
  int line = 0;  // in the set file, counted from 1
  std::string name;
  std::string file;        // resolved against the set file's folder
  double thickness = 0.0;  // 0: not given
  std::string target;      // empty: none
  // Why the row cannot be solved ("SET.csv:LINE: ..."); empty for a good row.
  std::string error;
};

// READING
// Parses size bytes of set text from source; folder (may be empty) is where
// relative files are found. A bad row (missing name or file, too many fields, a
// bad thickness or target, an open quote) is kept with its error so that the
// others still run. False, rows untouched, only when the text holds no row or
// more than kSetMaxRows.
bool ParseSetText(const char* data, std::size_t size, const std::string& source, const std::string& folder,
                  std::vector<SetRow>& rows, std::string& error);
// Reads file_name (at most kSetMaxBytes) and parses it with its folder.
bool ReadSetFile(const std::string& file_name, std::vector<SetRow>& rows, std::string& error);

// SOLVING
// What solving one bar gave.
struct SetBarResult {
  bool solved = false;
  std::string error;                // one line when not solved
  std::vector<double> frequencies;  // the partials, lowest first (hertz or the model's)
  bool physical_units = false;      // frequencies in hertz
  double a4 = 440.0;                // pitch reference for the note names, hertz
};

// Solves one good row; called from several threads at once, so it must not
// share mutable state between calls. An exception it throws fails that row only.
using SolveBarFunction = std::function<SetBarResult(const SetRow& row)>;
// Told after each row, from whichever thread finished it (one call at a time).
using SetProgressFunction = std::function<void(std::size_t done, std::size_t total)>;

// Solves every good row with solve on `jobs` threads (0 or less: one per core),
// each row once; a bad row is not solved and its result carries the row's error.
// The results are in row order whatever the order of finishing, so a run on any
// number of threads gives the same results as a serial one.
std::vector<SetBarResult> SolveSet(const std::vector<SetRow>& rows, int jobs, const SolveBarFunction& solve,
                                   const SetProgressFunction& progress = SetProgressFunction());

// The number of threads SolveSet uses for `jobs` and `rows` rows.
int SetThreadCount(int jobs, std::size_t rows);

}  // namespace Design

#endif
