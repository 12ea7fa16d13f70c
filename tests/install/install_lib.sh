# Checks shared by the install and package tests, sourced by them.

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect_files ROOT PATH...: each PATH exists under ROOT as a regular file.
expect_files() {
  local root=$1
  shift
  for path in "$@"; do
    [ -f "$root/$path" ] || fail "$path not installed"
  done
}

# run_installed BIN_DIR RUN_DIR VERSION DATA_DIR GUI: the installed programs'
# --version, and one solve of the example outline, named relative to RUN_DIR,
# an empty working directory away from the build.
run_installed() {
  local bin=$1 run=$2 version=$3 data=$4 gui=$5
  cp "$data/waisted_bar.txt" "$run/bar.txt"
  local out
  out=$(cd "$run" && "$bin/tarnwick-solve" --version 2>&1)
  [ $? -eq 0 ] || fail "tarnwick-solve --version: status not 0"
  [ "$out" = "tarnwick-solve $version" ] || fail "tarnwick-solve --version printed '$out'"
  out=$(cd "$run" && "$bin/tarnwick-tune" --version 2>&1)
  [ $? -eq 0 ] || fail "tarnwick-tune --version: status not 0"
  [ "$out" = "tarnwick-tune $version" ] || fail "tarnwick-tune --version printed '$out'"
  out=$(cd "$run" && "$bin/tarnwick-solve" --modes 1 bar.txt 2>&1)
  [ $? -eq 0 ] || fail "installed solve: status not 0: $out"
  # The waisted bar's first mode in the program's model: 680.9702.
  grep -qE '^ +1 +680\.97[0-9]* +F5 ' <<<"$out" || fail "installed solve: no mode 1 at 680.97 Hz: $out"
  if [ "$gui" = ON ]; then
    out=$(cd "$run" && "$bin/tarnwick" --version 2>&1)
    [ $? -eq 0 ] || fail "tarnwick --version: status not 0"
    [ "$out" = "tarnwick $version" ] || fail "tarnwick --version printed '$out'"
  fi
}

# check_installed_files ROOT: the manual pages render without warnings, the
# desktop entry and the icon are well formed, where the tools for it are
# installed.
check_installed_files() {
  local root=$1
  if command -v man >/dev/null; then
    for page in "$root"/share/man/man1/*.1.gz; do
      local warnings
      warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
      [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    done
  fi
  local entry=$root/share/applications/tarnwick.desktop
  if [ -f "$entry" ] && command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "tarnwick.desktop does not validate"
  fi
  local icon=$root/share/icons/hicolor/scalable/apps/tarnwick.svg
  if [ -f "$icon" ] && command -v xmllint >/dev/null; then
    xmllint --noout "$icon" || fail "tarnwick.svg is not well-formed XML"
  fi
}
