/*
 * Solves the bars listed in a set file and prints them as one table. RunSetTool reads the rows,
 * passes SolveSet a function that loads and solves one row with its own copy of the options, and
 * joins the results with their rows and targets. The CSV or JSON writer then prints the joined
 * rows. Progress goes to the error stream and is cleared before the table or a closing message
 * appears.
 */
#include "app/solve/SetRun.h"

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "app/solve/BarInput.h"
#include "app/solve/BarSolve.h"
#include "app/solve/QuietStdout.h"
#include "app/solve/SolveReport.h"
#include "design/JsonText.h"
#include "tuning/NoteName.h"

namespace Solve {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kProgram = "tarnwick-solve: ";

// The shortest digits that read back to value, a whole number without ".0".
std::string Shortest(double value) {
  // The JSON library writes 440 as "440.0", which is cut to "440"; "440.5" stays as it is.
  std::string text = Json(value).dump();
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text;
}

// Quotes inside a quoted field are doubled, so the text 5" bar, low becomes "5"" bar, low".
std::string CsvField(const std::string& text) {
  const bool quoted =
      text.find_first_of(",\"\n\r") != std::string::npos ||
      (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t'));
  if (!quoted) return text;
  std::string field = "\"";
  for (char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
  return field + "\"";
}

// m:ss
std::string Clock(double seconds) {
  // Rounding comes before the split into minutes and seconds, so 59.7 seconds show as 1:00 and not
  // as 0:60.
  const long whole = std::lround(seconds);
  const long s = whole % 60;
  return std::to_string(whole / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

// The bars done of total, the time elapsed and, from the mean time per bar so
// far, the time left; on one line that the next call overwrites.
class CProgressLine {
 public:
  CProgressLine(std::ostream& err_in, bool shown) : err(err_in), show(shown) {}
  void Show(std::size_t done, std::size_t total) {
    if (!show) return;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string line = std::string(kProgram) + std::to_string(done) + "/" + std::to_string(total) + " bars, " +
                       Clock(elapsed) + " elapsed";
    // The estimate needs at least one finished bar to divide by: 3 of 12 bars done in 30 seconds
    // give 30 / 3 * 9 = 90, shown as 1:30.
    if (done > 0 && done < total) line += ", about " + Clock(elapsed / done * (total - done)) + " left";
    const std::size_t width = line.size();
    // Blanks cover what is left of a longer earlier line, since a carriage return moves the cursor
    // without erasing.
    if (width < last_width) line += std::string(last_width - width, ' ');
    last_width = width;
    err << "\r" << line << std::flush;
  }
  // Clears the line for what follows.
  void Clear() {
    if (show && last_width > 0) err << "\r" << std::string(last_width, ' ') << "\r" << std::flush;
  }

 private:
  std::ostream& err;
  const bool show;
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::size_t last_width = 0;
};

}  // namespace

void WriteSetCsv(std::ostream& out, const std::vector<SetTableRow>& rows, int modes) {
  out << "name,file,units,a4,target,target_frequency,target_cents";
  for (int m = 1; m <= modes; ++m) out << ",frequency_" << m << ",note_" << m << ",cents_" << m;
  out << ",error\n";
  for (const SetTableRow& table_row : rows) {
    const Design::SetBarResult& result = table_row.result;
    out << CsvField(table_row.row->name) << "," << CsvField(table_row.row->file);
    if (!result.solved) {
      // A failed bar leaves the five columns after file and three per mode empty, so its error
      // still falls in the last column. With two modes that is 5 + 6 = 11 empty fields.
      out << std::string(5 + 3 * static_cast<std::size_t>(modes), ',') << "," << CsvField(result.error) << "\n";
      continue;
    }
    out << "," << (result.physical_units ? "hz" : "model") << "," << Shortest(result.a4);
    double target_frequency = 0.0, cents = 0.0;
    // The target is compared with the first frequency only, and the emptiness test must come first
    // because it guards that access. Without a deviation, the three target columns stay empty.
    if (!result.frequencies.empty() &&
        TargetDeviation(table_row.target, result.a4, result.frequencies[0], target_frequency, cents))
      out << "," << table_row.target << "," << Shortest(target_frequency) << "," << Shortest(cents);
    else
      out << ",,,";
    for (int m = 0; m < modes; ++m) {
      // A bar with fewer frequencies than mode columns is padded with empty fields to keep the
      // columns aligned; frequencies beyond the requested modes are not printed.
      if (static_cast<std::size_t>(m) >= result.frequencies.size()) {
        out << ",,,";
        continue;
      }
      const Tuning::Note note = Tuning::NearestNote(result.frequencies[m], result.a4);
      // Where no note is named, the frequency is still printed and its note and cents stay empty.
      out << "," << Shortest(result.frequencies[m]) << "," << note.name << ","
          << (note.name.empty() ? "" : Shortest(note.cents));
    }
    // A solved bar ends with an empty error field.
    out << ",\n";
  }
}

void WriteSetJson(std::ostream& out, const std::vector<SetTableRow>& rows) {
  Json bars = Json::array();
  for (const SetTableRow& table_row : rows) {
    const Design::SetBarResult& result = table_row.result;
    Json bar = Json::object();
    bar["line"] = table_row.row->line;
    bar["name"] = table_row.row->name;
    bar["file"] = table_row.row->file;
    bar["solved"] = result.solved;
    if (result.solved) {
      bar["units"] = result.physical_units ? "hz" : "model";
      bar["a4"] = result.a4;
      double target_frequency = 0.0, cents = 0.0;
      if (!result.frequencies.empty() &&
          TargetDeviation(table_row.target, result.a4, result.frequencies[0], target_frequency, cents)) {
        Json target = Json::object();
        target["note"] = table_row.target;
        target["frequency"] = target_frequency;
        target["cents"] = cents;
        bar["target"] = std::move(target);
      } else {
        bar["target"] = nullptr;
      }
      Json modes = Json::array();
      // Every frequency of the result is listed here, whereas the CSV has a fixed number of mode
      // columns.
      for (std::size_t i = 0; i < result.frequencies.size(); ++i) {
        const Tuning::Note note = Tuning::NearestNote(result.frequencies[i], result.a4);
        Json mode = Json::object();
        mode["index"] = i + 1;
        mode["frequency"] = result.frequencies[i];
        // An unnamed note gives null for note and cents, so each mode object has the same members.
        mode["note"] = note.name.empty() ? Json(nullptr) : Json(note.name);
        mode["cents"] = note.name.empty() ? Json(nullptr) : Json(note.cents);
        modes.push_back(std::move(mode));
      }
      bar["modes"] = std::move(modes);
      bar["error"] = nullptr;
    } else {
      // A failed bar has only line, name, file, solved and error; the other members are absent,
      // not null.
      bar["error"] = result.error;
    }
    bars.push_back(std::move(bar));
  }
  Json object = Json::object();
  object["bars"] = std::move(bars);
  out << Design::JsonLineText(object, Design::JsonNumbers::kShortest) << "\n";
}

ExitStatus RunSetTool(const SolveOptions& options, std::ostream& out, std::ostream& err, bool show_progress) {
  std::vector<Design::SetRow> rows;
  std::string error;
  if (!Design::ReadSetFile(options.set_file, rows, error)) {
    err << kProgram << error << "\n";
    return EXIT_BAD_INPUT;
  }
  // Each row's target, written by the one thread that solves the row.
  std::vector<std::string> targets(rows.size());
  const auto solve = [&](const Design::SetRow& row) {
    // The index is computed from the row's address, so SolveSet must pass references to the
    // elements of rows itself; a copy would give a meaningless index.
    const std::size_t index = static_cast<std::size_t>(&row - rows.data());
    assert(index < rows.size() && "SolveSet hands on the rows it was given");
    // Taken separately for each bar and before it is loaded; SolveBar receives it as the bar's
    // start time.
    const auto start = std::chrono::steady_clock::now();
    // Each bar changes its own copy, so one row's thickness or target cannot reach another bar,
    // and threads do not write to shared options.
    SolveOptions bar_options = options;
    bar_options.set_file.clear();
    bar_options.outline_file = row.file;
    // Zero or less means the row states no thickness. A stated one is also marked as given, so
    // that it ranks above the one in the bar's file.
    if (row.thickness > 0.0) {
      bar_options.thickness = row.thickness;
      bar_options.thickness_given = true;
    }
    if (!row.target.empty()) bar_options.target = row.target;
    Design::SetBarResult result;
    LoadedBar bar;
    BarSolution solution;
    if (!LoadBar(bar_options, bar, result.error)) return result;
    // Read only after LoadBar, because the target may come from the bar's file. A bar that fails
    // to load leaves its entry empty.
    targets[index] = bar_options.target;
    // The set's table has no error bars: their second solve is not made.
    if (!SolveBar(bar_options, bar, start, false, solution, result.error, false)) return result;
    result.solved = true;
    result.frequencies = solution.frequencies;
    result.physical_units = Tuning::IsPhysical(bar_options.units);
    result.a4 = bar_options.a4;
    return result;
  };

  CProgressLine progress(err, show_progress);
  progress.Show(0, rows.size());
  std::vector<Design::SetBarResult> results;
  {
    // The block ends the silence before the table is printed: out may be std::cout itself, and a
    // table written while quiet lives would be discarded. Progress uses err and stays visible
    // throughout.
    CQuietStdout quiet;
    results = Design::SolveSet(rows, options.jobs, solve,
                               [&](std::size_t done, std::size_t total) { progress.Show(done, total); });
  }
  progress.Clear();

  std::vector<SetTableRow> table;
  std::size_t failed = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The table points into rows, which must therefore stay unchanged until the table is written.
    table.push_back({&rows[i], results[i], targets[i]});
    if (!results[i].solved) ++failed;
  }
  // Cleared so that a reason reported below does not stem from an earlier call. The flush after
  // writing brings out failures that buffering would hide until later.
  errno = 0;
  if (options.json)
    WriteSetJson(out, table);
  else
    WriteSetCsv(out, table, options.modes);
  out.flush();
  if (!out) {
    err << kProgram
        << "cannot write the table to standard output: " << (errno != 0 ? std::strerror(errno) : "output error")
        << "\n";
    return EXIT_SOLVE_FAILED;
  }
  // Reached only once the whole table is out; a failed write is reported instead of this count, so
  // err gets one line.
  if (failed > 0) {
    err << kProgram << failed << " of " << rows.size() << " bars failed (their rows say why)\n";
    return EXIT_SOLVE_FAILED;
  }
  return EXIT_OK;
}

}  // namespace Solve
