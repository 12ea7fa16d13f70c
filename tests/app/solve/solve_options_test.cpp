/*
 * Checks how command-line arguments become solve options, and how eigenvalues become frequencies
 * in the chosen units. Each parse starts from a fresh options object, so a value that no argument
 * sets is the default, and a refused command line is judged by its exact message. Tables of cases
 * cover the layer length that follows from order, mass and thickness, and the refusals. The units
 * test then works through the conversion by hand: the assembly sees only Poisson's ratio of the
 * chosen material, while modulus, density and length enter afterwards, when the eigenvalue is
 * turned into a frequency.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/solve/SolveOptions.h"
#include "tuning/SolveUnits.h"

namespace {

using Solve::SolveOptions;
using Tuning::LengthUnit;

// The argument lists start with the first option or file name; the program's own name is not among
// them.
bool Parse(const std::vector<std::string>& args, SolveOptions& options, std::string& error) {
  return Solve::ParseSolveOptions(args, options, error);
}

}  // namespace

TEST(SolveOptions, DefaultsAreTheProgramsValues) {
  SolveOptions options;
  std::string error;
  ASSERT_TRUE(Parse({}, options, error)) << error;
  EXPECT_EQ(options.outline_file, "");
  EXPECT_EQ(options.element_length, 10.0);
  EXPECT_EQ(options.thickness, 4.0);
  EXPECT_EQ(options.layer_length, 2.0);
  EXPECT_EQ(options.modes, 3);
  EXPECT_FALSE(options.json);
  EXPECT_EQ(options.a4, 440.0);
  // Without --unit and --material the frequencies stay in model units, so hertz have to be asked
  // for.
  EXPECT_FALSE(Tuning::IsPhysical(options.units));
  EXPECT_EQ(options.solver, Solve::SolverKind::kCholesky);
  EXPECT_STREQ(Solve::SolverName(options.solver), "cholesky");
  EXPECT_EQ(options.order, 1);
}

// Without --layer-length order 2 takes its mesh's layers through the
// thickness: two with consistent mass, one with the window's lumped mass; the
// element length is the caller's to choose unless given.
TEST(SolveOptions, OrderTwoTakesItsMeshsLayersUnlessTold) {
  struct Case {
    std::vector<std::string> args;
    double layer_length;
    bool element_length_given;
  };
  // The layer length is the thickness over the number of layers: 6 / 2 = 3 with consistent mass, 6
  // / 1 = 6 with lumped mass, and 4 / 2 = 2 at the default thickness. A given --layer-length
  // stands as it is, and order 1 keeps its fixed default of 2.
  const Case cases[] = {
      {{"--order", "2"}, 2.0, false},
      {{"--order=2", "--thickness", "6"}, 3.0, false},
      {{"--order", "2", "--mass", "lumped"}, 4.0, false},
      {{"--order=2", "--thickness", "6", "--mass=lumped"}, 6.0, false},
      {{"--order", "2", "--mass", "consistent"}, 2.0, false},
      {{"--thickness", "6", "--order", "2", "--layer-length", "3", "--element-length", "5"}, 3.0, true},
      {{"--order", "1"}, 2.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    SolveOptions options;
    std::string error;
    ASSERT_TRUE(Parse(c.args, options, error)) << error;
    EXPECT_EQ(options.layer_length, c.layer_length);
    EXPECT_EQ(options.element_length_given, c.element_length_given);
  }
}

TEST(SolveOptions, ReadsEveryOptionInBothForms) {
  SolveOptions options;
  std::string error;
  // The list mixes "--name value" and "--name=value" on purpose. --json and --sensitivity take no
  // value, so the bar.txt after --sensitivity must end up as the outline file and not as that
  // option's argument.
  ASSERT_TRUE(Parse({"--element-length", "2.5", "--thickness=8", "--layer-length", "1", "--modes=6", "--json", "--a4",
                     "442", "--unit", "mm", "--material=steel", "--solver", "ilu", "--export-matrices", "out",
                     "--vtk=bar.vtk", "--sensitivity", "bar.txt"},
                    options, error))
      << error;
  EXPECT_EQ(options.element_length, 2.5);
  EXPECT_EQ(options.thickness, 8.0);
  EXPECT_EQ(options.layer_length, 1.0);
  EXPECT_EQ(options.modes, 6);
  EXPECT_TRUE(options.json);
  EXPECT_EQ(options.a4, 442.0);
  EXPECT_EQ(options.units.length_unit, LengthUnit::kMillimetre);
  EXPECT_EQ(options.units.material.young, 200e9);
  EXPECT_EQ(options.units.material.poisson, 0.29);
  EXPECT_EQ(options.units.material.density, 7850.0);
  EXPECT_EQ(options.solver, Solve::SolverKind::kIlu);
  EXPECT_EQ(options.export_dir, "out");
  EXPECT_EQ(options.vtk_file, "bar.vtk");
  EXPECT_TRUE(options.sensitivity);
  EXPECT_EQ(options.outline_file, "bar.txt");

  // "-" is standard input; after "--" a name may start with '-'.
  SolveOptions from_stdin;
  // The outline may come before the options, and a material may be given as the three numbers
  // E,NU,RHO in place of a preset name.
  ASSERT_TRUE(Parse({"-", "--material", "68.9e9,0.33,2700", "--unit", "m"}, from_stdin, error)) << error;
  EXPECT_EQ(from_stdin.outline_file, "-");
  EXPECT_EQ(from_stdin.units.length_unit, LengthUnit::kMetre);
  EXPECT_EQ(from_stdin.units.material.young, 68.9e9);
  SolveOptions dashed;
  ASSERT_TRUE(Parse({"--", "-bar.txt"}, dashed, error)) << error;
  EXPECT_EQ(dashed.outline_file, "-bar.txt");
  SolveOptions help;
  // Asking for help is a successful parse with a flag set, so a caller has to look at the flag
  // before it starts a solve.
  ASSERT_TRUE(Parse({"--help"}, help, error));
  EXPECT_TRUE(help.help);
  EXPECT_NE(Solve::SolveUsageText().find("orthotropic"), std::string::npos);
}

TEST(SolveOptions, RefusesWhatIsWrongSayingWhat) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The rows go from faults in one argument to faults between arguments. Numbers must be finite
  // and read to their last character, so nan, 1e999 and 440Hz get the same answer as 0. Two fields
  // such as 1,2 count as an unknown name, while three fields with a bad one are told which rule
  // they break. Poisson's ratio excludes both ends because the Lame constants divide by 1 + NU and
  // 1 - 2 NU, which are zero at -1 and 0.5. Layer length 5 fails against the default thickness of
  // 4.
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"-x"}, "unknown option -x"},
      {{"--json=1"}, "unknown option --json"},
      {{"--modes"}, "--modes: missing value"},
      {{"--modes", "0"}, "--modes 0: expected a whole number from 1 to 6"},
      {{"--modes", "7"}, "--modes 7: expected a whole number from 1 to 6"},
      {{"--modes", "2.5"}, "--modes 2.5: expected a whole number from 1 to 6"},
      {{"--element-length", "0"}, "--element-length 0: expected a positive number"},
      {{"--element-length", "-1"}, "--element-length -1: expected a positive number"},
      {{"--thickness", "nan"}, "--thickness nan: expected a positive number"},
      {{"--thickness", "1e999"}, "--thickness 1e999: expected a positive number"},
      {{"--a4", "440Hz"}, "--a4 440Hz: expected a positive number"},
      {{"--layer-length", "5"}, "--layer-length 5 is larger than --thickness 4: no layer fits"},
      {{"--unit", "inch", "--material", "steel"}, "unknown unit \"inch\" (expected mm or m)"},
      {{"--unit", "mm", "--material", "oak"}, "unknown material \"oak\" (presets: aluminium, steel, hardwood, rosewood, padauk, maple; or E,NU,RHO, or orthotropic:...)"},
      {{"--unit", "mm", "--material", "1,2"}, "unknown material \"1,2\" (presets: aluminium, steel, hardwood, rosewood, padauk, maple; or E,NU,RHO, or orthotropic:...)"},
      {{"--unit", "mm", "--material", "1,0.3,x"}, "material \"1,0.3,x\": E,NU,RHO must be three finite numbers"},
      {{"--unit", "mm", "--material", "0,0.3,1"}, "material \"0,0.3,1\": Young's modulus E must be positive"},
      {{"--unit", "mm", "--material", "1,0.5,1"},
       "material \"1,0.5,1\": Poisson's ratio NU must lie between -1 and 0.5 (both excluded)"},
      {{"--unit", "mm", "--material", "1,-1,1"},
       "material \"1,-1,1\": Poisson's ratio NU must lie between -1 and 0.5 (both excluded)"},
      {{"--unit", "mm", "--material", "1,0.3,-2"}, "material \"1,0.3,-2\": density RHO must be positive"},
      {{"--unit", "mm"}, "--unit needs --material (the frequencies in hertz depend on it)"},
      {{"--material", "steel"}, "--material needs --unit mm or m (the frequencies in hertz depend on it)"},
      {{"--solver", "lu"}, "unknown solver \"lu\" (expected cholesky or ilu)"},
      {{"--order", "3"}, "--order 3: expected 1 (linear tetrahedra) or 2 (10-node tetrahedra)"},
      {{"--order", "2", "--solver", "ilu"},
       "--solver ilu is for --order 1: 10-node tetrahedra are solved with the Cholesky factor"},
      {{"--export-matrices", "out", "--order", "2"},
       "--export-matrices is for --order 1 (it writes the corner nodes of linear tetrahedra)"},
      {{"--order", "2", "--layer-length", "5"}, "--layer-length 5 is larger than --thickness 4: no layer fits"},
      {{"--mass", "lumped"}, "--mass is for --order 2 (linear tetrahedra have the program's lumped mass)"},
      {{"--order", "2", "--mass", "heavy"}, "--mass heavy: expected consistent or lumped"},
      {{"--vtk="}, "--vtk: expected a file name"},
      {{"a.txt", "b.txt"}, "more than one outline file (a.txt, b.txt)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SolveOptions options;
    std::string error;
    EXPECT_FALSE(Parse(c.args, options, error));
    // The whole message is compared, so a change of wording in the parser has to be made in this
    // table too.
    EXPECT_EQ(error, c.message);
  }
}

TEST(SolveUnits, ScalesWithYoungOverDensityAndTheInverseSquareOfTheLength) {
  // Model units: the window's factor on the square root of the eigenvalue.
  const Tuning::Units model = {LengthUnit::kModel, {Tuning::kModelYoung, Tuning::kModelPoisson, Tuning::kModelDensity}};
  // The square root of the eigenvalue 4 is 2, which leaves the plain factor to compare.
  EXPECT_DOUBLE_EQ(Tuning::FrequencyOfEigenvalue(4.0, model), 2.0 * 14410.828025477706);
  double lame_lambda = 0.0, lame_mu = 0.0;
  Tuning::AssemblyLame(model, lame_lambda, lame_mu);
  // These are E NU / ((1 + NU)(1 - 2 NU)) = 350 / 0.405 and E / (2 (1 + NU)) = 1000 / 2.7, for E =
  // 1000 and NU = 0.35.
  EXPECT_EQ(lame_lambda, 864.1975308641973);
  EXPECT_EQ(lame_mu, 370.3703703703703);

  // Physical: omega^2 = lambda (E / 1000) / (rho / 1) / L^2, f = omega / (2 pi).
  const double two_pi = 6.283185307179586;
  const Tuning::Units mm = {LengthUnit::kMillimetre, {1000.0, 0.35, 1.0}};
  // Modulus 1000 and density 1 cancel out of the formula, so only the length is left: omega = 2 /
  // 0.001 = 2000, about 318.3 Hz.
  EXPECT_NEAR(Tuning::FrequencyOfEigenvalue(4.0, mm), 2.0 / (two_pi * 0.001), 1e-9);
  const Tuning::Units steel_m = {LengthUnit::kMetre, {200e9, 0.29, 7850.0}};
  // In metres the length factor is 1, and steel's own modulus and density decide: about 50.8 Hz.
  EXPECT_NEAR(Tuning::FrequencyOfEigenvalue(4.0, steel_m), std::sqrt(4.0 * 200e9 / 1000.0 / 7850.0) / two_pi, 1e-6);
  // The assembly keeps the model's modulus and takes the chosen Poisson's ratio.
  Tuning::AssemblyLame(steel_m, lame_lambda, lame_mu);
  // The modulus here is 1000 and not steel's 200e9. The frequency conversion already scales by E /
  // 1000, so a real modulus in the assembly would count twice.
  EXPECT_NEAR(lame_lambda, 1000.0 * 0.29 / (1.29 * 0.42), 1e-10);
  EXPECT_NEAR(lame_mu, 1000.0 / 2.58, 1e-10);
  Tuning::AssemblyLame(mm, lame_lambda, lame_mu);
  EXPECT_NEAR(lame_lambda, 864.1975308641973, 1e-10);
  // A negative eigenvalue has no real square root; the result is NaN, which callers can detect.
  EXPECT_TRUE(std::isnan(Tuning::FrequencyOfEigenvalue(-1.0, mm)));
}
