/*
 * Checks the design file format in both directions: a design written as JSON text and parsed again
 * must be equal, and text that breaks a rule must be refused with an exact message while the
 * caller's design stays as it was. Most tests work on text in memory through Parse and DesignText;
 * the last one saves real files in its own folder and looks at the backup, the permissions and
 * what failed saves leave behind.
 */
#include "design/DesignFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

#include "SampleDesigns.h"
#include "design/FileText.h"

namespace {

using Json = nlohmann::ordered_json;

// The fixed source name is what each expected message for parsed text starts with.
bool Parse(const std::string& text, Design::BarDesign& design, std::string& error) {
  return Design::ParseDesignText(text.data(), text.size(), "bar.tarnwick.json", design, error);
}

// Numbers are compared with ==, not within a tolerance, since a file must give back the same
// doubles. The sizes are asserted first so that the loop cannot index past the end of b. The
// members is_profile, width and targets are not compared here; the profile test checks them
// itself.
void ExpectSameDesign(const Design::BarDesign& a, const Design::BarDesign& b) {
  ASSERT_EQ(a.outline.size(), b.outline.size());
  for (std::size_t i = 0; i < a.outline.size(); ++i) {
    EXPECT_EQ(a.outline[i].x, b.outline[i].x) << i;
    EXPECT_EQ(a.outline[i].y, b.outline[i].y) << i;
  }
  EXPECT_EQ(a.thickness, b.thickness);
  EXPECT_EQ(a.units.length_unit, b.units.length_unit);
  EXPECT_EQ(a.units.material.young, b.units.material.young);
  EXPECT_EQ(a.units.material.poisson, b.units.material.poisson);
  EXPECT_EQ(a.units.material.density, b.units.material.density);
  EXPECT_EQ(a.material_preset, b.material_preset);
  EXPECT_EQ(a.units.material.orthotropic, b.units.material.orthotropic);
  const Tuning::OrthotropicConstants& wa = a.units.material.wood;
  const Tuning::OrthotropicConstants& wb = b.units.material.wood;
  // All nine constants share one check, so a failure says that the woods differ but not in which
  // constant.
  EXPECT_TRUE(wa.e_l == wb.e_l && wa.e_r == wb.e_r && wa.e_t == wb.e_t && wa.g_lr == wb.g_lr && wa.g_lt == wb.g_lt &&
              wa.g_rt == wb.g_rt && wa.nu_lr == wb.nu_lr && wa.nu_lt == wb.nu_lt && wa.nu_rt == wb.nu_rt);
  EXPECT_EQ(a.units.material.sawing, b.units.material.sawing);
  EXPECT_EQ(a.units.material.calibrated_from, b.units.material.calibrated_from);
  EXPECT_EQ(a.order, b.order);
  EXPECT_EQ(a.a4, b.a4);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.target, b.target);
}

// A fresh, empty folder for file tests.
std::string FreshFolder(const std::string& name) {
  // The process id keeps runs apart, and the folder is removed first in case an earlier process
  // with the same id left one behind.
  const std::string folder = testing::TempDir() + "design_file_" + name + "_" + std::to_string(getpid());
  std::system(("rm -rf '" + folder + "'").c_str());
  mkdir(folder.c_str(), 0755);
  return folder;
}

// Returns a set, so the order in which the system lists the entries does not matter. Names that
// start with a dot, "." and ".." among them, are left out, and a folder that cannot be opened
// gives an empty set.
std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = dir ? readdir(dir) : nullptr)
    if (entry->d_name[0] != '.') names.insert(entry->d_name);
  if (dir) closedir(dir);
  return names;
}

// A failed read is recorded as a test failure here, so callers compare the returned text without
// checking for errors themselves.
std::string FileText(const std::string& file_name) {
  std::string text, error;
  EXPECT_TRUE(Design::ReadFileText(file_name, 1 << 20, text, error)) << error;
  return text;
}

TEST(DesignFile, EveryFieldReadsBackExactly) {
  std::vector<Design::BarDesign> designs;
  for (const SampleDesign& sample : SampleDesigns()) designs.push_back(sample.design);
  // Numbers with no short decimal form and the extremes of the double range.
  Design::BarDesign extremes = designs[0];
  // 1/3 needs up to 17 significant digits to come back as the same double, so shorter output would
  // fail here. The others are limits of the type: 4.9e-324 is the smallest positive double,
  // 1.7976931348623157e308 the largest, and 2.2250738585072014e-308 the smallest normal one.
  extremes.outline = {{0.1, 1.0 / 3.0}, {-1e-300, 4.9e-324}, {1.7976931348623157e308, -2.2250738585072014e-308}};
  extremes.order = 2;
  extremes.a4 = 442.5;
  extremes.target = "F#5";
  // The quote, backslash, newline and tab must be escaped in JSON, and the last two bytes are one
  // accented letter in UTF-8.
  extremes.name = "quote \" backslash \\ newline \n tab \t unicode \xc3\xa9";
  // The preset name was copied from the aluminium bar; with it cleared, the material is described
  // by its numbers alone.
  extremes.material_preset.clear();
  extremes.units.material = {68.9e9 / 3.0, 1.0 / 3.0, 2700.1};
  designs.push_back(extremes);
  // Woods: a preset with its sawing, and fitted constants with their source.
  Design::BarDesign preset_wood = designs[0];
  preset_wood.material_preset = "rosewood:flat";
  std::string error;
  // The constants are filled from the same preset name that the design carries, because the
  // comparison looks at both the name and the constants.
  ASSERT_TRUE(Tuning::ParseMaterial("rosewood:flat", preset_wood.units.material, error));
  designs.push_back(preset_wood);
  Design::BarDesign fitted_wood = designs[0];
  fitted_wood.material_preset.clear();
  // 18.3e9 / 3 and 1000 / 3 again test the digits, this time in the nested wood constants and in a
  // density that has no finite decimal form.
  ASSERT_TRUE(Tuning::MakeOrthotropicMaterial({18.3e9 / 3.0, 1.8e9, 0.9e9, 1.26e9, 1.08e9, 0.36e9, 0.37, 0.45, 0.6},
                                              1000.0 / 3.0, Tuning::Sawing::kFlat, fitted_wood.units.material, error));
  fitted_wood.units.material.calibrated_from = "blank 1.json";
  designs.push_back(fitted_wood);
  for (const Design::BarDesign& design : designs) {
    std::string text, error;
    ASSERT_TRUE(Design::DesignText(design, "bar.tarnwick.json", text, error)) << error;
    Design::BarDesign read;
    // The written text is printed on a failure, since the error alone would not show what was
    // wrong in it.
    ASSERT_TRUE(Parse(text, read, error)) << error << "\n" << text;
    ExpectSameDesign(design, read);
  }
}

TEST(DesignFile, MissingFieldsTakeTheProgramDefaults) {
  Design::BarDesign design;
  std::string error;
  ASSERT_TRUE(Parse(R"({"format": 1, "outline": [[0, 0], [30, 0], [30, 200]]})", design, error)) << error;
  // The thickness is compared with a freshly made design and so follows a change of that default.
  // The order 1 and the pitch 440 are spelled out, so changing those defaults fails here.
  const Design::BarDesign defaults;
  EXPECT_EQ(design.thickness, defaults.thickness);
  EXPECT_EQ(design.units.length_unit, Tuning::LengthUnit::kModel);
  EXPECT_EQ(design.units.material.young, Tuning::kModelYoung);
  EXPECT_EQ(design.order, 1);
  EXPECT_EQ(design.a4, 440.0);
  EXPECT_TRUE(design.name.empty() && design.target.empty() && design.material_preset.empty());
  EXPECT_EQ(design.outline[2].y, 200.0);
}

// A file of a later version: its members (wherever they stand) survive a save by
// this one, in their order, while the known members take the new values.
TEST(DesignFile, UnknownMembersSurviveASave) {
  // The unknown members stand before, between and after known ones, and one is an object with a
  // nested list and a null, so they must be kept whole and not just as simple values.
  const std::string later = R"({"format": 1, "profile": {"mode": "undercut", "depths": [1.5, 2, null]},
    "name": "old name", "outline": [[0, 0], [30, 0], [30, 200]], "zz_note": "keep me",
    "thickness": 4, "a4": 440})";
  Design::BarDesign design;
  std::string error;
  // DesignText is given only the design, so parsing has to store the unknown members in it. The
  // same object must therefore be edited and saved; a fresh design with equal fields would lose
  // them.
  ASSERT_TRUE(Parse(later, design, error)) << error;
  design.thickness = 19.5;
  // An emptied name must remove the member from the file, not leave the old name or write an empty
  // one.
  design.name.clear();
  design.target = "C5";
  design.outline.emplace_back(0.0, 200.0);
  std::string text;
  ASSERT_TRUE(Design::DesignText(design, "bar.tarnwick.json", text, error)) << error;
  // Json is the ordered kind from the library, which keeps members as they stand in the text. The
  // default kind sorts its keys and could not show their order.
  const Json written = Json::parse(text);
  const Json original = Json::parse(later);
  EXPECT_EQ(written["profile"], original["profile"]);
  EXPECT_EQ(written["zz_note"], "keep me");
  EXPECT_FALSE(written.contains("name"));
  EXPECT_EQ(written["target"], "C5");
  EXPECT_EQ(written["thickness"], 19.5);
  EXPECT_EQ(written["outline"].size(), 4u);
  std::vector<std::string> keys;
  for (const auto& member : written.items()) keys.push_back(member.key());
  // "name" is missing because it was removed. Only the keys listed here are picked out of the
  // result, so a new member such as "target" may stand anywhere.
  const std::vector<std::string> kept_order = {"format", "profile", "outline", "zz_note", "thickness", "a4"};
  std::vector<std::string> kept;
  for (const std::string& key : keys)
    if (std::find(kept_order.begin(), kept_order.end(), key) != kept_order.end()) kept.push_back(key);
  EXPECT_EQ(kept, kept_order);
}

TEST(DesignFile, BadFilesNameTheMember) {
  // A valid outline for the cases about other members, so that the member under test is the only
  // thing wrong.
  const std::string points = R"("outline": [[0, 0], [30, 0], [30, 200]])";
  const struct {
    std::string text;
    std::string error;
  } kCases[] = {
      {"{\"format\": 1,\n \"outline\": [[0, 0] [1, 2]]}", "bar.tarnwick.json:2:21: not valid JSON"},
      {"", "bar.tarnwick.json:1:1: not valid JSON"},
      {"[1, 2]", "bar.tarnwick.json: a design is one JSON object {\"format\": 1, \"outline\": ...}"},
      {"{" + points + "}", "bar.tarnwick.json: \"format\" is missing (this program writes 1)"},
      {"{\"format\": \"1\", " + points + "}",
       "bar.tarnwick.json: \"format\" must be a whole number, 1 for this program"},
      {"{\"format\": 2, " + points + "}", "bar.tarnwick.json: \"format\" 2 is newer than this program reads (1)"},
      {"{\"format\": 1}", "bar.tarnwick.json: \"outline\" is missing"},
      {"{\"format\": 1, \"outline\": {}}", "bar.tarnwick.json: \"outline\" must be a list of points [x, y]"},
      {"{\"format\": 1, \"outline\": [[0, 0], [1, 0]]}",
       "bar.tarnwick.json: \"outline\" has 2 points, at least 3 are needed"},
      {"{\"format\": 1, \"outline\": [[0, 0], [1, 0], [1]]}",
       "bar.tarnwick.json: \"outline\" point 3 must be [x, y], two finite numbers"},
      {"{\"format\": 1, \"outline\": [[0, 0], [\"1\", 0], [1, 1]]}",
       "bar.tarnwick.json: \"outline\" point 2 must be [x, y], two finite numbers"},
      // The library refuses a number beyond the doubles while parsing.
      {"{\"format\": 1, \"outline\": [[0, 0], [1e999, 0], [1, 1]]}", "bar.tarnwick.json:1:40: not valid JSON"},
      {"{\"format\": 1, \"thickness\": 0, " + points + "}",
       "bar.tarnwick.json: \"thickness\" must be a positive number"},
      {"{\"format\": 1, \"thickness\": \"4\", " + points + "}",
       "bar.tarnwick.json: \"thickness\" must be a positive number"},
      {"{\"format\": 1, \"unit\": \"cm\", " + points + "}",
       "bar.tarnwick.json: \"unit\" must be \"mm\", \"m\" or \"none\""},
      {"{\"format\": 1, \"unit\": \"mm\", " + points + "}",
       "bar.tarnwick.json: \"material\" is missing (needed with \"unit\" \"mm\")"},
      {"{\"format\": 1, \"material\": \"steel\", " + points + "}",
       "bar.tarnwick.json: \"material\" needs a \"unit\" of \"mm\" or \"m\""},
      {"{\"format\": 1, \"unit\": \"m\", \"material\": \"brass\", " + points + "}",
       "bar.tarnwick.json: \"material\" \"brass\" is not a preset (aluminium, steel, hardwood, rosewood, padauk, "
       "maple; a wood may have :quarter or :flat)"},
      {"{\"format\": 1, \"unit\": \"m\", \"material\": {\"E\": 2e11, \"nu\": 0.3}, " + points + "}",
       "bar.tarnwick.json: \"material\" must be a preset name or {\"E\": Pa, \"nu\": ratio, \"rho\": kg/m^3}"},
      {"{\"format\": 1, \"unit\": \"m\", \"material\": {\"E\": 2e11, \"nu\": 0.5, \"rho\": 7850}, " + points + "}",
       "bar.tarnwick.json: \"material\": Poisson's ratio NU must lie between -1 and 0.5 (both excluded)"},
      {"{\"format\": 1, \"unit\": \"m\", \"material\": {\"E\": -2e11, \"nu\": 0.3, \"rho\": 7850}, " + points + "}",
       "bar.tarnwick.json: \"material\": Young's modulus E must be positive"},
      {"{\"format\": 1, \"unit\": \"m\", \"material\": {\"orthotropic\": {\"E_L\": 18e9, \"E_R\": 1.8e9, \"E_T\": "
       "0.9e9, \"G_LR\": 1e9, \"G_LT\": 1e9, \"G_RT\": 3e8, \"nu_LR\": 0.37, \"nu_LT\": 0.45, \"nu_RT\": 1.5}, "
       "\"rho\": 1000}, " +
           points + "}",
       "bar.tarnwick.json: \"material\": orthotropic material is not positive definite: nu_RT^2 must be below "
       "E_R/E_T"},
      {"{\"format\": 1, \"unit\": \"m\", \"material\": {\"orthotropic\": {\"E_L\": 18e9}, \"rho\": 1000}, " + points +
           "}",
       "bar.tarnwick.json: \"material\": \"orthotropic\" needs \"E_R\", a finite number"},
      {"{\"format\": 1, \"order\": 3, " + points + "}",
       "bar.tarnwick.json: \"order\" must be 1 (linear tetrahedra) or 2 (10-node tetrahedra)"},
      {"{\"format\": 1, \"order\": 1.0, " + points + "}",
       "bar.tarnwick.json: \"order\" must be 1 (linear tetrahedra) or 2 (10-node tetrahedra)"},
      {"{\"format\": 1, \"a4\": -440, " + points + "}", "bar.tarnwick.json: \"a4\" must be a positive number (hertz)"},
      {"{\"format\": 1, \"name\": 5, " + points + "}", "bar.tarnwick.json: \"name\" must be a string"},
      {"{\"format\": 1, \"target\": \"H4\", " + points + "}",
       "bar.tarnwick.json: \"target\" must be a note name such as \"F#5\""},
      {"{\"format\": 1, \"mode\": \"side\", " + points + "}",
       "bar.tarnwick.json: \"mode\" must be \"plan\" or \"profile\""},
      {"{\"format\": 1, \"width\": 0, " + points + "}", "bar.tarnwick.json: \"width\" must be a positive number"},
      {"{\"format\": 1, \"targets\": \"marimba\", " + points + "}",
       "bar.tarnwick.json: \"targets\": target ratios are the fundamental's 1 and one or two overtones, such as "
       "[1, 4, 10]"},
      {"{\"format\": 1, \"targets\": [2, 8], " + points + "}",
       "bar.tarnwick.json: \"targets\": the first target ratio is the fundamental's own, 1"},
      {"{\"format\": 1, \"targets\": [1, 4, 3], " + points + "}",
       "bar.tarnwick.json: \"targets\": each target ratio must be a finite number larger than the one before"},
      {"{\"format\": 1, \"later\": " + std::string(100, '[') + std::string(100, ']') + ", " + points + "}",
       "bar.tarnwick.json: nested more than 64 deep"},
  };
  Design::BarDesign kept;
  // The outline and name differ from those of a new design, so a parser that reset its output
  // before failing would be caught.
  kept.outline = {{1, 2}, {3, 4}, {5, 7}};
  kept.name = "kept";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Each case starts from its own copy, so one that changed the design could not affect the
    // next.
    Design::BarDesign design = kept;
    std::string error;
    EXPECT_FALSE(Parse(c.text, design, error));
    EXPECT_EQ(error, c.error);
    ExpectSameDesign(design, kept);
  }
}

// A profile's members read back; a plan design gets none of them written,
// so files of earlier versions stay as they were.
TEST(DesignFile, ProfileMembersReadBackAndPlanDesignsGetNone) {
  Design::BarDesign design;
  std::string error;
  // The width and two of the ratios are fractions, so a reader that cut them to whole numbers
  // would fail.
  ASSERT_TRUE(Parse(R"({"format": 1, "mode": "profile", "width": 42.5, "targets": [1, 3.9, 9.8],
      "outline": [[-200, 0], [200, 0], [200, 20], [-200, 20]]})",
                    design, error))
      << error;
  EXPECT_TRUE(design.is_profile);
  EXPECT_EQ(design.width, 42.5);
  EXPECT_EQ(design.targets, (std::vector<double>{1, 3.9, 9.8}));
  std::string text;
  ASSERT_TRUE(Design::DesignText(design, "bar.tarnwick.json", text, error)) << error;
  Design::BarDesign read;
  ASSERT_TRUE(Parse(text, read, error)) << error;
  EXPECT_TRUE(read.is_profile);
  EXPECT_EQ(read.width, 42.5);
  EXPECT_EQ(read.targets, design.targets);
  // Back to a plan design without targets: mode says so, the width stays, the targets go.
  read.is_profile = false;
  // The text that this design was read from had targets. Keeping members of a file must not bring
  // back a known one that has since been emptied, just as with the name above.
  read.targets.clear();
  ASSERT_TRUE(Design::DesignText(read, "bar.tarnwick.json", text, error)) << error;
  const Json back = Json::parse(text);
  EXPECT_EQ(back["mode"], "plan");
  EXPECT_EQ(back["width"], 42.5);
  EXPECT_FALSE(back.contains("targets"));
  // A plan design of an earlier version: nothing added.
  Design::BarDesign plan;
  ASSERT_TRUE(Parse(R"({"format": 1, "outline": [[0, 0], [30, 0], [30, 200]]})", plan, error)) << error;
  EXPECT_FALSE(plan.is_profile);
  ASSERT_TRUE(Design::DesignText(plan, "bar.tarnwick.json", text, error)) << error;
  // The three members are tested on the parsed object, since a search of the raw text could also
  // match a word inside a value.
  const Json written = Json::parse(text);
  EXPECT_FALSE(written.contains("mode") || written.contains("width") || written.contains("targets")) << text;
}

// A save keeps the previous version as .bak, leaves no temporary behind, and a
// save that cannot be done leaves the file as it was.
TEST(DesignFile, SavesAreAtomicAndKeepTheLastVersion) {
  const std::string folder = FreshFolder("save");
  const std::string file = folder + "/bar.tarnwick.json";
  Design::BarDesign design = SampleDesigns()[0].design;
  std::string error;
  ASSERT_TRUE(Design::WriteDesignFile(file, design, error)) << error;
  // Kept to compare with the backup, which must hold this version byte for byte after the next
  // save.
  const std::string first = FileText(file);
  // The first save had no earlier version to keep, so there is no .bak yet.
  EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"bar.tarnwick.json"}));
  // Permissions that a newly created file would not usually get, so finding them after the next
  // save shows that they were carried over.
  chmod(file.c_str(), 0640);

  design.thickness = 18.0;
  ASSERT_TRUE(Design::WriteDesignFile(file, design, error)) << error;
  EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"bar.tarnwick.json", "bar.tarnwick.json.bak"}));
  EXPECT_EQ(FileText(file + ".bak"), first);
  struct stat status;
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  // The mask keeps the permission bits, as st_mode also holds the file type.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  Design::BarDesign read;
  ASSERT_TRUE(Design::ReadDesignFile(file, read, error)) << error;
  EXPECT_EQ(read.thickness, 18.0);

  // From here on each save must fail, and the file has to stay equal to this text.
  const std::string second = FileText(file);
  Design::BarDesign broken = design;
  // Two failures of different kinds follow: a design that cannot be written as text, as it has
  // fewer than 3 points, and a folder that does not exist.
  broken.outline.resize(2);
  EXPECT_FALSE(Design::WriteDesignFile(file, broken, error));
  EXPECT_EQ(error, file + ": \"outline\" has 2 points, at least 3 are needed");
  EXPECT_FALSE(Design::WriteDesignFile(folder + "/missing/bar.tarnwick.json", design, error));
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_EQ(FileText(file), second);
  // The backup must still be the first version. A save that moved the current file to .bak before
  // finding out that it could not finish would have put the second one there.
  EXPECT_EQ(FileText(file + ".bak"), first);
  EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"bar.tarnwick.json", "bar.tarnwick.json.bak"}));

  EXPECT_FALSE(Design::ReadDesignFile(folder + "/none.tarnwick.json", read, error));
  EXPECT_EQ(error, folder + "/none.tarnwick.json: cannot open: No such file or directory");
}

}  // namespace
