#ifndef TARNWICK_LINSYS_CHOLMODLIBRARY_H
#define TARNWICK_LINSYS_CHOLMODLIBRARY_H

#include <string>

namespace LsSol {

// The sparse Cholesky library (CHOLMOD) is loaded into the process only when
// a factor is first needed, so that a program that does not factor anything
// (usage text, bad input, the ILU) does not map it and the dozen libraries it
// depends on. linsys defines the library's functions that it calls (same
// names and signatures as in cholmod.h): each forwards to the library's own,
// looked up once on first use. Before the library, the dense kernels it is to
// run on are loaded by the paths the build found (OpenBLAS built for OpenMP,
// cmake/FindCHOLMOD.cmake), into the process' global scope, so that the
// library's libblas.so.3 and liblapack.so.3 are those whatever the system's
// alternatives point at.
//
// The environment variable TARNWICK_CHOLMOD_LIBRARY, when set, names the file
// to load in place of the library the build found.

// Loads the kernels and the library unless done already (thread-safe; the
// first call decides for the process). True when the library is there; false,
// with reason (when given) saying which file could not be loaded and why, when
// it is not. Until it is loaded every forwarded function fails as the library
// reports failure (FALSE, or a null pointer) without touching its arguments.
bool LoadCholmodLibrary(std::string* reason = nullptr);

}  // namespace LsSol

#endif
