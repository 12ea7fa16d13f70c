/*
 * Checks that outlines written as DXF read back to the same points and unit, that hand-built
 * drawings give the expected outline, and that unusable ones are refused with an exact message.
 * The text builders stack up: group lines make entities, entities are wrapped in a header and an
 * ENTITIES section, and the result goes through one parse wrapper. Table rows pair such a text
 * with its expected result, and shared helpers compare them. Expected messages carry line numbers,
 * so the number of lines each builder emits is part of what the tests rely on.
 */
#include "design/DxfDrawing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "DrawingExpect.h"
#include "SampleDesigns.h"

namespace {

// Gives the reader the text-in, outline-out form that the shared checks call. Passing size()
// rather than relying on a terminator lets the binary DXF case carry its NUL byte through.
bool Parse(const std::string& text, Design::DrawingOutline& outline, std::string& error) {
  return Design::ParseDxfText(text.data(), text.size(), "bar.dxf", outline, error);
}

// DXF text from alternating group codes and values, one per line.
std::string Dxf(std::initializer_list<const char*> lines) {
  // Codes and values are not paired up here, so a list may stop after a code. The header builder
  // needs that to append its unit value, and the refusal of a code without a value does too.
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

// An ENTITIES section around the given groups, after a header with $INSUNITS.
std::string Entities(const std::string& insunits, const std::string& groups) {
  return Dxf({"0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70"}) + insunits + "\n" +
         Dxf({"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"}) + groups + Dxf({"0", "ENDSEC", "0", "EOF"});
}

std::string Lwpolyline(int flags, const std::vector<Com::CVector2D>& points, const std::string& extra = "") {
  std::string text = Dxf({"0", "LWPOLYLINE", "8", "0", "90"}) + std::to_string(points.size()) + "\n70\n" +
                     std::to_string(flags) + "\n" + extra;
  for (const Com::CVector2D& p : points) {
    char line[96];
    // 17 significant digits bring a double back exactly, so printing adds no error to the
    // comparison.
    std::snprintf(line, sizeof line, "10\n%.17g\n20\n%.17g\n", p.x, p.y);
    text += line;
  }
  return text;
}

// Takes 12 lines, so successive LINEs after the header start at 15, 27, 39 and 51.
std::string Line(double x1, double y1, double x2, double y2) {
  char text[160];
  std::snprintf(text, sizeof text, "0\nLINE\n8\n0\n10\n%.17g\n20\n%.17g\n11\n%.17g\n21\n%.17g\n", x1, y1, x2, y2);
  return text;
}

// Unequal sides along x and y make swapped axes, a mirrored x or a missed unit factor show up in
// the points.
const std::vector<Com::CVector2D> kTriangle = {{0, 0}, {4, 0}, {4, 3}};

TEST(DxfDrawing, WrittenOutlinesReadBackToTheirPoints) {
  // The process id keeps test processes running at the same time from overwriting each other's
  // file.
  const std::string file = testing::TempDir() + "dxf_drawing_" + std::to_string(getpid()) + ".dxf";
  for (const SampleDesign& sample : SampleDesigns()) {
    SCOPED_TRACE(sample.name);
    const Design::BarDesign& design = sample.design;
    std::string error;
    ASSERT_TRUE(Design::WriteDxfFile(file, design.outline, design.units.length_unit, error)) << error;
    Design::DrawingOutline read;
    ASSERT_TRUE(Design::ReadDxfFile(file, read, error)) << error;
    EXPECT_EQ(read.unit, design.units.length_unit);
    // Must stop the test on a mismatch, because the loop indexes both lists by the design's count.
    ASSERT_EQ(read.points.size(), design.outline.size());
    for (std::size_t i = 0; i < design.outline.size(); ++i) {
      EXPECT_NEAR(read.points[i].position.x, design.outline[i].x, 1e-9) << i;
      EXPECT_NEAR(read.points[i].position.y, design.outline[i].y, 1e-9) << i;
    }
  }
  std::string error;
  // With no line to point at, a write refusal starts with the path alone.
  EXPECT_FALSE(Design::WriteDxfFile(file, {{0, 0}, {1, INFINITY}, {1, 1}}, Tuning::LengthUnit::kMillimetre, error));
  EXPECT_EQ(error, file + ": an outline point is not finite");
  unlink(file.c_str());
}

TEST(DxfDrawing, ReadsPolylinesLineLoopsAndUnits) {
  const std::string polyline_r12 =
      Dxf({"0",      "POLYLINE", "8", "0",      "66", "1",  "70", "1", "10",     "0", "20", "0",     "0",
           "VERTEX", "8",        "0", "10",     "0",  "20", "0",  "0", "VERTEX", "8", "0",  "10",    "4",
           "20",     "0",        "0", "VERTEX", "8",  "0",  "10", "4", "20",     "3", "0",  "SEQEND"});
  // The same triangle's sides, out of order and one reversed, ends off by 1e-12.
  const std::string lines = Line(4, 3, 0, 1e-12) + Line(0, 0, 4, 0) + Line(4, 3, 4, 0);
  // Millimetres, metres and unitless drawings keep their numbers; inches and centimetres come back
  // in millimetres, so 4 and 3 inches become 101.6 and 76.2. A LINE loop starts at the first
  // LINE's first end, here (4, 3), and runs on through (0, 0) to (4, 0). An extrusion of 0 0 -1
  // negates x. The CIRCLE with group 67 set to 1 is in paper space, so it is skipped instead of
  // refused as a curve.
  const struct {
    const char* what;
    std::string text;
    Tuning::LengthUnit unit;
    std::vector<Com::CVector2D> points;
  } kCases[] = {
      {"closed LWPOLYLINE in mm", Entities("4", Lwpolyline(1, kTriangle)), Tuning::LengthUnit::kMillimetre, kTriangle},
      {"R12 POLYLINE with VERTEX entities, in m", Entities("6", polyline_r12), Tuning::LengthUnit::kMetre, kTriangle},
      {"a loop of LINEs, inches",
       Entities("1", lines),
       Tuning::LengthUnit::kMillimetre,
       {{101.6, 76.2}, {0, 0}, {101.6, 0}}},
      {"open LWPOLYLINE ending on its start, unitless", Entities("0", Lwpolyline(0, {{0, 0}, {4, 0}, {4, 3}, {0, 0}})),
       Tuning::LengthUnit::kModel, kTriangle},
      {"seen from below (extrusion 0 0 -1), in cm",
       Entities("5", Lwpolyline(1, kTriangle, "210\n0\n220\n0\n230\n-1\n")),
       Tuning::LengthUnit::kMillimetre,
       {{0, 0}, {-40, 0}, {-40, 30}}},
      {"texts, points and paper space passed over, no header",
       Dxf({"0",  "SECTION", "2", "ENTITIES", "0",  "TEXT", "1",  "C5", "0",  "POINT", "10", "1",
            "20", "1",       "0", "CIRCLE",   "67", "1",    "10", "1",  "20", "1",     "40", "1"}) +
           Lwpolyline(1, kTriangle) + Dxf({"0", "ENDSEC", "0", "EOF"}),
       Tuning::LengthUnit::kModel, kTriangle},
      {"CRLF line ends, blank-padded codes, a comment",
       "999\r\nmade by hand\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLWPOLYLINE\r\n 70\r\n     1\r\n 10\r\n0\r\n "
       "20\r\n0\r\n 10\r\n4\r\n 20\r\n0\r\n 10\r\n4\r\n 20\r\n3\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n",
       Tuning::LengthUnit::kModel, kTriangle},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The end that is 1e-12 inch off is 2.54e-11 mm off after conversion, well inside the 1e-9
    // allowed.
    DrawingExpect::ReadsAs(Parse, c.text, c.unit, c.points, 1e-9, 0);
  }
}

TEST(DxfDrawing, RefusesAnythingButOneClosedStraightOutline) {
  // Line numbers: the header and the section start take lines 1-14.
  const struct {
    std::string text;
    std::string error;
  } kCases[] = {
      {Entities("4", Dxf({"0", "ARC", "10", "0", "20", "0", "40", "1", "50", "0", "51", "90"})),
       "bar.dxf:15: found a curve (ARC); expected straight segments only"},
      {Entities("4", Dxf({"0", "CIRCLE", "10", "0", "20", "0", "40", "1"})),
       "bar.dxf:15: found a curve (CIRCLE); expected straight segments only"},
      {Entities("4", Lwpolyline(1, kTriangle) + Dxf({"42", "0.5"})),
       "bar.dxf:31: found a curve (an arc segment in LWPOLYLINE); expected straight segments only"},
      {Entities("4", Dxf({"0", "INSERT", "2", "BAR", "10", "0", "20", "0"})),
       "bar.dxf:15: found a block reference (INSERT); expected the outline drawn directly"},
      {Entities("4", Lwpolyline(0, kTriangle)), "bar.dxf:15: found an open LWPOLYLINE; expected one closed outline"},
      {Entities("4", Lwpolyline(1, kTriangle) + Lwpolyline(1, {{10, 0}, {14, 0}, {14, 3}})),
       "bar.dxf:35: found 2 outlines (LWPOLYLINE at line 15, LWPOLYLINE at line 35); expected one"},
      {Entities("4", Line(0, 0, 4, 0) + Line(4, 0, 4, 3)), "bar.dxf:27: LINEs do not close: the chain ends at (4, 3)"},
      {Entities("4", Line(0, 0, 4, 0) + Line(4, 0, 4, 3) + Line(4, 3, 0, 0) + Line(4, 0, 8, 0)),
       "bar.dxf:27: LINEs branch at (4, 0); expected one loop"},
      {Entities("4", Dxf({"0", "POLYLINE", "70", "9", "0", "SEQEND"})),
       "bar.dxf:15: found a 3D or mesh POLYLINE; expected a flat outline"},
      {Entities("4", Dxf({"0", "SOLID", "10", "0", "20", "0"})),
       "bar.dxf:15: found a SOLID entity; expected one closed outline of lines or polylines"},
      {Entities("4", Lwpolyline(1, kTriangle, "210\n1\n220\n0\n230\n0\n")),
       "bar.dxf:15: found a LWPOLYLINE outside the drawing plane (tilted extrusion)"},
      {Entities("4", Dxf({"0", "LWPOLYLINE", "70", "1", "10", "zero", "20", "0"})),
       "bar.dxf:19: group 10 of LWPOLYLINE: \"zero\" is not a number"},
      {Entities("4", Dxf({"0", "LWPOLYLINE", "7x", "1"})), "bar.dxf:17: a group code must be a whole number"},
      {Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "70"}), "bar.dxf:7: group 70 has no value"},
      {Entities("3", Lwpolyline(1, kTriangle)),
       "bar.dxf:7: $INSUNITS 3 is not a unit this program reads (0, 1, 2, 4, 5, 6)"},
      {Entities("4", Dxf({"0", "TEXT", "1", "C5"})),
       "bar.dxf:1: found no closed outline (no closed LWPOLYLINE, POLYLINE or loop of LINEs)"},
      {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "bar.dxf:1: found a binary DXF; expected an ASCII DXF"},
      // A vertex count no file holds: read as it comes, nothing allocated for it.
      {Entities("4", Dxf({"0", "LWPOLYLINE", "90", "2000000000", "70", "1", "10", "0", "20", "0"})),
       "bar.dxf:1: found no closed outline (no closed LWPOLYLINE, POLYLINE or loop of LINEs)"},
  };
  for (const auto& c : kCases) {
    // These rows have no label, so the DXF text itself identifies a failing one.
    SCOPED_TRACE(c.text);
    DrawingExpect::RefusesKeeping(Parse, c.text, c.error);
  }
}

}  // namespace
