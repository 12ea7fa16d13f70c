// Compiles and evaluates arbitrary text: no input may crash the evaluator, read
// outside its buffers or run without end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fem/field/Evaluator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The evaluator prints its error lines; keep the fuzzer's output readable.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Fem::Field::CExpressionEvaluator;
  CExpressionEvaluator eval;
  eval.SetVariable(CExpressionEvaluator::CVariable("x", 1.5));
  eval.SetVariable(CExpressionEvaluator::CVariable("y", -2.0));
  eval.SetVariable(CExpressionEvaluator::CVariable("z", 0.0));
  eval.SetVariable(CExpressionEvaluator::CVariable("t", 1e300));
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool ok = eval.SetExpression(text);
  if (ok != eval.IsValid()) std::abort();
  for (const auto& v : eval.Variables()) {
    for (int index : v.command_indices) {
      if (index < 0 || static_cast<std::size_t>(index) >= eval.CommandCount()) std::abort();
    }
  }
  volatile double sink = eval.Evaluate();
  eval.SetVariable(CExpressionEvaluator::CVariable("x", -1e-300));
  sink = eval.Evaluate();
  (void)sink;
  // Compiling again on the same object must forget the earlier program cleanly.
  eval.SetExpression(text.substr(0, size / 2));
  sink = eval.Evaluate();
  return 0;
}
