#!/bin/bash
# cmake --install into a scratch prefix, then the installed programs as a user
# runs them: from another working directory, with nothing of the build tree.
# Usage: install_test.sh BUILD_DIR WORK_DIR VERSION DATA_DIR GUI(ON|OFF)
set -u
build=$1
work=$2
version=$3
data=$4
gui=$5
source "$(dirname "$0")/install_lib.sh"

rm -rf "$work"
mkdir -p "$work/run"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "cmake --install: status $?"
  exit 1
}

expect_files "$prefix" bin/tarnwick-solve share/man/man1/tarnwick-solve.1.gz bin/tarnwick-tune \
  share/man/man1/tarnwick-tune.1.gz \
  share/doc/tarnwick/README.md share/doc/tarnwick/CHANGELOG.md
[ "$gui" = ON ] && expect_files "$prefix" bin/tarnwick share/man/man1/tarnwick.1.gz share/tarnwick/cancel.ppm \
  share/applications/tarnwick.desktop share/icons/hicolor/scalable/apps/tarnwick.svg
[ -f "$prefix/share/tarnwick/cancel.ppm" ] && { cmp -s "$data/cancel.ppm" "$prefix/share/tarnwick/cancel.ppm" \
  || fail "share/tarnwick/cancel.ppm differs from the data folder's"; }

run_installed "$prefix/bin" "$work/run" "$version" "$data" "$gui"
check_installed_files "$prefix"

# Nothing of the build folder is compiled into the programs' constant data
# (the debugging sections may name it; they are not read at run time).
for program in "$prefix"/bin/*; do
  readelf -p .rodata "$program" 2>/dev/null | grep -qF "$build/" && fail "$(basename "$program") holds a path of the build folder"
done

if [ $failures -eq 0 ]; then
  rm -rf "$prefix"
  echo "all install checks passed"
fi
exit $failures
