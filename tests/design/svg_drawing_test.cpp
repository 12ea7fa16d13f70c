/*
 * Checks the SVG side of outline exchange: what the writer produces must read back to the same
 * points, hand-written documents must give the expected outline, and unusable ones must be refused
 * with an exact message. Table rows wrap a body in a small document, send it through one parse
 * wrapper and leave the comparison to shared helpers. SVG's y axis points down and the outline's
 * points up, so expected y values have the opposite sign to those in the markup once transforms
 * are applied. A last test covers outlines the writer itself must refuse.
 */
#include "design/SvgDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "DrawingExpect.h"
#include "SampleDesigns.h"

namespace {

// Fixes the file name to bar.svg, the prefix of the expected messages, and gives the reader the
// signature the shared checks take.
bool Parse(const std::string& text, Design::DrawingOutline& outline, std::string& error) {
  return Design::ParseSvgText(text.data(), text.size(), "bar.svg", outline, error);
}

std::string Svg(const std::string& attributes, const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes + ">\n" + body +
         "\n</svg>\n";
}

// Every sample written and read back gives its own points, in millimetres when
// the design has a physical unit.
TEST(SvgDrawing, WrittenOutlinesReadBackToTheirPoints) {
  for (const SampleDesign& sample : SampleDesigns()) {
    SCOPED_TRACE(sample.name);
    const Design::BarDesign& design = sample.design;
    std::string text, error;
    ASSERT_TRUE(Design::SvgText(design.outline, design.units.length_unit, design.name, "bar.svg", text, error))
        << error;
    Design::DrawingOutline read;
    ASSERT_TRUE(Parse(text, read, error)) << error << "\n" << text;
    const bool physical = Tuning::IsPhysical(design.units);
    // Unlike the DXF round trip, the design's own unit is not kept: a physical design comes back
    // in millimetres, and one without a physical unit keeps its plain numbers.
    EXPECT_EQ(read.unit, physical ? Tuning::LengthUnit::kMillimetre : Tuning::LengthUnit::kModel);
    // Millimetres in one design unit. For a design in metres this is 1000, so a corner at 0.2 is
    // read as 200 and divided back to 0.2; the tolerance below thus applies in the design's unit.
    const double millimetres = physical ? Tuning::MetresPerUnit(design.units.length_unit) * 1000.0 : 1.0;
    // Stops here on a mismatch, since the loop would otherwise index past the shorter list.
    ASSERT_EQ(read.points.size(), design.outline.size());
    for (std::size_t i = 0; i < design.outline.size(); ++i) {
      EXPECT_NEAR(read.points[i].position.x / millimetres, design.outline[i].x, 1e-9) << i;
      EXPECT_NEAR(read.points[i].position.y / millimetres, design.outline[i].y, 1e-9) << i;
    }
  }
}

// Documents as drawing programs write them: units, viewBox scaling, transforms
// on groups and shapes, relative path commands. Points in millimetres, y up.
TEST(SvgDrawing, ReadsUnitsTransformsAndEveryStraightShape) {
  // A width of 2in over 20 viewBox units gives 2.54 mm per unit and a height of 1in gives 1.27.
  // With the aspect preserved the smaller holds for both axes, so x = 30 becomes 38.1; with none,
  // each axis keeps its own and (20, 20) becomes (50.8, -25.4). Plain numbers count 96 to the
  // inch. Without width and height the viewBox does not scale, and the unit is kModel.
  const struct {
    const char* what;
    std::string text;
    Tuning::LengthUnit unit;
    // Transforms apply innermost first, and within a list from right to left. In the nested group
    // case the rect corner (0, 0) is shifted to (1, 0), rotated to (0, 1), scaled to (0, 2) and
    // translated to (10, 22), and the y flip makes it (10, -22). Order and starting corner are
    // part of the expectation.
    std::vector<Com::CVector2D> points;
  } kCases[] = {
      {"polygon in cm through a viewBox",
       Svg("width=\"3cm\" height=\"20cm\" viewBox=\"0 0 30 200\"", "<polygon points=\"0,0 30,0 30,200 0,200\"/>"),
       Tuning::LengthUnit::kMillimetre,
       {{0, 0}, {30, 0}, {30, -200}, {0, -200}}},
      {"inches, viewBox with offset (not subtracted), preserved aspect",
       Svg("width=\"2in\" height=\"1in\" viewBox=\"10 10 20 20\"", "<polygon points=\"10,10 30,10 30,30\"/>"),
       Tuning::LengthUnit::kMillimetre,
       {{12.7, -12.7}, {38.1, -12.7}, {38.1, -38.1}}},
      {"preserveAspectRatio none stretches",
       Svg("width=\"2in\" height=\"1in\" viewBox=\"0 0 20 20\" preserveAspectRatio=\"none\"",
           "<polygon points=\"0,0 20,0 20,20\"/>"),
       Tuning::LengthUnit::kMillimetre,
       {{0, 0}, {50.8, 0}, {50.8, -25.4}}},
      {"plain numbers are pixels",
       Svg("width=\"96\" height=\"96\"", "<polygon points=\"0 0 96 0 96 96\"/>"),
       Tuning::LengthUnit::kMillimetre,
       {{0, 0}, {25.4, 0}, {25.4, -25.4}}},
      {"no size: the user coordinates",
       Svg("viewBox=\"0 0 10 10\"", "<polyline points=\"0,0 4,0 4,3 0,0\"/>"),
       Tuning::LengthUnit::kModel,
       {{0, 0}, {4, 0}, {4, -3}}},
      {"relative and absolute path commands",
       Svg("width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\"", "<path d=\"m10,10 h20 v5 l-10,5 L10 20 z\"/>"),
       Tuning::LengthUnit::kMillimetre,
       {{10, -10}, {30, -10}, {30, -15}, {20, -20}, {10, -20}}},
      {"implicit linetos after M, numbers run together",
       Svg("width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\"", "<path d=\"M0-0 10-0 10.5.5 1e1 1E1Z\"/>"),
       Tuning::LengthUnit::kMillimetre,
       {{0, 0}, {10, 0}, {10.5, -0.5}, {10, -10}}},
      {"group and shape transforms compose, defs, text and metadata passed over",
       Svg("width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\"",
           "<metadata><x/></metadata><defs><polygon points=\"0,0 1,0 1,1\"/></defs><text>C5</text>"
           "<g transform=\"translate(10 20)\"><g transform=\"scale(2) rotate(90)\">"
           "<rect x=\"0\" y=\"0\" width=\"5\" height=\"1\" transform=\"matrix(1 0 0 1 1 0)\"/></g></g>"),
       Tuning::LengthUnit::kMillimetre,
       {{10, -22}, {10, -32}, {8, -32}, {8, -22}}},
      {"rotate about a point, skewX",
       Svg("viewBox=\"0 0 10 10\"", "<polygon transform=\"rotate(180 5 5) skewX(45)\" points=\"0,0 1,0 1,1\"/>"),
       Tuning::LengthUnit::kModel,
       {{10, -10}, {9, -10}, {8, -9}}},
      {"duplicate corners and the closing corner dropped",
       Svg("viewBox=\"0 0 10 10\"", "<path d=\"M0 0 L4 0 L4 0 L4 3 L0 0 Z\"/>"),
       Tuning::LengthUnit::kModel,
       {{0, 0}, {4, 0}, {4, -3}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Much tighter than the 1e-9 of the round trip: these values leave room for rounding in the
    // arithmetic only.
    DrawingExpect::ReadsAs(Parse, c.text, c.unit, c.points, 1e-12, 1);
  }
}

TEST(SvgDrawing, RefusesAnythingButOneClosedStraightOutline) {
  // One viewBox unit is one millimetre here, so the size is valid and the refusal has to come from
  // the body.
  const std::string size = "width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\"";
  // A valid outline by itself, so rows that use it fail for what surrounds it: a second outline, a
  // nested svg, or a bad width or viewBox.
  const std::string triangle = "<polygon points=\"0,0 4,0 4,3\"/>";
  const struct {
    std::string text;
    std::string error;
  } kCases[] = {
      {Svg(size, "<path d=\"M0 0 C 1 1 2 2 3 0 Z\"/>"),
       "bar.svg:3: found a curve (path command 'C'); expected straight segments only (M, L, H, V, Z)"},
      {Svg(size, "<path d=\"M0 0 L 5 0 a 2 2 0 0 1 0 4 Z\"/>"),
       "bar.svg:3: found a curve (path command 'a'); expected straight segments only (M, L, H, V, Z)"},
      {Svg(size, "<circle cx=\"5\" cy=\"5\" r=\"2\"/>"),
       "bar.svg:3: found a curve (<circle>); expected straight segments only"},
      {Svg(size, "<rect width=\"5\" height=\"2\" rx=\"1\"/>"),
       "bar.svg:3: found a curve (<rect> with rounded corners)"},
      {Svg(size, "<path d=\"M0 0 L 5 0 L 5 5\"/>"),
       "bar.svg:3: found an open path (<path>); expected one closed outline"},
      {Svg(size, "<polyline points=\"0,0 4,0 4,3\"/>"),
       "bar.svg:3: found an open path (<polyline>); expected one closed outline"},
      {Svg(size, "<line x1=\"0\" y1=\"0\" x2=\"4\" y2=\"0\"/>"),
       "bar.svg:3: found an open path (<line>); expected one closed outline"},
      {Svg(size, triangle + "\n" + triangle),
       "bar.svg:4: found 2 outlines (<polygon> at line 3, <polygon> here); expected one"},
      {Svg(size, "<path d=\"M0 0 L4 0 L4 3 Z M5 5 L6 5 L6 6 Z\"/>"),
       "bar.svg:3: found 2 outlines (<path> at line 3, <path> here); expected one"},
      {Svg(size, "<text>only words</text>"), "bar.svg:2: found no closed outline"},
      {Svg(size, "<use href=\"#bar\"/>"), "bar.svg:3: found a <use> reference; expected the outline drawn directly"},
      {Svg(size, "<svg>" + triangle + "</svg>"), "bar.svg:3: found a nested <svg>; expected one drawing"},
      {Svg(size, "<polygon points=\"0,0 4,0 4\"/>"), "bar.svg:3: <polygon> points: expected pairs of numbers x,y"},
      {Svg(size, "<polygon points=\"0,0 4,0 inf,3\"/>"), "bar.svg:3: <polygon> points: expected a number"},
      {Svg(size, "<path d=\"M0 0 L4 0 X4 3 Z\"/>"), "bar.svg:3: <path> data: unexpected 'X'"},
      {Svg(size, "<path d=\"0 0 L4 0 L4 3 Z\"/>"), "bar.svg:3: <path> data: a number where a command is expected"},
      {Svg(size, "<polygon transform=\"scale(1,2,3)\" points=\"0,0 4,0 4,3\"/>"),
       "bar.svg:3: transform \"scale(1,2,3)\" cannot be read"},
      {Svg("width=\"3em\" height=\"1cm\"", triangle),
       "bar.svg:2: width \"3em\" is not a positive length (mm, cm, in, pt, pc, px)"},
      {Svg("viewBox=\"0 0 0 10\"", triangle), "bar.svg:2: viewBox \"0 0 0 10\" is not 4 numbers with positive size"},
      {"<?xml version=\"1.0\"?>\n<svg>\n<polygon points=\"0,0 1,0 1,1\">\n</svg>\n",
       "bar.svg:4: not valid XML (Start-end tags mismatch)"},
      {"<html/>", "bar.svg:1: not an SVG drawing (the root element is <html>)"},
      {"", "bar.svg:1: not valid XML (No document element found)"},
  };
  for (const auto& c : kCases) {
    // The document serves as the label, since these rows have none.
    SCOPED_TRACE(c.text);
    DrawingExpect::RefusesKeeping(Parse, c.text, c.error);
  }
}

TEST(SvgDrawing, RefusesToWriteWhatCannotBeDrawn) {
  // Shared by the three calls below, so the check at the end sees whatever they leave in the text.
  std::string text, error;
  EXPECT_FALSE(Design::SvgText({{0, 0}, {1, 1}}, Tuning::LengthUnit::kMillimetre, "", "bar.svg", text, error));
  EXPECT_EQ(error, "bar.svg: an outline needs at least 3 points, this one has 2");
  // Three points are enough in number, but all have y = 0, so the outline has no height.
  EXPECT_FALSE(Design::SvgText({{0, 0}, {1, 0}, {2, 0}}, Tuning::LengthUnit::kMillimetre, "", "bar.svg", text, error));
  EXPECT_EQ(error, "bar.svg: the outline has no width or no height to draw");
  EXPECT_FALSE(
      Design::SvgText({{0, 0}, {1, NAN}, {2, 1}}, Tuning::LengthUnit::kMillimetre, "", "bar.svg", text, error));
  EXPECT_EQ(error, "bar.svg: an outline point is not finite");
  // A refused write must not leave part of a drawing for the caller to save.
  EXPECT_TRUE(text.empty());
}

}  // namespace
