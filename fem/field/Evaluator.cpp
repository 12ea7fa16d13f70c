#include "fem/field/Evaluator.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "fem/field/Messages.h"

namespace Fem {
namespace Field {

namespace {

// What one item of the postfix program is.
enum TokenKind : int {
  TOKEN_NUMBER = 0,
  TOKEN_NAMED_OPERAND = 1,
  TOKEN_UNARY_OP = 2,
  TOKEN_BINARY_OP = 3,
};

// What a named operand stands for.
enum NamedOperand : int {
  NAMED_VARIABLE = -1,  // a registered variable
  NAMED_PI = 0,         // the constant "PI"
};

// Priorities of the operator candidates: the smallest one splits the text.
enum OperatorPriority : int {
  PRIORITY_MULTIPLY = 3,
  PRIORITY_DIVIDE = 4,
  PRIORITY_SIGN = 5,  // a "+" or "-" that starts the text
  PRIORITY_POWER = 6,
  PRIORITY_NONE = INT_MAX,
};

// Why a text could not be split; each has its own message.
enum SplitError : int {
  SPLIT_OK = 0,
  SPLIT_BAD_CALL = 1,           // no closing bracket, or an unregistered function
  SPLIT_BAD_BRACKETS = 2,       // brackets that do not pair up, or empty ones
  SPLIT_BRACKET_THEN_TEXT = 3,  // "(...)" followed by text without an operator
  SPLIT_BINARY_MISPLACED = 9,   // a two-operand operator at either end
};

// One item of the postfix program before it is compiled into a command.
struct Token {
  std::string text;
  TokenKind kind;
  int code;  // UnaryOpCode, BinaryOpCode or NamedOperand by kind; 0 for a number
};

// The operator found in a text, or what the text is when it has none.
struct SplitPoint {
  TokenKind kind = TOKEN_NUMBER;
  int code = 0;
  std::string op_text;  // the operator character or the function name
  std::string operand;  // unary: the operand; binary: the right-hand part
  std::string left;     // binary only: the left-hand part
};

// Function names of a formula, indexed by UnaryOpCode.
const char* const kFunctionNames[] = {"+", "-", "abs", "exp", "sin", "cos", "sqrt", "log", "floor"};

// Removes enclosing brackets "(...)" as long as the first "(" closes at the
// last character.
std::string StripBrackets(std::string text) {
  for (;;) {
    const std::size_t n = text.size();
    if (n < 2 || text.front() != '(' || text.back() != ')') return text;
    int depth = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (text[i] == '(')
        ++depth;
      else if (text[i] == ')')
        --depth;
      if (depth <= 0) return text;  // the first bracket closes early
    }
    text = text.substr(1, n - 2);
  }
}

// What one left-to-right pass over a text at bracket depth 0 finds: the
// winning operator candidate (see the class comment) and what the text looks
// like without one.
struct OperatorScan {
  bool balanced = true;  // brackets pair up
  int first_open = -1;   // position of the first "(", -1 when none
  bool numeric = true;   // no brackets and only digits and "." outside operators
  int pos = -1;          // position of the winning operator, -1 when none
  TokenKind kind = TOKEN_NUMBER;
  int code = 0;  // UnaryOpCode or BinaryOpCode of the winner
};

OperatorScan ScanOperators(const std::string& text) {
  OperatorScan scan;
  const int n = static_cast<int>(text.size());
  int depth = 0;
  int best_priority = PRIORITY_NONE;
  for (int i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '(') {
      if (scan.first_open < 0) scan.first_open = i;
      ++depth;
      scan.numeric = false;
      continue;
    }
    if (c == ')') {
      --depth;
      scan.numeric = false;
      if (depth < 0) break;
      continue;
    }
    if (depth > 0) continue;
    if (c == '+' || c == '-') {
      if (i == 0) {
        if (PRIORITY_SIGN < best_priority) {
          best_priority = PRIORITY_SIGN;
          scan.pos = 0;
          scan.kind = TOKEN_UNARY_OP;
          scan.code = (c == '+') ? UNARY_PLUS : UNARY_MINUS;
        }
        continue;
      }
      const char prev = text[i - 1];
      if (prev == '*' || prev == '/' || prev == '^') continue;  // signs the next operand
      scan.pos = i;
      scan.kind = TOKEN_BINARY_OP;
      scan.code = (c == '+') ? BINARY_ADD : BINARY_SUBTRACT;
      break;  // the first such sign wins at once
    }
    OperatorPriority priority = PRIORITY_NONE;
    BinaryOpCode code = BINARY_ADD;
    if (c == '*') {
      priority = PRIORITY_MULTIPLY;
      code = BINARY_MULTIPLY;
    } else if (c == '/') {
      priority = PRIORITY_DIVIDE;
      code = BINARY_DIVIDE;
    } else if (c == '^') {
      priority = PRIORITY_POWER;
      code = BINARY_POWER;
    } else {
      if (!((c >= '0' && c <= '9') || c == '.')) scan.numeric = false;
      continue;
    }
    if (priority < best_priority) {
      best_priority = priority;
      scan.pos = i;
      scan.kind = TOKEN_BINARY_OP;
      scan.code = code;
    }
  }
  scan.balanced = depth == 0;
  return scan;
}

// A text without an operator: a number, a named operand, or a call of one of
// the functions on a bracketed operand. Returns SPLIT_OK and fills sp, or
// prints the error line and returns why.
SplitError ClassifyOperand(const std::string& text, const OperatorScan& scan, SplitPoint& sp) {
  const int n = static_cast<int>(text.size());
  if (text[0] == '(') {
    std::cout << Msg::kBracketThenText << std::endl;
    return SPLIT_BRACKET_THEN_TEXT;
  }
  if (scan.numeric) {
    sp.kind = TOKEN_NUMBER;
    sp.code = 0;
    return SPLIT_OK;
  }
  if (scan.first_open < 0) {
    sp.kind = TOKEN_NAMED_OPERAND;
    sp.code = (text == "PI") ? NAMED_PI : NAMED_VARIABLE;
    return SPLIT_OK;
  }
  if (text[n - 1] != ')') {
    std::cout << Msg::kNoClosingBracket << std::endl;
    return SPLIT_BAD_CALL;
  }
  if (scan.first_open + 1 == n - 1) {
    std::cout << Msg::kEmptyBrackets << std::endl;
    return SPLIT_BAD_BRACKETS;
  }
  const std::string name = text.substr(0, scan.first_open);
  for (int code = 0; code < static_cast<int>(sizeof(kFunctionNames) / sizeof(kFunctionNames[0])); ++code) {
    if (name == kFunctionNames[code]) {
      sp.kind = TOKEN_UNARY_OP;
      sp.code = code;
      sp.op_text = name;
      sp.operand = text.substr(scan.first_open);
      return SPLIT_OK;
    }
  }
  std::cout << Msg::kUnregisteredUnary << std::endl;
  return SPLIT_BAD_CALL;
}

// Finds the operator at which text is split (see the class comment). Returns
// SPLIT_OK and fills sp, or prints the error line and returns why.
SplitError FindOperator(const std::string& text, SplitPoint& sp) {
  const OperatorScan scan = ScanOperators(text);
  if (!scan.balanced) {
    std::cout << Msg::kBracketMismatch << std::endl;
    return SPLIT_BAD_BRACKETS;
  }
  if (scan.pos < 0) return ClassifyOperand(text, scan, sp);
  const int n = static_cast<int>(text.size());
  if (scan.kind == TOKEN_BINARY_OP && (scan.pos == 0 || scan.pos == n - 1)) {
    std::cout << Msg::kBinaryMisplaced << std::endl;
    return SPLIT_BINARY_MISPLACED;
  }
  sp.kind = scan.kind;
  sp.code = scan.code;
  sp.op_text = text.substr(scan.pos, 1);
  sp.operand = text.substr(scan.pos + 1);
  if (scan.kind == TOKEN_BINARY_OP) sp.left = text.substr(0, scan.pos);
  return SPLIT_OK;
}

// Splits the whole text into a postfix token list: right operand first, then
// left operand, then the operator, so that the left operand ends on top of the
// stack. An explicit work stack replaces recursion, so deep nesting cannot
// exhaust the call stack.
bool SplitIntoTokens(const std::string& whole, std::vector<Token>& tokens) {
  struct Task {
    bool emit;  // true: append token; false: split text
    std::string text;
    Token token;
  };
  std::vector<Task> work;
  work.push_back(Task{false, whole, Token{}});
  while (!work.empty()) {
    Task task = std::move(work.back());
    work.pop_back();
    if (task.emit) {
      tokens.push_back(std::move(task.token));
      continue;
    }
    const std::string text = StripBrackets(std::move(task.text));
    if (text.empty()) return false;
    SplitPoint sp;
    if (FindOperator(text, sp) != SPLIT_OK) {
      std::cout << Msg::kCannotInterpret << text << std::endl;
      return false;
    }
    if (sp.kind == TOKEN_NUMBER || sp.kind == TOKEN_NAMED_OPERAND) {
      tokens.push_back(Token{text, sp.kind, sp.code});
      continue;
    }
    work.push_back(Task{true, std::string(), Token{sp.op_text, sp.kind, sp.code}});
    if (sp.kind == TOKEN_BINARY_OP) work.push_back(Task{false, std::move(sp.left), Token{}});
    work.push_back(Task{false, std::move(sp.operand), Token{}});
  }
  return true;
}

}  // namespace

CExpressionEvaluator::CExpressionEvaluator() : is_valid(false) {}

CExpressionEvaluator::~CExpressionEvaluator() { DeleteCommands(); }

void CExpressionEvaluator::DeleteCommands() {
  for (CCmd* cmd : commands) delete cmd;
  commands.clear();
}

void CExpressionEvaluator::SetVariable(const CVariable& variable) {
  for (CVariable& existing : variables) {
    if (existing.name != variable.name) continue;
    existing.value = variable.value;
    for (int index : existing.command_indices) {
      if (index >= 0 && static_cast<std::size_t>(index) < commands.size()) {
        commands[index]->SetOperandValue(variable.value);
      }
    }
    return;
  }
  variables.push_back(CVariable(variable.name, variable.value));
}

const CExpressionEvaluator::CVariable* CExpressionEvaluator::FindVariable(const std::string& name) const {
  for (const CVariable& v : variables) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

bool CExpressionEvaluator::SetExpression(const std::string& text) {
  // 1. Forget the previous program.
  is_valid = false;
  expression = text;
  DeleteCommands();
  for (CVariable& v : variables) v.command_indices.clear();

  // 2. Drop blanks and line breaks, then enclosing brackets.
  std::string cleaned;
  cleaned.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\r' && c != '\n') cleaned.push_back(c);
  }
  if (cleaned.size() > kMaxExpressionLength) {
    std::cout << Msg::kCannotInterpret << cleaned << std::endl;
    return false;
  }
  cleaned = StripBrackets(std::move(cleaned));
  if (cleaned.empty()) return false;

  // 3. Split into postfix tokens.
  std::vector<Token> tokens;
  if (!SplitIntoTokens(cleaned, tokens)) return false;

  // 4. One command per token, at the same position.
  for (std::size_t pos = 0; pos < tokens.size(); ++pos) {
    const Token& token = tokens[pos];
    switch (token.kind) {
      case TOKEN_NUMBER: {
        errno = 0;
        const double value = std::strtod(token.text.c_str(), nullptr);
        if (errno == ERANGE && (value == HUGE_VAL || value == -HUGE_VAL)) {
          std::cout << Msg::kDoubleRange << std::endl;
          return false;
        }
        // An underflowing literal keeps its converted value (0 or a denormal).
        commands.push_back(new COperand(value));
        break;
      }
      case TOKEN_NAMED_OPERAND: {
        if (token.code == NAMED_PI) {
          commands.push_back(new COperand(kPi));
          break;
        }
        CVariable* found = nullptr;
        for (CVariable& v : variables) {
          if (v.name == token.text) {
            found = &v;
            break;
          }
        }
        if (found == nullptr) {
          std::cout << Msg::kUnknownOperand << token.text << std::endl;
          return false;
        }
        found->command_indices.push_back(static_cast<int>(pos));
        commands.push_back(new COperand(0.0));
        break;
      }
      case TOKEN_UNARY_OP: commands.push_back(new CUnaryOperator(static_cast<UnaryOpCode>(token.code))); break;
      case TOKEN_BINARY_OP: commands.push_back(new CBinaryOperator(static_cast<BinaryOpCode>(token.code))); break;
    }
  }

  // 5. Give the variable operands their current values.
  is_valid = true;
  for (const CVariable& v : variables) {
    for (int index : v.command_indices) commands[index]->SetOperandValue(v.value);
  }
  return true;
}

double CExpressionEvaluator::Evaluate() const {
  if (!is_valid) return 0.0;
  std::vector<double> stack;
  stack.reserve(128);
  for (const CCmd* cmd : commands) cmd->Execute(stack);
  return stack.empty() ? 0.0 : stack.front();
}

}  // namespace Field
}  // namespace Fem
