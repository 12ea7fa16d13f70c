/*
 * Runs the solve tool in process on a CSV list of bars and checks the resulting table against
 * independent runs of the same tool. The small set is written to the temp directory, solved on one
 * thread and on three, and the CSV output is split back into fields. Each solvable row is then
 * compared with a single-bar JSON report, while the rows that fail must carry their error and no
 * results. A second test covers command lines that are refused before any table is written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/solve/SolveTool.h"
#include "tests/app/solve/ToolRun.h"

namespace {

using TestSupport::Files;
using TestSupport::RunTool;
using TestSupport::ToolRun;

// Walks the line once, with the quoted flag deciding whether a comma ends a field. A doubled quote
// inside quotes stands for one quote character, so that test must come before the one that toggles
// the flag. The vector starts with one field, so an empty line gives one empty field and a
// trailing comma gives an empty last one, which is how an empty error column is seen.
std::vector<std::string> SplitCsvLine(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Splits at line ends before looking at quotes, so a quoted field must not contain a line break.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) rows.push_back(SplitCsvLine(line));
  return rows;
}

// A small set: an outline text, a design whose thickness the row overrides,
// the same outline with a target, and two rows that cannot be solved.
std::string SmallSet() {
  TestSupport::WriteTempFile("set_bar.txt", "-15 -100\n15 -100\n15 100\n-15 100\n");
  TestSupport::WriteTempFile(
      "set_waisted.tarnwick.json",
      "{\"format\": 1, \"unit\": \"mm\", \"material\": \"aluminium\", \"target\": \"E7\", \"a4\": 442,\n"
      " \"outline\": [[-15, -100], [15, -100], [12, 0], [15, 100], [-15, 100], [-12, 0]]}\n");
  return TestSupport::WriteTempFile("set.csv",
                                    "name,file,thickness,target\n"
                                    "plain,set_bar.txt\n"
                                    "waisted,set_waisted.tarnwick.json,3\n"
                                    "# a comment\n"
                                    "missing,set_missing.txt\n"
                                    "\"tuned, thick\",set_bar.txt,6,C6\n"
                                    "bad,set_bar.txt,-2\n");
}

}  // namespace

// A bad row is reported in its row and the others are solved; the table's rows
// hold what single solves of the same bars give, and any number of threads
// gives the serial table bit for bit.
TEST(SolveSet, RowsEqualSingleSolvesOnAnyNumberOfThreads) {
  const std::string set = SmallSet();
  const std::string dir = testing::TempDir();
  const ToolRun serial = RunTool({"--set", set, "-j", "1", "--modes", "2"});
  EXPECT_EQ(serial.status, Solve::EXIT_SOLVE_FAILED);
  EXPECT_EQ(serial.err, "tarnwick-solve: 2 of 5 bars failed (their rows say why)\n");
  // Three threads can finish the bars in another order, so equal text also shows that the rows
  // keep the order of the set. The count is attached to -j here and separate above, which covers
  // both spellings.
  const ToolRun parallel = RunTool({"--set", set, "-j3", "--modes", "2"});
  EXPECT_EQ(parallel.status, Solve::EXIT_SOLVE_FAILED);
  EXPECT_EQ(parallel.out, serial.out);

  const std::vector<std::vector<std::string>> rows = CsvRows(serial.out);
  ASSERT_EQ(rows.size(), 6u) << serial.out;
  // The checks below index by these positions: mode m, counted from 0, has its frequency at 7 + 3
  // * m and its note at 8 + 3 * m, and the error comes last.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "file", "units", "a4", "target", "target_frequency",
                                               "target_cents", "frequency_1", "note_1", "cents_1", "frequency_2",
                                               "note_2", "cents_2", "error"}));
  struct Single {
    std::size_t row;
    std::vector<std::string> args;
    std::string target;
  };
  // Each entry repeats as options what the set's row says. E7 is not passed for the waisted bar,
  // because its design file supplies it. Row numbers index the parsed table, where 0 is the
  // header.
  const Single singles[] = {
      {1, {dir + "set_bar.txt"}, ""},
      {2, {"--thickness", "3", dir + "set_waisted.tarnwick.json"}, "E7"},
      {4, {"--thickness", "6", "--target", "C6", dir + "set_bar.txt"}, "C6"},
  };
  for (const Single& single : singles) {
    SCOPED_TRACE(single.args.back());
    std::vector<std::string> args = single.args;
    args.insert(args.begin(), {"--json", "--modes", "2"});
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.status, Solve::EXIT_OK) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const std::vector<std::string>& row = rows[single.row];
    ASSERT_EQ(row.size(), rows[0].size());
    EXPECT_EQ(row[2], report["units"] == "hz" ? "hz" : "model");
    // Numbers are compared with exact equality after parsing, so the CSV must print enough digits
    // to give back the same double as the JSON.
    EXPECT_EQ(std::strtod(row[3].c_str(), nullptr), report["a4"].get<double>());
    EXPECT_EQ(row[4], single.target);
    if (!single.target.empty()) {
      EXPECT_EQ(std::strtod(row[6].c_str(), nullptr), report["target"]["cents"].get<double>());
    }
    for (std::size_t m = 0; m < 2; ++m) {
      EXPECT_EQ(std::strtod(row[7 + 3 * m].c_str(), nullptr), report["modes"][m]["frequency"].get<double>());
      EXPECT_EQ(row[8 + 3 * m], report["modes"][m]["note"].get<std::string>());
    }
    EXPECT_EQ(row.back(), "");
  }
  EXPECT_EQ(rows[4][0], "tuned, thick");
  EXPECT_EQ(rows[3][0], "missing");
  // The set names the file without a directory, yet the message has the temp directory in front of
  // it. The file must never be created there by another test.
  EXPECT_EQ(rows[3].back(), dir + "set_missing.txt: cannot open: No such file or directory");
  EXPECT_EQ(rows[5].back(), set + ":7: thickness \"-2\" is not a positive number");
  // Stops one short of the end because the last column holds the error; everything between the
  // file name and it must be empty.
  for (std::size_t i : {3u, 5u})
    for (std::size_t f = 2; f + 1 < rows[i].size(); ++f) EXPECT_EQ(rows[i][f], "") << i << " " << f;

  // The same table as JSON: the failed rows carry their errors.
  const ToolRun json = RunTool({"--set", set, "--json", "--modes", "2"});
  EXPECT_EQ(json.status, Solve::EXIT_SOLVE_FAILED);
  const nlohmann::json table = nlohmann::json::parse(json.out);
  ASSERT_EQ(table["bars"].size(), 5u);
  // Bars have no header entry, so bar 2 is table row 3, and "line" gives its place in the set
  // file. In the same way bar 1 is row 2, whose column 10 is the second mode's frequency.
  EXPECT_EQ(table["bars"][2]["line"], 5);
  EXPECT_FALSE(table["bars"][2]["solved"].get<bool>());
  EXPECT_EQ(table["bars"][2]["error"], rows[3].back());
  EXPECT_EQ(table["bars"][1]["modes"][1]["frequency"].get<double>(), std::strtod(rows[2][10].c_str(), nullptr));
}

TEST(SolveSet, RefusesWhatIsNotASet) {
  const std::string dir = testing::TempDir();
  const std::string empty = TestSupport::WriteTempFile("set_empty.csv", "# nothing\nname,file\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Most of these cases use the set without bars, but only the second expects the complaint about
  // it. The others expect the message about the conflicting or bad option, so those checks have to
  // come before the set's lack of bars is reported. Unlike a bad row, which gives
  // EXIT_SOLVE_FAILED and a table, each case here ends with EXIT_BAD_INPUT and no output.
  const Case cases[] = {
      {{"--set", dir + "set_none.csv"}, dir + "set_none.csv: cannot open: No such file or directory"},
      {{"--set", empty}, empty + ": no bars (expected rows name, file[, thickness[, target]])"},
      {{"--set", empty, dir + "set_bar.txt"},
       "--set " + empty + " takes no bar file (" + dir + "set_bar.txt): the set names its bars"},
      {{"--set", empty, "--svg", dir + "set.svg"}, "--svg is for one bar, not for --set"},
      {{"--set", empty, "--sensitivity"}, "--sensitivity is for one bar, not for --set"},
      {{"-j", "2"}, "-j is for --set (one bar is solved on one thread)"},
      {{"--set", empty, "-j", "0"}, "-j 0: expected a whole number of threads, at least 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, Solve::EXIT_BAD_INPUT);
    EXPECT_EQ(run.err, "tarnwick-solve: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }
}
