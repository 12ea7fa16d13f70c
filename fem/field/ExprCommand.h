#ifndef TARNWICK_FEM_FIELD_EXPRCOMMAND_H
#define TARNWICK_FEM_FIELD_EXPRCOMMAND_H

#include <vector>

namespace Fem {
namespace Field {

// One command of a compiled postfix expression. The operand stack is a list
// of doubles whose last element is the top.
class CCmd {
 public:
  // Runs the command on the stack. False when the operation failed
  // numerically (its result is then 0.0) or the stack holds too few operands
  // (the stack is then left unchanged).
  virtual bool Execute(std::vector<double>& stack) const = 0;
  // Gives an operand command a new value; does nothing for operators.
  virtual void SetOperandValue(const double& value);
  virtual ~CCmd();
};

// Pushes a number: a literal, the constant PI or a variable's current value.
class COperand : public CCmd {
 public:
  explicit COperand(double value_in) : value(value_in) {}
  bool Execute(std::vector<double>& stack) const override;
  void SetOperandValue(const double& value_in) override { value = value_in; }
  double Value() const { return value; }

 private:
  double value;
};

// The one-operand operations, numbered in the order of their names in a
// formula ("+", "-", "abs", "exp", "sin", "cos", "sqrt", "log", "floor").
enum UnaryOpCode : int {
  UNARY_PLUS = 0,  // t unchanged
  UNARY_MINUS = 1,
  UNARY_ABS = 2,
  UNARY_EXP = 3,
  UNARY_SIN = 4,
  UNARY_COS = 5,
  UNARY_SQRT = 6,
  UNARY_LOG = 7,  // natural logarithm
  UNARY_FLOOR = 8,
};

// The two-operand operations "+", "-", "*", "/", "^".
enum BinaryOpCode : int {
  BINARY_ADD = 0,
  BINARY_SUBTRACT = 1,
  BINARY_MULTIPLY = 2,
  BINARY_DIVIDE = 3,
  BINARY_POWER = 4,
};

// Replaces the top t by f(t). sqrt and log of a value not above 1e-30 give 0.0
// and report false.
class CUnaryOperator : public CCmd {
 public:
  explicit CUnaryOperator(UnaryOpCode op_code_in) : op_code(op_code_in) {}
  bool Execute(std::vector<double>& stack) const override;
  UnaryOpCode OpCode() const { return op_code; }

 private:
  UnaryOpCode op_code;
};

// Pops the top T (the left operand) and replaces the new top B (the right
// operand) by T op B. Division by a value of magnitude below 1e-20 gives 0.0
// and reports false.
class CBinaryOperator : public CCmd {
 public:
  explicit CBinaryOperator(BinaryOpCode op_code_in) : op_code(op_code_in) {}
  bool Execute(std::vector<double>& stack) const override;
  BinaryOpCode OpCode() const { return op_code; }

 private:
  BinaryOpCode op_code;
};

}  // namespace Field
}  // namespace Fem

#endif
