/*
 * Splits the command line into the program's own settings and the words handed on to the toolkit.
 * Each argument is tried against the three named options, then as a dashed toolkit option, and
 * otherwise taken as the design to open. TakeOption moves the loop's index past a value it takes,
 * so parsing resumes at the next unread word. The first error ends the parse with a message.
 */
#include "app/shell/ShellOptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A4 outside this range is a typing error, not a tuning.
constexpr double kLowestA4 = 100.0;
constexpr double kHighestA4 = 1000.0;

// The value of option `name` at argv[i] ("--name VALUE" or "--name=VALUE"):
// true when argv[i] is that option; value empty and missing true when it has none.
bool TakeOption(const char* name, int argc, const char* const* argv, int& i, std::string& value, bool& missing) {
  const std::size_t n = std::strlen(name);
  // Matching the prefix is not enough: "--a4x" passes here, fails both tests below and goes to the
  // toolkit.
  if (std::strncmp(argv[i], name, n) != 0) return false;
  if (argv[i][n] == '=') {
    value = argv[i] + n + 1;
    missing = false;
    return true;
  }
  if (argv[i][n] != '\0') return false;
  // The next word is taken whatever it looks like: "--log -x" names the file "-x".
  missing = i + 1 >= argc;
  if (!missing) value = argv[++i];
  return true;
}

// The toolkit's options that take no value.
bool IsToolkitFlag(const char* arg) {
  for (const char* flag : {"-direct", "-indirect", "-iconic", "-gldebug", "-sync"})
    if (std::strcmp(arg, flag) == 0) return true;
  return false;
}

}  // namespace

bool ParseShellOptions(int argc, const char* const* argv, ShellOptions& options, std::string& error) {
  options = ShellOptions();
  if (argc > 0) options.toolkit_args.emplace_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    std::string value;
    bool missing = false;
    if (TakeOption("--a4", argc, argv, i, value, missing)) {
      char* end = nullptr;
      const double hz = missing ? 0.0 : std::strtod(value.c_str(), &end);
      // missing is tested first because end is still null then. "442Hz" fails at *end, and
      // isfinite stops "nan", which would pass both range comparisons.
      if (missing || end == value.c_str() || *end != '\0' || !std::isfinite(hz) || hz < kLowestA4 || hz > kHighestA4) {
        error = "--a4 needs a frequency in hertz between 100 and 1000";
        return false;
      }
      options.a4_hz = hz;
      options.is_a4_given = true;
    } else if (TakeOption("--log", argc, argv, i, value, missing)) {
      if (missing || value.empty()) {
        error = "--log needs a file name";
        return false;
      }
      options.log_file = value;
    } else if (TakeOption("--solver", argc, argv, i, value, missing)) {
      if (missing || (value != "cholesky" && value != "ilu")) {
        error = "--solver needs cholesky or ilu";
        return false;
      }
      options.is_ilu = value == "ilu";
    } else if (argv[i][0] == '-') {
      options.toolkit_args.emplace_back(argv[i]);
      // "-display :1" keeps both words together, while "-sync bar" leaves "bar" to be read as the
      // design.
      if (!IsToolkitFlag(argv[i]) && i + 1 < argc && argv[i + 1][0] != '-')
        options.toolkit_args.emplace_back(argv[++i]);
    } else if (options.design_file.empty()) {
      options.design_file = argv[i];
    } else {
      error = "one design at a time: " + options.design_file + " and " + argv[i];
      return false;
    }
  }
  return true;
}
