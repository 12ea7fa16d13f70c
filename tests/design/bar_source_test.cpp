/*
 * Writes one bar as a design file, an SVG, a DXF and plain text, and checks that a single reader
 * recognises each kind and returns the same corners. The files differ only in what they can say
 * beyond the outline, such as the unit and the material preset. It also checks that a failed read
 * changes nothing and how a drawing's name is made from a design's.
 */
#include "design/BarSource.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "SampleDesigns.h"
#include "design/DxfDrawing.h"
#include "design/FileText.h"
#include "design/SvgDrawing.h"

namespace {

// One bar saved four ways reads back as the same outline, each with what its
// file can say about units.
TEST(BarSource, EveryKindOfFileGivesTheSameOutline) {
  const Design::BarDesign bar = SampleDesigns()[0].design;  // millimetres, aluminium
  // The process id keeps test runs at the same time from sharing files.
  const std::string stem = testing::TempDir() + "bar_source_" + std::to_string(getpid());
  std::string error, outline_text;
  // std::to_string writes six decimals, which is enough here because the bar's coordinates are
  // whole numbers.
  for (const Com::CVector2D& p : bar.outline) outline_text += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  ASSERT_TRUE(Design::WriteDesignFile(stem + ".tarnwick.json", bar, error)) << error;
  ASSERT_TRUE(Design::WriteSvgFile(stem + ".svg", bar.outline, bar.units.length_unit, "", error)) << error;
  // The extension is in capitals to check that it is still taken for a DXF.
  ASSERT_TRUE(Design::WriteDxfFile(stem + ".DXF", bar.outline, bar.units.length_unit, error)) << error;
  ASSERT_TRUE(Design::ReplaceFileText(stem + ".txt", outline_text, false, error)) << error;
  const struct {
    std::string file;
    Design::BarSourceKind kind;
    Tuning::LengthUnit unit;
    const char* preset;
  } kCases[] = {
      {stem + ".tarnwick.json", Design::BarSourceKind::kDesign, Tuning::LengthUnit::kMillimetre, "aluminium"},
      {stem + ".svg", Design::BarSourceKind::kSvg, Tuning::LengthUnit::kMillimetre, ""},
      {stem + ".DXF", Design::BarSourceKind::kDxf, Tuning::LengthUnit::kMillimetre, ""},
      {stem + ".txt", Design::BarSourceKind::kOutlineText, Tuning::LengthUnit::kModel, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Design::BarSourceKindOf(c.file), c.kind);
    Design::BarDesign design;
    std::vector<Tuning::OutlinePoint> points;
    ASSERT_TRUE(Design::ReadBarSource(c.file, design, points, error)) << error;
    EXPECT_EQ(design.units.length_unit, c.unit);
    EXPECT_EQ(design.material_preset, c.preset);
    ASSERT_EQ(design.outline.size(), bar.outline.size());
    ASSERT_EQ(points.size(), bar.outline.size());
    for (std::size_t i = 0; i < bar.outline.size(); ++i) {
      EXPECT_NEAR(design.outline[i].x, bar.outline[i].x, 1e-9);
      EXPECT_NEAR(design.outline[i].y, bar.outline[i].y, 1e-9);
      // The points with line numbers must hold the very same doubles as the design's outline, so
      // no tolerance is given.
      EXPECT_EQ(points[i].position.x, design.outline[i].x);
      EXPECT_GE(points[i].line, 1);
    }
    // The removal is also needed below, where reading the same .svg must fail because it is gone.
    unlink(c.file.c_str());
  }

  Design::BarDesign kept;
  kept.name = "kept";
  std::vector<Tuning::OutlinePoint> kept_points(2);
  EXPECT_FALSE(Design::ReadBarSource(stem + ".svg", kept, kept_points, error));
  EXPECT_EQ(error, stem + ".svg: cannot open: No such file or directory");
  EXPECT_EQ(kept.name, "kept");
  EXPECT_EQ(kept_points.size(), 2u);
}

TEST(BarSource, DrawingsGoBesideTheDesign) {
  EXPECT_EQ(Design::DrawingBeside("bars/c5.tarnwick.json", ".svg"), "bars/c5.svg");
  EXPECT_EQ(Design::DrawingBeside("c5.json", ".dxf"), "c5.dxf");
  // Never a drawing without a name.
  EXPECT_EQ(Design::DrawingBeside("bars/.tarnwick.json", ".svg"), "bars/.tarnwick.svg");
  // The dot belongs to the folder, so it must not be taken for the start of an extension, which
  // would cut the name to "bars".
  EXPECT_EQ(Design::DrawingBeside("bars.v2/c5", ".svg"), "bars.v2/c5.svg");
}

}  // namespace
