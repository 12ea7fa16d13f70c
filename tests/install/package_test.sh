#!/bin/bash
# The Debian package of the built tree: cpack -G DEB, its control fields and
# contents read back with dpkg-deb, then installed into a scratch root with
# dpkg (as root) or unpacked (otherwise), run from there, and removed.
# Usage: package_test.sh BUILD_DIR WORK_DIR VERSION DATA_DIR GUI(ON|OFF)
# Exits 77 (skipped) without the Debian tools the package needs.
set -u
build=$1
work=$2
version=$3
data=$4
gui=$5
source "$(dirname "$0")/install_lib.sh"

for tool in dpkg-deb dpkg-shlibdeps file; do
  command -v $tool >/dev/null || { echo "SKIP: $tool missing (apt-get install dpkg-dev file)"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work/run"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack: status $?"
  exit 1
}
debs=("$work"/package/tarnwick_"$version"_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: no tarnwick_${version}_*.deb"; exit 1; }
dpkg-deb -I "$deb" >"$work/info.txt"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tarnwick ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
grep -q 'percussion bars' <<<"$(field Description)" || fail "Description: $(field Description)"
# Depends comes from the programs' libraries (dpkg-shlibdeps), not from a list,
# but for CHOLMOD and the BLAS build, which they load by path on first use.
depends=$(field Depends)
needed=(libc6 libstdc++6 libcholmod libopenblas0-openmp)  # loaded by path (linsys/CholmodLibrary.h)
[ "$gui" = ON ] && needed+=(libasound2 libglut)
for package in "${needed[@]}"; do
  grep -q "$package" <<<"$depends" || fail "Depends has no $package: $depends"
done

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
expected=(./usr/bin/tarnwick-solve ./usr/share/man/man1/tarnwick-solve.1.gz ./usr/bin/tarnwick-tune
  ./usr/share/man/man1/tarnwick-tune.1.gz)
[ "$gui" = ON ] && expected+=(./usr/bin/tarnwick ./usr/share/man/man1/tarnwick.1.gz
  ./usr/share/applications/tarnwick.desktop ./usr/share/icons/hicolor/scalable/apps/tarnwick.svg
  ./usr/share/tarnwick/cancel.ppm)
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/contents.txt" || fail "the package has no $path"
done

root=$work/root
if [ "$(id -u)" -eq 0 ] && command -v dpkg >/dev/null; then
  # A root of its own with an empty package database: the dependencies are the
  # machine's, so they are not looked for there.
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  install_dpkg() { dpkg --root="$root" --log="$work/dpkg.log" --force-depends "$@"; }
  install_dpkg -i "$deb" >"$work/dpkg-install.log" 2>&1 || { cat "$work/dpkg-install.log"; fail "dpkg -i: status $?"; }
  run_installed "$root/usr/bin" "$work/run" "$version" "$data" "$gui"
  check_installed_files "$root/usr"
  install_dpkg -r tarnwick >"$work/dpkg-remove.log" 2>&1 || { cat "$work/dpkg-remove.log"; fail "dpkg -r: status $?"; }
  left=$(find "$root/usr" -type f 2>/dev/null)
  [ -z "$left" ] || fail "files left after dpkg -r: $left"
  dpkg --root="$root" -s tarnwick 2>/dev/null | grep -q '^Status: install ok installed' && fail "still installed after dpkg -r"
else
  dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x: status $?"
  run_installed "$root/usr/bin" "$work/run" "$version" "$data" "$gui"
  check_installed_files "$root/usr"
fi

if [ $failures -eq 0 ]; then
  rm -rf "$root" "$work/package/_CPack_Packages"
  echo "all package checks passed ($(basename "$deb"))"
fi
exit $failures
