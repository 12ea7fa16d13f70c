#ifndef TARNWICK_FEM_FIELD_EVALUATOR_H
#define TARNWICK_FEM_FIELD_EVALUATOR_H

#include <string>
#include <vector>

#include "fem/field/ExprCommand.h"

namespace Fem {
namespace Field {

// Compiles a formula text such as "-z" or "x*y+sin(t)" once into a postfix
// program of commands and evaluates it many times with changing variable
// values.
//
// Grammar, by splitting at one operator per level (so signs and slashes group
// to the right: 10-2-3 is 10-(2-3), 8/4/2 is 8/(4/2)):
//   - the first "+" or "-" at bracket depth 0 that is not at the start and not
//     right after "*", "/" or "^" is a two-operand operator;
//   - otherwise the operator of smallest priority, leftmost among equals:
//     "*" 3, "/" 4, a leading sign 5, "^" 6;
//   - no operator: a number (digits and "." only), the constant "PI", a
//     registered variable, or a function call abs, floor, exp, sin, cos,
//     sqrt, log, "+", "-" of a bracketed operand.
// Blanks, carriage returns and line feeds are ignored. Errors are printed on
// standard output as fixed lines.
//
// The text may come from outside the program: compilation is iterative (no
// recursion on the nesting depth), texts longer than kMaxExpressionLength
// characters are refused, and a failed or missing compilation evaluates to 0.
class CExpressionEvaluator {
 public:
  // A named variable. command_indices lists the positions in the compiled
  // program of the operands that stand for it; it is empty when the current
  // expression does not use the variable.
  class CVariable {
   public:
    CVariable() : value(0.0) {}
    CVariable(const std::string& name_in, double value_in) : name(name_in), value(value_in) {}
    std::string name;
    std::vector<int> command_indices;
    double value;
  };

  // Longest text (after removing blanks) that SetExpression accepts.
  static constexpr std::size_t kMaxExpressionLength = 4096;
  // The value of the name "PI": the double nearest to the 15-digit decimal,
  // not the double nearest to pi.
  static constexpr double kPi = 3.14159265358979;

  CExpressionEvaluator();
  CExpressionEvaluator(const CExpressionEvaluator&) = delete;
  CExpressionEvaluator& operator=(const CExpressionEvaluator&) = delete;
  ~CExpressionEvaluator();

  // ---- variables ----
  // Stores the value in the variable of that name and in every operand of the
  // compiled program that stands for it; an unknown name is registered as a
  // new variable (used by the next SetExpression).
  void SetVariable(const CVariable& variable);
  // The registered variables in registration order.
  const std::vector<CVariable>& Variables() const { return variables; }
  // The variable of that name, or nullptr when it is not registered.
  const CVariable* FindVariable(const std::string& name) const;

  // ---- compilation ----
  // Compiles the text. True on success; on failure prints the fixed error
  // lines, leaves the evaluator invalid (IsValid false) and returns false.
  bool SetExpression(const std::string& text);
  bool IsValid() const { return is_valid; }
  // The last text given to SetExpression, blanks included.
  const std::string& Expression() const { return expression; }
  // Number of commands of the compiled program.
  std::size_t CommandCount() const { return commands.size(); }

  // ---- evaluation ----
  // Runs the compiled program with the current variable values and returns
  // its result. Numeric failures (sqrt or log of a value not above 1e-30,
  // division by less than 1e-20) give 0.0 for that operation and go on.
  // Without a successful SetExpression the result is 0.0.
  double Evaluate() const;

 private:
  void DeleteCommands();

  bool is_valid;
  std::string expression;
  std::vector<CCmd*> commands;  // owned; deleted by DeleteCommands and the destructor
  std::vector<CVariable> variables;
};

}  // namespace Field
}  // namespace Fem

#endif
