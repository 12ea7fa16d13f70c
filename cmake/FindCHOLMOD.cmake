# FindCHOLMOD: the sparse Cholesky library of SuiteSparse and the dense kernels
# it runs on.
# Debian installs its headers in /usr/include/suitesparse and libcholmod
# beside the other libraries; other layouts are found through CHOLMOD_ROOT
# or CMAKE_PREFIX_PATH.
#
# CHOLMOD calls BLAS and LAPACK through libblas.so.3 and liblapack.so.3, which
# the system's alternatives point at whichever implementation ranks highest or
# was chosen by hand. The programs name theirs instead: OpenBLAS built for
# OpenMP (Debian's libopenblas0-openmp, folder CHOLMOD_BLAS_DIR). Its kernels
# are as fast as the serial build's, and threads may call them at once: it
# takes its work buffers slot by slot (the serial build keeps them without
# locks, the pthread build behind one lock for the whole process), which is
# what a set of bars solved on every core needs. linsys runs each call on the
# calling thread (Preconditioner_Cholesky).
# The programs do not link CHOLMOD: linsys loads it on first use
# (linsys/CholmodLibrary.h), after loading these kernels by path
# (libopenblas.so.0, libblas.so.3, liblapack.so.3) into the process' global
# scope. The loader matches CHOLMOD's libblas.so.3 and liblapack.so.3 to the
# libraries already there by name, so they are these, whatever the
# alternatives say (CHOLMOD's own run path only names its folder, where the
# alternatives' links are).
#
# Defines CHOLMOD_FOUND, CHOLMOD_INCLUDE_DIR, CHOLMOD_LIBRARY, its run-time
# name CHOLMOD_RUNTIME_LIBRARY (the file of its soname, lib*.so.N) and the
# Debian package that has it, CHOLMOD_DEBIAN_PACKAGE (libcholmodN by Debian's
# naming of shared-library packages), CHOLMOD_BLAS_LIBRARY,
# CHOLMOD_LAPACK_LIBRARY, CHOLMOD_OPENBLAS_LIBRARY, and the imported target
# CHOLMOD::Headers (the include folder only).
find_path(CHOLMOD_INCLUDE_DIR cholmod.h PATH_SUFFIXES suitesparse)
find_library(CHOLMOD_LIBRARY NAMES cholmod)
set(CHOLMOD_BLAS_DIR "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-openmp"
    CACHE PATH "Folder of the BLAS and LAPACK that CHOLMOD runs on (libblas.so.3, liblapack.so.3)")
find_library(CHOLMOD_BLAS_LIBRARY NAMES libblas.so.3 PATHS "${CHOLMOD_BLAS_DIR}" NO_DEFAULT_PATH)
find_library(CHOLMOD_LAPACK_LIBRARY NAMES liblapack.so.3 PATHS "${CHOLMOD_BLAS_DIR}" NO_DEFAULT_PATH)
find_library(CHOLMOD_OPENBLAS_LIBRARY NAMES libopenblas.so.0 PATHS "${CHOLMOD_BLAS_DIR}" NO_DEFAULT_PATH)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(CHOLMOD
  REQUIRED_VARS CHOLMOD_LIBRARY CHOLMOD_INCLUDE_DIR CHOLMOD_BLAS_LIBRARY CHOLMOD_LAPACK_LIBRARY
                CHOLMOD_OPENBLAS_LIBRARY
  REASON_FAILURE_MESSAGE "scripts/setup.sh installs CHOLMOD (libsuitesparse-dev) and its kernels (libopenblas0-openmp)")
mark_as_advanced(CHOLMOD_INCLUDE_DIR CHOLMOD_LIBRARY CHOLMOD_BLAS_DIR CHOLMOD_BLAS_LIBRARY CHOLMOD_LAPACK_LIBRARY
                 CHOLMOD_OPENBLAS_LIBRARY)

if(CHOLMOD_FOUND)
  get_filename_component(cholmod_real "${CHOLMOD_LIBRARY}" REALPATH)
  get_filename_component(cholmod_dir "${cholmod_real}" DIRECTORY)
  get_filename_component(cholmod_file "${cholmod_real}" NAME)
  set(CHOLMOD_RUNTIME_LIBRARY "${cholmod_real}")
  set(CHOLMOD_DEBIAN_PACKAGE "")
  if(cholmod_file MATCHES "^lib([a-z]+)\\.so\\.([0-9]+)")
    if(EXISTS "${cholmod_dir}/lib${CMAKE_MATCH_1}.so.${CMAKE_MATCH_2}")
      set(CHOLMOD_RUNTIME_LIBRARY "${cholmod_dir}/lib${CMAKE_MATCH_1}.so.${CMAKE_MATCH_2}")
    endif()
    set(CHOLMOD_DEBIAN_PACKAGE "lib${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  endif()
  set(CHOLMOD_RUNTIME_LIBRARY "${CHOLMOD_RUNTIME_LIBRARY}" CACHE INTERNAL "CHOLMOD by its soname")
  set(CHOLMOD_DEBIAN_PACKAGE "${CHOLMOD_DEBIAN_PACKAGE}" CACHE INTERNAL "the Debian package of CHOLMOD")
endif()

if(CHOLMOD_FOUND AND NOT TARGET CHOLMOD::Headers)
  add_library(CHOLMOD::Headers INTERFACE IMPORTED)
  set_target_properties(CHOLMOD::Headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CHOLMOD_INCLUDE_DIR}")
endif()
