/*
 * Checks the expression evaluator from text to number: registered variables, compilation by
 * SetExpression, then Evaluate. Most behaviour sits in one table whose rows give a text, its
 * variables, the exact printed output and the expected value, and a single loop runs them all. Two
 * further tests cover the constant PI and the record of which variables a compiled program reads.
 * Variables have to be registered before the text is compiled, because an unknown name makes
 * compilation fail; their values may change afterwards without recompiling.
 */
#include "fem/field/Evaluator.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fem/field/Messages.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Fem::Field::CExpressionEvaluator;

// A std::string rather than a bare literal, so the table can join it with literals on either side
// using +.
const std::string kCannot = "Error!-->Cannot interprit this expression : ";
const std::string kUnknown = Fem::Field::Msg::kUnknownOperand;

// Rows fill these fields by position, so a new field or a changed order affects every row of the
// table.
struct EvalCase {
  std::string text;
  std::vector<std::pair<std::string, double>> variables;  // registered before SetExpression
  // Expected from both the return value of SetExpression and IsValid() afterwards.
  bool compiles;
  // Compared exactly, without tolerance. Rows that fail to compile put 0 here and it is not read,
  // since the loop demands 0.0 for them itself.
  double result;        // Evaluate() after a successful compilation
  // Empty does not imply success: texts such as "()" and "-" fail without printing.
  std::string output;   // everything SetExpression prints, exactly
  double x_later;       // if not NaN: SetVariable x to this after compiling ...
  double result_later;  // ... and expect this from the next Evaluate()
};

// Marks rows without a second evaluation. NaN compares unequal even to itself, so the loop has to
// test for it with std::isnan.
const double kNone = std::nan("");

// Gives an empty string for n of zero or less. In the row built from 1000 copies of "-(", the even
// number of sign changes cancels, hence the expected 1.0.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ExpressionEvaluator, TableOfTextsVariablesResultsAndMessages) {
  const std::vector<std::pair<std::string, double>> xyz = {{"x", 2.0}, {"y", 3.0}, {"z", 4.0}};
  // An operator's right side takes in the rest of a chain of signs or slashes: 10-2-3 is 10-(2-3)
  // = 11, 1-2+3 is 1-(2+3) = -4, and 8/4/2 is 8/(4/2) = 4. The first row gives 2*3+4 = 10, then
  // 5*3+4 = 19 once x becomes 5.
  const std::vector<EvalCase> cases = {
      // precedence and signs
      {"x*y+z", xyz, true, 10.0, "", 5.0, 19.0},  // SetVariable after SetExpression, no recompiling
      {"-2^2", {}, true, -4.0, "", kNone, 0},
      {"2*-3", {}, true, -6.0, "", kNone, 0},
      {"2^-1", {}, true, 0.5, "", kNone, 0},
      {"-x*y", xyz, true, -6.0, "", kNone, 0},
      {"x/y*z", xyz, true, 2.0 / 3.0 * 4.0, "", kNone, 0},  // "*" binds last: (x/y)*z
      // right grouping of signs and slashes
      {"10-2-3", {}, true, 11.0, "", kNone, 0},
      {"8/4/2", {}, true, 4.0, "", kNone, 0},
      {"1-2+3", {}, true, -4.0, "", kNone, 0},
      {"2^3^2", {}, true, 512.0, "", kNone, 0},  // leftmost "^" wins: 2^(3^2), not (2^3)^2 = 64
      // brackets and blanks
      {"((x))", xyz, true, 2.0, "", 7.0, 7.0},
      {"(1)+(2)", {}, true, 3.0, "", kNone, 0},
      {" ( x + 1 )\r\n* 2", xyz, true, 6.0, "", kNone, 0},
      // deep nesting is compiled without recursion
      {Repeat("(", 2000) + "1" + Repeat(")", 2000), {}, true, 1.0, "", kNone, 0},
      {Repeat("-(", 1000) + "1" + Repeat(")", 1000), {}, true, 1.0, "", kNone, 0},
      {Repeat("abs(", 800) + "-1" + Repeat(")", 800), {}, true, 1.0, "", kNone, 0},
      // functions and numeric failures giving 0.0
      {"sqrt(4)", {}, true, 2.0, "", kNone, 0},
      {"sqrt(0)", {}, true, 0.0, "", kNone, 0},
      {"sqrt(-1)", {}, true, 0.0, "", kNone, 0},
      {"log(0)+1", {}, true, 1.0, "", kNone, 0},
      {"1/0", {}, true, 0.0, "", kNone, 0},
      {"1/0+5", {}, true, 5.0, "", kNone, 0},
      {"abs(-3)+floor(-1.5)+exp(0)+cos(0)+sin(0)", {}, true, 3.0 - 2.0 + 1.0 + 1.0, "", kNone, 0},
      {"-(x)", xyz, true, -2.0, "", kNone, 0},
      // numbers and names
      {"PI", {}, true, 3.14159265358979, "", kNone, 0},
      {"2.5", {}, true, 2.5, "", kNone, 0},
      {"1e5", {}, false, 0, kUnknown + "1e5\n", kNone, 0},  // "e" makes it a name
      {"1e5", {{"1e5", 8.0}}, true, 8.0, "", kNone, 0},
      {"0." + Repeat("0", 400) + "1", {}, true, 0.0, "", kNone, 0},     // underflow: operand 0
      {"0." + Repeat("0", 319) + "1", {}, true, 1e-320, "", kNone, 0},  // underflow to a denormal
      {"1" + Repeat("0", 400), {}, false, 0, "Exceeding the range of (double)\n", kNone, 0},
      // errors, with the lines they print
      {"sin()", {}, false, 0, "Error!-->hoge2\n" + kCannot + "sin()\n", kNone, 0},
      {"(1+2", {}, false, 0, "Error!-->Not corresponding bracket\n" + kCannot + "(1+2\n", kNone, 0},
      {"1+2)", {}, false, 0, "Error!-->Not corresponding bracket\n" + kCannot + "2)\n", kNone, 0},
      {"2*", {}, false, 0, "Error!-->Binary operator misplaced \n" + kCannot + "2*\n", kNone, 0},
      {"*2", {}, false, 0, "Error!-->Binary operator misplaced \n" + kCannot + "*2\n", kNone, 0},
      {"w+1", xyz, false, 0, kUnknown + "w\n", kNone, 0},
      {"(x)y", xyz, false, 0, "Error!-->(hoge)foo\n" + kCannot + "(x)y\n", kNone, 0},
      {"sin(x)y", xyz, false, 0, "Error!-->hoge1\n" + kCannot + "sin(x)y\n", kNone, 0},
      {"tan(x)", xyz, false, 0, "Error!-->Unregistered Unary Operator\n" + kCannot + "tan(x)\n", kNone, 0},
      {"x+(y", xyz, false, 0, "Error!-->Not corresponding bracket\n" + kCannot + "(y\n", kNone, 0},
      {"", {}, false, 0, "", kNone, 0},
      {"()", {}, false, 0, "", kNone, 0},
      {"-", {}, false, 0, "", kNone, 0},
      {"--1", {}, false, 0, "", kNone, 0},  // binary "-" at 1 with the empty operand "-" on its left
      {Repeat("1", 4097), {}, false, 0, kCannot + Repeat("1", 4097) + "\n", kNone, 0},
  };
  for (const EvalCase& c : cases) {
    // Cut to 60 characters because some texts run to thousands.
    SCOPED_TRACE("text: " + c.text.substr(0, 60));
    // A new evaluator per row keeps variables from leaking: "1e5" must be unknown in one row and a
    // registered name in the next.
    CExpressionEvaluator eval;
    for (const auto& v : c.variables) eval.SetVariable(CExpressionEvaluator::CVariable(v.first, v.second));
    // Only the compilation is captured, and the capture ends before any check, since googletest
    // allows one stdout capture at a time.
    testing::internal::CaptureStdout();
    const bool ok = eval.SetExpression(c.text);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.compiles, ok);
    EXPECT_EQ(c.compiles, eval.IsValid());
    EXPECT_EQ(c.output, printed);
    // The text is kept unchanged, blanks and line breaks included, even when it did not compile.
    EXPECT_EQ(c.text, eval.Expression());
    if (!ok) {
      EXPECT_EQ(0.0, eval.Evaluate());  // a failed compilation never runs its partial program
      continue;
    }
    EXPECT_EQ(c.result, eval.Evaluate());
    if (!std::isnan(c.x_later)) {
      // Setting a name that is already registered replaces its value for the program compiled
      // earlier.
      eval.SetVariable(CExpressionEvaluator::CVariable("x", c.x_later));
      EXPECT_EQ(c.result_later, eval.Evaluate());
    }
  }
}

// The two values differ by about 3.2e-15, several times the spacing of doubles near pi, so they
// cannot round to the same number.
TEST(ExpressionEvaluator, PiIsTheFifteenDigitDecimalNotTheNearestDoubleToPi) {
  CExpressionEvaluator eval;
  ASSERT_TRUE(eval.SetExpression("PI"));
  EXPECT_EQ(3.14159265358979, eval.Evaluate());
  EXPECT_NE(std::acos(-1.0), eval.Evaluate());
}

TEST(ExpressionEvaluator, CommandIndicesTellWhichVariablesAreUsed) {
  CExpressionEvaluator eval;
  for (const char* name : {"x", "y", "z", "t"}) eval.SetVariable(CExpressionEvaluator::CVariable(name, 1.0));
  ASSERT_TRUE(eval.SetExpression("x*x-z"));
  // Postfix: z, x, x, *, -  (right operand first).
  EXPECT_EQ(5u, eval.CommandCount());
  // Positions in the postfix program: z is command 0 and the two uses of x are 1 and 2. The unused
  // y has an empty list.
  EXPECT_EQ(std::vector<int>({1, 2}), eval.FindVariable("x")->command_indices);
  EXPECT_TRUE(eval.FindVariable("y")->command_indices.empty());
  EXPECT_EQ(std::vector<int>({0}), eval.FindVariable("z")->command_indices);
  // A new compilation forgets the old uses, also when it fails.
  ASSERT_TRUE(eval.SetExpression("2.5"));
  EXPECT_TRUE(eval.FindVariable("x")->command_indices.empty());
  EXPECT_EQ(2.5, eval.Evaluate());
  EXPECT_FALSE(TestSupport::Quietly([&] { return eval.SetExpression("q"); }));
  EXPECT_FALSE(eval.IsValid());
  // Zero rather than 2.5 shows that a failed compilation does not leave the previous program
  // runnable.
  EXPECT_EQ(0.0, eval.Evaluate());
}

}  // namespace
