/*
 * Turns the arguments of tarnwick-solve into one SolveOptions and refuses combinations that do not
 * go together. ParseSolveOptions splits each argument into name and value, Apply checks and stores
 * the value, and the rules between options follow once the last argument is read.
 * SettleSolveOptions then derives the defaults that depend on the order, the thickness or a
 * profile; it can run again after a design file has changed fields, because it leaves the given
 * flags alone. CheckProfileOptions belongs after the bar's file has been applied. A failure is
 * reported as false with a message in error.
 */
#include "app/solve/SolveOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "analysis/solid/ProfilePartials.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "design/MaterialJson.h"
#include "tuning/NoteFrequency.h"
#include "tuning/NumberText.h"
#include "tuning/OutlineCheck.h"

namespace Solve {

namespace {

// Takes decimal digits only: a sign, a space or a point fails, and so does an empty text. The
// limit of nine digits keeps atoi in range, since 999999999 fits a 32-bit int and ten digits might
// not. On failure value is untouched, but the callers check their range after it is written, so a
// refused "--modes 9" has already stored 9.
bool ReadInteger(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = std::atoi(text.c_str());
  return true;
}

// Options that take a value.
const char* const kValueOptions[] = {"--order",     "--element-length",
                                     "--thickness", "--layer-length",
                                     "--modes",     "--a4",
                                     "--unit",      "--material",
                                     "--solver",    "--export-matrices",
                                     "--vtk",       "--max-seconds",
                                     "--target",    "--svg",
                                     "--dxf",       "--set",
                                     "-j",          "--jobs",
                                     "--mass",      "--width",
                                     "--preset",    "--calibrate"};

// ParseSolveOptions asks this before it looks for a value, so an option added to Apply must also
// be listed in kValueOptions or it is refused as unknown. Flags without a value are not in the
// list, which is why "--json=1" ends as an unknown option: only the bare "--json" is matched
// earlier.
bool TakesValue(const std::string& name) {
  for (const char* option : kValueOptions)
    if (name == option) return true;
  return false;
}

// Applies option `name` with `value`; false with error on a bad value.
bool Apply(const std::string& name, const std::string& value, SolveOptions& options, bool& unit_given,
           bool& material_given, bool& jobs_given, std::string& error) {
  // Shared by the options that hold a length, a pitch or a time. It captures name, value and error
  // by reference, so one message serves them all, as in "--width abc: expected a positive number".
  const auto positive = [&](double& target) {
    if (Tuning::ParsePositive(value, target)) return true;
    error = name + " " + value + ": expected a positive number";
    return false;
  };
  if (name == "--order") {
    if (value == "1" || value == "2") {
      // The text is exactly one character here, so subtracting '0' gives the number: '2' - '0' is
      // 2. order_given lets SettleSolveOptions tell an explicit --order 1, which it refuses with
      // --profile, from the default 1, which it replaces by 2.
      options.order = value[0] - '0';
      options.order_given = true;
      return true;
    }
    error = name + " " + value + ": expected 1 (linear tetrahedra) or 2 (10-node tetrahedra)";
    return false;
  }
  if (name == "--mass") {
    // The flag is set before the value is checked. A bad value makes ParseSolveOptions return at
    // once, so the flag is not acted on in that case.
    options.mass_given = true;
    if (value == "consistent" || value == "lumped") {
      options.mass = value == "lumped" ? MassKind::kLumped : MassKind::kConsistent;
      return true;
    }
    error = name + " " + value + ": expected consistent or lumped";
    return false;
  }
  if (name == "--element-length") {
    options.element_length_given = true;
    return positive(options.element_length);
  }
  if (name == "--thickness") {
    options.thickness_given = true;
    return positive(options.thickness);
  }
  if (name == "--layer-length") {
    options.layer_length_given = true;
    return positive(options.layer_length);
  }
  if (name == "--width") {
    options.width_given = true;
    return positive(options.width);
  }
  if (name == "--preset") {
    if (Tuning::ParsePartialPreset(value, options.preset)) {
      options.preset_given = true;
      return true;
    }
    error = name + " " + value + ": expected marimba, xylophone, vibraphone or custom";
    return false;
  }
  if (name == "--a4") {
    options.a4_given = true;
    return positive(options.a4);
  }
  if (name == "--target") {
    int semitones = 0;
    // semitones is dropped: the parse only proves that the text is a note. The text itself is
    // kept, so that the report can print it and parse it again with the final A4, which a later
    // --a4 may still change.
    if (Tuning::ParseNoteName(value, semitones)) {
      options.target = value;
      return true;
    }
    error = name + " " + value + ": expected a note name such as C5, F#5 or Bb4";
    return false;
  }
  if (name == "-j" || name == "--jobs") {
    // jobs_given is kept apart from options.jobs because the check against --set has to wait for
    // the whole command line: "-j 4" may come before --set. A value of 0 is refused here although
    // the field starts at 0, where it stands for one thread per core.
    jobs_given = true;
    if (ReadInteger(value, options.jobs) && options.jobs >= 1) return true;
    error = name + " " + value + ": expected a whole number of threads, at least 1";
    return false;
  }
  if (name == "--max-seconds") return positive(options.max_seconds);
  if (name == "--modes") {
    if (ReadInteger(value, options.modes) && options.modes >= 1 && options.modes <= kMaxModes) return true;
    // The upper limit in the message follows kMaxModes; the "1-6" of the help text is written out
    // and does not.
    error = name + " " + value + ": expected a whole number from 1 to " + std::to_string(kMaxModes);
    return false;
  }
  if (name == "--unit") {
    unit_given = true;
    if (value == "mm") {
      options.units.length_unit = Tuning::LengthUnit::kMillimetre;
      return true;
    }
    if (value == "m") {
      options.units.length_unit = Tuning::LengthUnit::kMetre;
      return true;
    }
    error = "unknown unit \"" + value + "\" (expected mm or m)";
    return false;
  }
  if (name == "--material") {
    material_given = true;
    // Cleared first so that the last --material decides alone: after "--material maple --material
    // blank.json" the name maple must not stay beside the file's numbers.
    options.material_preset.clear();
    // The length is tested first because value.size() - 5 would wrap around for a shorter text.
    // Asking for more than five characters also demands a name before the extension: "a.json" is a
    // file, while a bare ".json" goes to ParseMaterial. The match is case-sensitive.
    const bool is_file = value.size() > 5 && value.compare(value.size() - 5, 5, ".json") == 0;
    if (is_file) return Design::ReadMaterialFile(value, options.units.material, error);
    if (!Tuning::ParseMaterial(value, options.units.material, error)) return false;
    // A comma marks a material given in numbers, such as "200e9,0.29,7850" or the orthotropic
    // list, and leaves material_preset empty. Without a comma the text is kept whole, so
    // "rosewood:flat" retains its sawing.
    const bool is_numbers = value.find(',') != std::string::npos;
    if (!is_numbers) options.material_preset = value;
    return true;
  }
  if (name == "--solver") {
    if (value == "cholesky") {
      options.solver = SolverKind::kCholesky;
      return true;
    }
    if (value == "ilu") {
      options.solver = SolverKind::kIlu;
      return true;
    }
    error = "unknown solver \"" + value + "\" (expected cholesky or ilu)";
    return false;
  }
  // The remaining options each store a file or directory name, so they share one check and differ
  // only in the field they point at. ParseSolveOptions has already turned away names outside
  // kValueOptions; nullptr therefore catches a name that is listed there but has no branch here.
  std::string* const file = name == "--vtk"               ? &options.vtk_file
                            : name == "--export-matrices" ? &options.export_dir
                            : name == "--svg"             ? &options.svg_file
                            : name == "--dxf"             ? &options.dxf_file
                            : name == "--set"             ? &options.set_file
                            : name == "--calibrate"       ? &options.calibrate_file
                                                          : nullptr;
  if (file != nullptr) {
    // An empty field means that the file is not wanted, so "--vtk=" has to be refused or the
    // request would be dropped without a word.
    if (value.empty()) {
      error = name + ": expected a file name";
      return false;
    }
    *file = value;
    return true;
  }
  error = "unknown option " + name;
  return false;
}

}  // namespace

bool ParseSolveOptions(const std::vector<std::string>& args, SolveOptions& options, std::string& error) {
  bool unit_given = false, material_given = false, outline_given = false, options_ended = false;
  bool jobs_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is one character long and so passes as the bar file, meaning standard input.
    // After "--" nothing is read as an option, which lets a file called "-bar.txt" be named. An
    // empty argument counts as a bar file too.
    const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
    if (!is_option) {
      if (outline_given) {
        error = "more than one outline file (" + options.outline_file + ", " + arg + ")";
        return false;
      }
      options.outline_file = arg;
      outline_given = true;
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--merge-straight-sides") {
      options.merge_straight_sides = true;
      continue;
    }
    if (arg == "--sensitivity") {
      options.sensitivity = true;
      continue;
    }
    if (arg == "--profile") {
      options.profile = true;
      continue;
    }
    if (arg == "--json" || arg == "--help") {
      (arg == "--json" ? options.json : options.help) = true;
      continue;
    }
    // -jN: the short option with its value attached.
    const bool short_jobs = arg.size() > 2 && arg.compare(0, 2, "-j") == 0 && arg[2] != '=';
    // In "-j4" the name ends after two characters and the value starts right there. "-j=4" is kept
    // out of that case, or the '=' would become part of the value; it splits at the '=' as
    // "--modes=4" does. Without '=' find returns npos, and substr then gives the whole argument as
    // the name.
    const std::size_t equals = short_jobs ? 2 : arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (!TakesValue(name)) {
      error = "unknown option " + name;
      return false;
    }
    std::string value;
    if (short_jobs) {
      value = arg.substr(2);
    } else if (equals != std::string::npos) {
      // Only the first '=' splits, so a value may contain others: "--svg=a=b.svg" names the file
      // "a=b.svg". An empty rest, as in "--modes=", is passed on for Apply to judge.
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Advancing i consumes the next argument, so the loop does not read it again as an option or
      // a bar file. It is taken whatever it looks like: "--svg --json" names a file "--json".
      value = args[++i];
    } else {
      error = name + ": missing value";
      return false;
    }
    if (!Apply(name, value, options, unit_given, material_given, jobs_given, error)) return false;
  }
  // True when exactly one of the two was given. The test waits for the end of the loop because
  // they may come in either order.
  if (unit_given != material_given) {
    error = unit_given ? "--unit needs --material (the frequencies in hertz depend on it)"
                       : "--material needs --unit mm or m (the frequencies in hertz depend on it)";
    return false;
  }
  options.units_given = unit_given;
  // Handled before the rules for bars and sets, since this branch returns without reaching them.
  // That is why -j has its own entry in the list: the check that ties it to --set is further down.
  // The first entry that holds names the conflict in the message.
  if (!options.calibrate_file.empty()) {
    // The blank states its unit, its wood's preset and (by its mass) its density.
    const std::pair<bool, const char*> refused[] = {{outline_given, "a bar file"},
                                                    {!options.set_file.empty(), "--set"},
                                                    {unit_given, "--unit and --material"},
                                                    {!options.vtk_file.empty(), "--vtk"},
                                                    {!options.export_dir.empty(), "--export-matrices"},
                                                    {!options.svg_file.empty(), "--svg"},
                                                    {!options.dxf_file.empty(), "--dxf"},
                                                    {jobs_given, "-j"}};
    for (const auto& option : refused)
      if (option.first) {
        error = std::string("--calibrate takes no ") + option.second + " (the blank file states what it needs)";
        return false;
      }
    // The blank's thickness, not --thickness, bounds the layer length.
    return true;
  }
  if (!options.set_file.empty()) {
    if (outline_given) {
      error = "--set " + options.set_file + " takes no bar file (" + options.outline_file + "): the set names its bars";
      return false;
    }
    // Each of these names a single file or directory, which the bars of a set would have to share.
    // The table points at the fields, so a further output for one bar needs only a new row.
    const std::pair<const char*, const std::string*> one_bar_outputs[] = {{"--vtk", &options.vtk_file},
                                                                          {"--export-matrices", &options.export_dir},
                                                                          {"--svg", &options.svg_file},
                                                                          {"--dxf", &options.dxf_file}};
    for (const auto& output : one_bar_outputs)
      if (!output.second->empty()) {
        error = std::string(output.first) + " is for one bar, not for --set";
        return false;
      }
    if (options.sensitivity) {
      error = "--sensitivity is for one bar, not for --set";
      return false;
    }
    if (options.profile) {
      error = "--profile is for one bar, not for --set";
      return false;
    }
  } else if (jobs_given) {
    error = "-j is for --set (one bar is solved on one thread)";
    return false;
  }
  // A bar file may bring its thickness (or a profile and its width): the
  // layers are checked against it once the file is read (ApplyBarFields).
  const bool thickness_known =
      options.outline_file.empty() || (options.profile ? options.width_given : options.thickness_given);
  // For example, with a bar file, "--layer-length 6" and no --thickness, the layer check is put
  // off: the default thickness is 4, but the file may say 10. Without a bar file the thickness
  // held now is the one compared.
  return SettleSolveOptions(options, error, thickness_known);
}

// The order of the steps matters: the profile rules fix order and thickness, the layer length is
// derived from those, and only then come the refusals that depend on the order and the layer
// check. The given flags are read but not changed, so a second run still knows which values the
// user chose and derives the others afresh.
bool SettleSolveOptions(SolveOptions& options, std::string& error, bool check_layers) {
  if (options.profile) {
    if (options.order_given && options.order != 2) {
      error = "--order 1 is not for --profile: a profile is solved with 10-node tetrahedra";
      return false;
    }
    if (options.thickness_given) {
      error = "--thickness is not for --profile: the solid's thickness is its --width";
      return false;
    }
    // order_given and thickness_given are deliberately not set along with these values. If
    // thickness_given were set here, a second run would take the width for a --thickness and
    // refuse it.
    options.order = 2;
    options.thickness = options.width;
    if (!options.layer_length_given) options.layer_length = Solid::ProfileSettings(options.width).layer_length;
  }
  // Needed besides the --mass check further down, which a profile would pass because its order has
  // just been set to 2.
  if (options.profile && options.mass_given) {
    error = "--mass is not for --profile: a profile is solved with consistent mass";
    return false;
  }
  if (!options.layer_length_given && !options.profile) {
    // Order 2 takes as many layers through the thickness as its mesh has.
    const Solid::CPipelineSettings mesh = OrderTwoSettings(options);
    // layer_length / height is the share of the thickness that one layer takes in the settings'
    // mesh, applied here to this bar. With two layers the share is 1/2: thickness 4 gives layers
    // of 2, thickness 6 layers of 3. Order 1 goes back to the struct's initial 2, which also
    // replaces a value that an earlier run derived for order 2.
    options.layer_length =
        options.order == 2 ? options.thickness * mesh.layer_length / mesh.height : SolveOptions().layer_length;
  }
  // Tests the flag and not the value: mass starts as kConsistent, so order 1 without --mass
  // passes.
  if (options.order != 2 && options.mass_given) {
    error = "--mass is for --order 2 (linear tetrahedra have the program's lumped mass)";
    return false;
  }
  // Profiles have order 2 by now, so both refusals apply to them as well.
  if (options.order == 2) {
    // The block ILU is not known to precondition quadratic elements, and the
    // matrix export writes corner nodes only.
    if (options.solver == SolverKind::kIlu) {
      error = "--solver ilu is for --order 1: 10-node tetrahedra are solved with the Cholesky factor";
      return false;
    }
    if (!options.export_dir.empty()) {
      error = "--export-matrices is for --order 1 (it writes the corner nodes of linear tetrahedra)";
      return false;
    }
  }
  // Equality passes: a layer as high as the thickness is one layer. For a profile the thickness
  // compared is the width copied above.
  if (check_layers && options.layer_length > options.thickness) {
    // Large enough for the message: 58 fixed characters and two numbers that %g writes in at most
    // 13 characters each.
    char text[96];
    std::snprintf(text, sizeof text, "--layer-length %g is larger than --thickness %g: no layer fits",
                  options.layer_length, options.thickness);
    error = text;
    return false;
  }
  return true;
}

// Reads only options.mass. The settings are not scaled to options.thickness, which is why
// SettleSolveOptions uses the ratio of their layer length to their height and not the layer length
// itself.
Solid::CPipelineSettings OrderTwoSettings(const SolveOptions& options) {
  return options.mass == MassKind::kLumped ? Solid::AccuracySettings() : Solid::GradedAccuracySettings();
}

bool CheckProfileOptions(const SolveOptions& options, std::string& error) {
  // Asks the given flags because width and preset hold defaults, 50 and kMarimba, even when no
  // profile is wanted. If both were given, the message names --width.
  if (!options.profile && (options.width_given || options.preset_given)) {
    error = std::string(options.width_given ? "--width" : "--preset") +
            " is for --profile (or a design of \"mode\" \"profile\")";
    return false;
  }
  // No option fills custom_targets, so "--preset custom" cannot be judged while the command line
  // is parsed; the design has to be read first.
  if (options.profile && options.preset == Tuning::PartialPreset::kCustom && options.custom_targets.empty()) {
    error = "--preset custom needs the design's \"targets\"";
    return false;
  }
  return true;
}

// Gives the same words that --solver accepts. They are string literals, so the pointer stays valid
// and must not be freed.
const char* SolverName(SolverKind solver) { return solver == SolverKind::kIlu ? "ilu" : "cholesky"; }

std::string SolveUsageText() {
  // Taken from the constant so that the stated limit follows it. The other numbers in the text are
  // written out: changing a default in SolveOptions, or kMaxModes, needs the same change here.
  const std::string max_points = std::to_string(Tuning::kMaxOutlinePoints);
  return "Usage: tarnwick-solve [options] [BAR]\n"
         "       tarnwick-solve [options] --set SET.csv [-j N]\n"
         "\n"
         "Computes the lowest elastic vibration modes of a flat bar, as the Tarnwick\n"
         "window does, without a display, and prints their frequencies with the nearest\n"
         "equal-tempered note and its deviation in cents.\n"
         "\n"
         "BAR is a design file (*.json: the outline, thickness, unit, material, order,\n"
         "A4 and target note, which apply where the options below give none), a\n"
         "drawing (*.svg, *.dxf: one closed outline of straight segments; one in mm\n"
         "or m needs --unit and --material), or an outline text file (\"-\": standard\n"
         "input) with one point \"x y\" per line, the closed outline in order, either\n"
         "orientation; blank lines and lines starting with '#' are ignored. Without\n"
         "BAR: the initial 30 x 200 bar.\n"
         "A last point equal to the first closes the outline. Points that repeat the\n"
         "one before them or lie within 1e-6 of the outline's size of it are merged,\n"
         "and with --merge-straight-sides points on straight sides (within 1e-6 of\n"
         "the outline's size) too, with a note on standard error. The outline may then have at most " +
         max_points +
         " points\n"
         "(the CAD model's limit).\n"
         "\n"
         "Options:\n"
         "  --order 1|2          1: linear tetrahedra, as the window by default;\n"
         "                       2: 10-node tetrahedra with consistent mass on a mesh\n"
         "                       graded to the outline (finer along the sides, at\n"
         "                       re-entrant corners and in necks), and an error bar\n"
         "                       per mode (the Cholesky solver; default 1)\n"
         "  --mass consistent|lumped  mass of --order 2 (default consistent); lumped:\n"
         "                       HRZ-lumped on the accuracy mode's drag mesh\n"
         "                       (element length 8, one layer), without error bars\n"
         "  --element-length L   triangle size of the mesh (default 10; 4 with --order 2,\n"
         "                       8 with --mass lumped)\n"
         "  --thickness T        thickness of the bar (default 4)\n"
         "  --layer-length D     layer height of the extrusion, at most T (default 2;\n"
         "                       with --order 2 half the thickness: two layers; with\n"
         "                       --mass lumped the thickness: one layer)\n"
         "  --modes N            how many of the lowest elastic modes, 1-6 (default 3)\n"
         "  --json               one JSON object on standard output instead of the table\n"
         "  --a4 HZ              pitch of A4 for the note names (default 440)\n"
         "  --unit mm|m          length unit of the outline and options; with\n"
         "                       --material the frequencies are physical hertz\n"
         "  --material M         aluminium (68.9e9,0.33,2700), steel (200e9,0.29,7850),\n"
         "                       or E,NU,RHO: Young's modulus in Pa, Poisson's ratio,\n"
         "                       density in kg/m^3; or a wood, orthotropic with the\n"
         "                       grain along the bar's length: hardwood, rosewood,\n"
         "                       padauk, maple (typical values: wood varies, calibrate\n"
         "                       a blank), quarter-sawn unless NAME:flat;\n"
         "                       orthotropic:E_L,E_R,E_T,G_LR,G_LT,G_RT,NU_LR,NU_LT,\n"
         "                       NU_RT,RHO[,quarter|flat] (moduli in Pa); or FILE.json\n"
         "                       (a material object, or a file with \"material\")\n"
         "  --calibrate BLANK    fit a wood to the frequencies measured on a uniform\n"
         "                       test blank (BLANK.json: unit, length, width,\n"
         "                       thickness, mass in kg, bending_1 and optionally\n"
         "                       torsion_1 and bending_2 in Hz, preset, sawing) and\n"
         "                       print the material for the design file\n"
         "  --solver cholesky|ilu  preconditioner of the iteration (default cholesky;\n"
         "                       ilu is the window's scheme)\n"
         "  --export-matrices DIR  write K.mtx, M.mtx (MatrixMarket), nodes.txt and\n"
         "                       tets.txt into the existing directory DIR\n"
         "  --vtk FILE           write the solid and its mode shapes (legacy VTK; with\n"
         "                       --order 2 quadratic tetrahedra, shapes on all nodes)\n"
         "  --svg FILE, --dxf FILE  write the outline as it was solved, 1:1 in its unit\n"
         "  --sensitivity        also the cents each mode moves per 0.1 unit of material\n"
         "                       removed at each outline vertex (the vertex moved by\n"
         "                       0.1 along the outline's inward normal there, the mesh\n"
         "                       following); JSON: \"sensitivity\", and per mode\n"
         "                       \"removal_cents\"\n"
         "  --target NOTE        the note mode 1 is tuned to (C5, F#5, Bb4): the report\n"
         "                       shows its deviation in cents\n"
         "  --set SET.csv        solve every bar of the set (rows: name, file[,\n"
         "                       thickness[, target]]) and print one CSV table (JSON\n"
         "                       with --json); the options apply to every bar, the\n"
         "                       row's thickness and target before them\n"
         "  -j N                 threads of --set (default: one per core)\n"
         "  --merge-straight-sides  merge points that lie on straight sides (drawing\n"
         "                       programs' exports); without it they are meshed, as\n"
         "                       the window meshes the vertices of its outline\n"
         "  --max-seconds S      time limit of the run, of each bar with --set\n"
         "                       (default 60): a mesh that would\n"
         "                       take longer is refused, a solve that does is stopped\n"
         "  --profile            BAR (or the initial 400 x 20 profile) is the bar's side\n"
         "                       profile: x along the length, y the height, extruded\n"
         "                       across --width; reports its three vertical-bending\n"
         "                       partials against the target ratios, and the torsional\n"
         "                       and lateral modes below the third (10-node tetrahedra,\n"
         "                       consistent mass, element length 10,\n"
         "                       layers of at most 12.5 across the width)\n"
         "  --width W            width of a profiled bar (default 50)\n"
         "  --preset P           target ratios of the partials: marimba (1:4:10,\n"
         "                       the default), xylophone (1:3:6), vibraphone (1:4),\n"
         "                       custom (the design's \"targets\")\n"
         "  --help               this text\n"
         "  --version            the program's name and version\n"
         "\n"
         "Without --unit and --material the model is the program's own (E 1000,\n"
         "nu 0.35, density 1) and the frequencies are those the window shows.\n"
         "Linear tetrahedra are stiff in bending: their frequencies are far too high\n"
         "unless --element-length and --layer-length are much lowered. --order 2 gives\n"
         "the initial bar's two lowest modes within 1 cent and its torsion within 2\n"
         "cents of the converged solid. Each frequency is an upper bound; its error\n"
         "bar (\"error/cents\", JSON \"error_cents\") comes from a second solve on a\n"
         "mesh with every length doubled.\n"
         "\n"
         "Exports are written to temporary files and renamed when all of them and the\n"
         "report were written: a failure leaves no file new or changed.\n"
         "\n"
         "Exit status: 0 success, 1 the solve failed (or ran out of time, or an output\n"
         "could not be written, or a bar of the set failed), 2 bad input.\n";
}

}  // namespace Solve
