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
# The programs link its libblas.so.3, liblapack.so.3 and libopenblas.so.0 by
# path and need them even where nothing of theirs calls them (no
# --as-needed), with a run path to their folder: the loader maps a program's
# own libraries first, so CHOLMOD's libblas.so.3 and liblapack.so.3 are these,
# whatever the alternatives say (CHOLMOD's own run path only names its folder,
# where the alternatives' links are).
#
# Defines CHOLMOD_FOUND, CHOLMOD_INCLUDE_DIR, CHOLMOD_LIBRARY,
# CHOLMOD_BLAS_LIBRARY, CHOLMOD_LAPACK_LIBRARY, CHOLMOD_OPENBLAS_LIBRARY and the
# imported target
# CHOLMOD::CHOLMOD (with the kernels and the run path).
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

if(CHOLMOD_FOUND AND NOT TARGET CHOLMOD::CHOLMOD)
  add_library(CHOLMOD::CHOLMOD UNKNOWN IMPORTED)
  set_target_properties(CHOLMOD::CHOLMOD PROPERTIES
    IMPORTED_LOCATION "${CHOLMOD_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${CHOLMOD_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES
      "-Wl,--push-state,--no-as-needed;${CHOLMOD_LAPACK_LIBRARY};${CHOLMOD_BLAS_LIBRARY};${CHOLMOD_OPENBLAS_LIBRARY};-Wl,--pop-state")
endif()
