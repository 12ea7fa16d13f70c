#include "fem/field/ExprCommand.h"

#include <cmath>

namespace Fem {
namespace Field {

namespace {
// Arguments at or below these bounds would give -inf, NaN or a huge quotient;
// the evaluator answers 0.0 instead so one bad node cannot poison a field.
constexpr double kSmallestRootOrLogArgument = 1.0e-30;
constexpr double kSmallestDivisor = 1.0e-20;
}  // namespace

void CCmd::SetOperandValue(const double&) {}

CCmd::~CCmd() = default;

bool COperand::Execute(std::vector<double>& stack) const {
  stack.push_back(value);
  return true;
}

bool CUnaryOperator::Execute(std::vector<double>& stack) const {
  if (stack.empty()) return false;
  double& t = stack.back();
  switch (op_code) {
    case UNARY_PLUS: return true;
    case UNARY_MINUS: t = -t; return true;
    case UNARY_ABS: t = std::fabs(t); return true;
    case UNARY_EXP: t = std::exp(t); return true;
    case UNARY_SIN: t = std::sin(t); return true;
    case UNARY_COS: t = std::cos(t); return true;
    case UNARY_SQRT:
      if (!(t > kSmallestRootOrLogArgument)) {
        t = 0.0;
        return false;
      }
      t = std::sqrt(t);
      return true;
    case UNARY_LOG:
      if (!(t > kSmallestRootOrLogArgument)) {
        t = 0.0;
        return false;
      }
      t = std::log(t);
      return true;
    case UNARY_FLOOR: t = std::floor(t); return true;
    default: return false;
  }
}

bool CBinaryOperator::Execute(std::vector<double>& stack) const {
  if (stack.size() < 2) return false;
  const double left = stack.back();  // T: the left operand is pushed last
  stack.pop_back();
  double& right = stack.back();  // B, replaced by T op B
  switch (op_code) {
    case BINARY_ADD: right = left + right; return true;
    case BINARY_SUBTRACT: right = left - right; return true;
    case BINARY_MULTIPLY: right = left * right; return true;
    case BINARY_DIVIDE:
      if (std::fabs(right) < kSmallestDivisor) {
        right = 0.0;
        return false;
      }
      right = left / right;
      return true;
    case BINARY_POWER: right = std::pow(left, right); return true;
    default: return false;
  }
}

}  // namespace Field
}  // namespace Fem
