/*
 * Checks how the text of a set of bars becomes rows, and that solving those rows on several
 * threads gives the results of a single thread. Parse turns text into rows for both tests, and
 * FakeSolve takes the place of a real solve so that delays, failures and answers are known
 * beforehand. A row that cannot be used stays in the list with its error, so results line up with
 * rows by index.
 */
#include "design/BarSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// The name SET.csv starts each expected message and /bars is put before relative file names, so
// both show up in the expected values below. EXPECT is used because ASSERT cannot stand in a
// function that returns a value.
std::vector<Design::SetRow> Parse(const std::string& text) {
  std::vector<Design::SetRow> rows;
  std::string error;
  EXPECT_TRUE(Design::ParseSetText(text.data(), text.size(), "SET.csv", "/bars", rows, error)) << error;
  return rows;
}

TEST(BarSet, RowsKeepTheirLineAndBadRowsTheirError) {
  const std::string text =
      "name,file,thickness,target\n"
      "# the low octave\n"
      "C4, c4.tarnwick.json, , C4\n"
      "\"D4, long\", /abs/d4.svg, 19.5, D4\r\n"
      "\n"
      "E4 \"quoted\", e4.dxf, 18\n"
      "F4, f4.txt, -1\n"
      "G4, g4.txt, 20, H4\n"
      "A4,\n"
      ", a.txt\n"
      "B4, b.txt, 1, B4, extra\n"
      "\"C5, c5.txt\n"
      "\"C#5 \"\"sharp\"\"\", c#5.txt,,C#5\n";
  const std::vector<Design::SetRow> rows = Parse(text);
  const struct {
    int line;
    std::string name, file;
    double thickness;
    std::string target, error;
  } kExpected[] = {
      {3, "C4", "/bars/c4.tarnwick.json", 0.0, "C4", ""},
      {4, "D4, long", "/abs/d4.svg", 19.5, "D4", ""},
      {6, "E4 \"quoted\"", "/bars/e4.dxf", 18.0, "", ""},
      {7, "F4", "/bars/f4.txt", 0.0, "", "SET.csv:7: thickness \"-1\" is not a positive number"},
      {8, "G4", "/bars/g4.txt", 20.0, "", "SET.csv:8: target \"H4\" is not a note name such as F#5"},
      {9, "A4", "", 0.0, "", "SET.csv:9: bar \"A4\" has no file"},
      {10, "", "", 0.0, "", "SET.csv:10: the bar has no name"},
      {11, "", "", 0.0, "", "SET.csv:11: 5 fields, expected name, file[, thickness[, target]]"},
      {12, "", "", 0.0, "", "SET.csv:12: a quote is not closed"},
      {13, "C#5 \"sharp\"", "/bars/c#5.txt", 0.0, "C#5", ""},
  };
  ASSERT_EQ(rows.size(), std::size(kExpected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(kExpected[i].line);
    EXPECT_EQ(rows[i].line, kExpected[i].line);
    EXPECT_EQ(rows[i].error, kExpected[i].error);
    // For a refused row only its line and message are compared; the other columns listed for it
    // are not checked.
    if (!kExpected[i].error.empty()) continue;
    EXPECT_EQ(rows[i].name, kExpected[i].name);
    EXPECT_EQ(rows[i].file, kExpected[i].file);
    EXPECT_EQ(rows[i].thickness, kExpected[i].thickness);
    EXPECT_EQ(rows[i].target, kExpected[i].target);
  }

  // One row stands in the list beforehand, so a refusal that cleared or refilled it would show in
  // the size.
  std::vector<Design::SetRow> none = {Design::SetRow()};
  std::string error;
  const std::string empty = "name,file\n# nothing yet\n\n";
  EXPECT_FALSE(Design::ParseSetText(empty.data(), empty.size(), "SET.csv", "", none, error));
  EXPECT_EQ(error, "SET.csv: no bars (expected rows name, file[, thickness[, target]])");
  EXPECT_EQ(none.size(), 1u);
}

// A fake solve whose answer depends only on the row, which finishes rows out of
// order, fails one row by result and one by exception.
Design::SetBarResult FakeSolve(const Design::SetRow& row, std::atomic<int>& calls) {
  // Counted before the throw, so the row that throws is in the total too.
  ++calls;
  std::this_thread::sleep_for(std::chrono::milliseconds((row.line * 7) % 5));
  if (row.name == "throws") throw std::runtime_error("out of memory");
  Design::SetBarResult result;
  if (row.name == "fails") {
    result.error = row.file + ": the outline crosses itself";
    return result;
  }
  result.solved = true;
  result.frequencies = {100.0 * row.line + row.thickness, 275.0 * row.line};
  result.physical_units = true;
  result.a4 = 442.0;
  return result;
}

TEST(BarSet, ParallelRunsEqualTheSerialOneInRowOrder) {
  std::string text;
  for (int i = 0; i < 23; ++i) text += "bar" + std::to_string(i) + ", bar.txt, " + std::to_string(10 + i) + "\n";
  text += "fails, bad.txt\nthrows, big.txt\nnofile,\n";
  const std::vector<Design::SetRow> rows = Parse(text);
  ASSERT_EQ(rows.size(), 26u);

  std::vector<Design::SetBarResult> serial;
  // One job must come first, because its results are the reference for the other counts.
  for (int jobs : {1, 3, 8, 0}) {
    SCOPED_TRACE(jobs);
    std::atomic<int> calls{0};
    std::vector<std::size_t> done_counts;
    std::mutex seen;
    const std::vector<Design::SetBarResult> results = Design::SolveSet(
        rows, jobs, [&](const Design::SetRow& row) { return FakeSolve(row, calls); },
        [&](std::size_t done, std::size_t total) {
          std::lock_guard<std::mutex> lock(seen);
          EXPECT_EQ(total, rows.size());
          done_counts.push_back(done);
        });
    EXPECT_EQ(calls.load(), 25);  // every good row once, the bad one never
    ASSERT_EQ(done_counts.size(), rows.size());
    // Progress must arrive as 1, 2 and so on to 26, failed rows included, even when several
    // threads finish at nearly the same time.
    for (std::size_t i = 0; i < done_counts.size(); ++i) EXPECT_EQ(done_counts[i], i + 1);
    ASSERT_EQ(results.size(), rows.size());
    for (std::size_t i = 0; i < 23; ++i) {
      ASSERT_TRUE(results[i].solved) << i;
      EXPECT_EQ(results[i].frequencies[0], 100.0 * rows[i].line + 10 + i);
    }
    // An error the solve returns is passed on unchanged, an exception is caught and given the
    // bar's name, and a row refused while parsing keeps that message.
    EXPECT_EQ(results[23].error, "/bars/bad.txt: the outline crosses itself");
    EXPECT_EQ(results[24].error, "bar \"throws\": the solve failed: out of memory");
    EXPECT_EQ(results[25].error, "SET.csv:26: bar \"nofile\" has no file");
    for (std::size_t i = 23; i < 26; ++i) EXPECT_FALSE(results[i].solved);
    if (jobs == 1) {
      serial = results;
      continue;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(results[i].solved, serial[i].solved);
      EXPECT_EQ(results[i].error, serial[i].error);
      EXPECT_EQ(results[i].frequencies, serial[i].frequencies);
    }
  }
  // There are never more threads than rows, and a request for 0 still gives at least one.
  EXPECT_EQ(Design::SetThreadCount(8, 3), 3);
  EXPECT_EQ(Design::SetThreadCount(2, 30), 2);
  EXPECT_GE(Design::SetThreadCount(0, 30), 1);
}

}  // namespace
