# The Debian package: `cpack -G DEB` in the build folder (after a build) writes
# tarnwick_<version>_<arch>.deb with what cmake --install installs, under /usr.
# Its Depends line is computed from the programs' shared libraries
# (dpkg-shlibdeps, Debian's dpkg-dev), and names the libraries they load.
if(TARNWICK_FUZZ)
  return()
endif()

set(TARNWICK_PACKAGE_MAINTAINER "Tarnwick developers <tarnwick@localhost>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_CONTACT ${TARNWICK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tune percussion bars by shaping their outline")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tarnwick is for makers of tuned percussion bars (marimba, xylophone and\n"
  "vibraphone bars, chimes, tuned plates). In its window you drag the outline\n"
  "of a flat bar; while it changes, Tarnwick meshes it, extrudes it into a\n"
  "solid and recomputes the lowest vibration mode, lights the pitch on a\n"
  "one-octave keyboard and sounds it.\n"
  "\n"
  "tarnwick-solve computes the lowest modes of a bar from an outline file\n"
  "without a display: frequencies with the nearest note and its deviation in\n"
  "cents, in the program's model or in physical units for a material, as a\n"
  "table or JSON, with exports of the matrices and mode shapes.\n"
  "\n"
  "tarnwick-tune cuts the underside of a bar's side profile until its first\n"
  "partial sounds a target note and the next ones target ratios (1:4:10),\n"
  "and writes the profile with drawings and a table of depths for the shop.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Named here: CHOLMOD and the kernels it runs on, OpenBLAS's OpenMP build,
# which the programs load by path on first use (linsys/CholmodLibrary.h,
# cmake/FindCHOLMOD.cmake) and dpkg-shlibdeps therefore does not see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CHOLMOD_DEBIAN_PACKAGE}, libopenblas0-openmp")
# The package file goes into the build folder's packages/ (cpack -B overrides).
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

include(CPack)
