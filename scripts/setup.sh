#!/bin/bash
# Installs what building, running and testing Tarnwick needs on Debian 12,
# only the packages that are missing.
set -eu

packages=(
  cmake make g++                      # the build
  clang libclang-rt-14-dev            # the fuzz build (libFuzzer)
  libgtest-dev libbenchmark-dev       # tests and benchmarks
  libeigen3-dev libspectra-dev        # independent reference solvers in tests and benchmarks only
  libgmp-dev                          # exact rational references of the geometry tests only
  libsuitesparse-dev                  # the sparse Cholesky preconditioner (CHOLMOD)
  libopenblas0-openmp                 # its dense kernels, linked by path (cmake/FindCHOLMOD.cmake): safe to call from several threads
  python3 python3-meshio              # reading back the command-line tool's exports in tests
  python3-vtk9                        # the quadratic-tetrahedron VTK export, read by VTK's own reader in tests
  nlohmann-json3-dev libpugixml-dev libdxflib-dev   # design files, SVG and DXF drawings
  python3-ezdxf                       # an independent reader of the DXF exports in tests
  freeglut3-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri   # window and drawing
  libasound2-dev                      # the tone
  xvfb xdotool imagemagick x11-apps   # virtual display, mouse, screenshots, quick window grabs (xwd)
  dpkg-dev file                       # the Debian package: cpack's dependency list (dpkg-shlibdeps)
  man-db desktop-file-utils           # checks of the installed manual pages and desktop entry
  tesseract-ocr                       # the desktop tests read the window's readout from screenshots
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: installing packages needs root; run as root or install sudo" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
