/*
 * Defines the CHOLMOD functions that linsys calls as forwarders to a library opened while the
 * program runs. The first forwarder or LoadCholmodLibrary call to arrive triggers the load:
 * kernels first, then CHOLMOD, then a lookup of each function by name. The outcome, good or bad,
 * is kept in one shared object that later calls only read. When the load failed, a forwarder
 * returns 0 or null and touches none of its arguments, so callers have to check results or ask
 * LoadCholmodLibrary first.
 */
#include "linsys/CholmodLibrary.h"

#include <cholmod.h>
#include <dlfcn.h>

#include <cstdlib>

namespace {

// The files cmake/FindCHOLMOD.cmake found (linsys/CMakeLists.txt). The dense
// kernels CHOLMOD is to run on, in load order (each before the libraries that
// name it), then the library itself by its run-time name.
const char* const kCholmodKernelPaths[] = {TARNWICK_OPENBLAS_LIBRARY, TARNWICK_BLAS_LIBRARY, TARNWICK_LAPACK_LIBRARY};
const char* const kCholmodPath = TARNWICK_CHOLMOD_LIBRARY_PATH;

// Every function of the library that linsys calls: its own, looked up by name.
#define TARNWICK_CHOLMOD_FUNCTIONS(X) \
  X(cholmod_start)                    \
  X(cholmod_finish)                   \
  X(cholmod_allocate_sparse)          \
  X(cholmod_free_sparse)              \
  X(cholmod_copy_sparse)              \
  X(cholmod_allocate_dense)           \
  X(cholmod_free_dense)               \
  X(cholmod_free_factor)              \
  X(cholmod_copy_factor)              \
  X(cholmod_amd)                      \
  X(cholmod_analyze)                  \
  X(cholmod_analyze_p)                \
  X(cholmod_factorize)                \
  X(cholmod_solve2)

// The function list is expanded into one pointer per entry, typed from the declaration in
// cholmod.h. The leading :: is needed because each member has the same name as the global function
// it points to.
struct CCholmodLibrary {
#define TARNWICK_CHOLMOD_POINTER(name) decltype(&::name) name = nullptr;
  TARNWICK_CHOLMOD_FUNCTIONS(TARNWICK_CHOLMOD_POINTER)
#undef TARNWICK_CHOLMOD_POINTER
  bool loaded = false;
  // Stays empty when loaded is true, since it is written only on a path that ends in failure.
  std::string reason;  // why not, when not loaded
};

// Opens one file into the global scope (the library's dependencies are then
// matched to it by name, and the thread settings of Preconditioner_Cholesky
// find the kernels' functions); null with reason.
void* OpenGlobal(const char* path, std::string& reason) {
  void* handle = dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
  if (handle != nullptr) return handle;
  // dlerror may return null, so it is tested before a string is built from it.
  const char* message = dlerror();
  reason = message != nullptr ? message : std::string(path) + ": cannot be loaded";
  return nullptr;
}

CCholmodLibrary Load() {
  CCholmodLibrary library;
  // The first kernel that fails to open ends the load with loaded still false, every pointer null
  // and that kernel's message as the reason.
  for (const char* path : kCholmodKernelPaths)
    if (OpenGlobal(path, library.reason) == nullptr) return library;
  // The environment variable replaces only the CHOLMOD path, not the kernels, and an empty value
  // counts as unset. It is read during the single load, so changing it afterwards has no effect.
  const char* override_path = std::getenv("TARNWICK_CHOLMOD_LIBRARY");
  const char* path = override_path != nullptr && override_path[0] != '\0' ? override_path : kCholmodPath;
  void* handle = OpenGlobal(path, library.reason);
  bool all = handle != nullptr;
// Looking up through the handle matters: a global search could find the forwarders below, which
// have the same names, and they would call themselves. After the first missing function all is
// false, so the remaining pointers become null and the reason keeps that first name. If
// cholmod_amd is missing, for example, the reason ends in "has no function cholmod_amd" and
// cholmod_analyze is not looked up.
#define TARNWICK_CHOLMOD_RESOLVE(name)                                                      \
  library.name = all ? reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)) : nullptr; \
  if (all && library.name == nullptr) {                                                     \
    library.reason = std::string(path) + ": has no function " #name;                        \
    all = false;                                                                            \
  }
  TARNWICK_CHOLMOD_FUNCTIONS(TARNWICK_CHOLMOD_RESOLVE)
#undef TARNWICK_CHOLMOD_RESOLVE
  library.loaded = all;
  // The handles are dropped without dlclose, which keeps the libraries mapped and the stored
  // pointers valid.
  return library;
}

// The library's FALSE.
constexpr int kFailed = 0;

// The local static runs Load once, even when several threads arrive together. A failed load is not
// retried.
const CCholmodLibrary& Library() {
  static const CCholmodLibrary library = Load();
  return library;
}

}  // namespace

namespace LsSol {

// The reason is written only on failure and may be null when the caller wants just the answer.
bool LoadCholmodLibrary(std::string* reason) {
  const CCholmodLibrary& library = Library();
  if (!library.loaded && reason != nullptr) *reason = library.reason;
  return library.loaded;
}

}  // namespace LsSol

// The forwarders: the library's function once it is loaded, else its failure
// result.
extern "C" {

int cholmod_start(cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_start(common) : kFailed;
}

int cholmod_finish(cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_finish(common) : kFailed;
}

cholmod_sparse* cholmod_allocate_sparse(size_t nrow, size_t ncol, size_t nzmax, int sorted, int packed, int stype,
                                        int xtype, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_allocate_sparse(nrow, ncol, nzmax, sorted, packed, stype, xtype, common) : nullptr;
}

// Without the library the caller's pointer is not reset to null, unlike after a real free.
int cholmod_free_sparse(cholmod_sparse** a, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_free_sparse(a, common) : kFailed;
}

cholmod_sparse* cholmod_copy_sparse(cholmod_sparse* a, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_copy_sparse(a, common) : nullptr;
}

cholmod_dense* cholmod_allocate_dense(size_t nrow, size_t ncol, size_t d, int xtype, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_allocate_dense(nrow, ncol, d, xtype, common) : nullptr;
}

int cholmod_free_dense(cholmod_dense** x, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_free_dense(x, common) : kFailed;
}

int cholmod_free_factor(cholmod_factor** factor, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_free_factor(factor, common) : kFailed;
}

cholmod_factor* cholmod_copy_factor(cholmod_factor* factor, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_copy_factor(factor, common) : nullptr;
}

// On the fallback path perm is left unwritten, so it must not be used after a 0.
int cholmod_amd(cholmod_sparse* a, int* fset, size_t fsize, int* perm, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_amd(a, fset, fsize, perm, common) : kFailed;
}

cholmod_factor* cholmod_analyze(cholmod_sparse* a, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_analyze(a, common) : nullptr;
}

cholmod_factor* cholmod_analyze_p(cholmod_sparse* a, int* user_perm, int* fset, size_t fsize, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_analyze_p(a, user_perm, fset, fsize, common) : nullptr;
}

// The fallback does not set the status in common, so the return value is the only sign of a
// missing library.
int cholmod_factorize(cholmod_sparse* a, cholmod_factor* factor, cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_factorize(a, factor, common) : kFailed;
}

// With no library the output handles keep their previous contents, so a result of 0 has to be
// caught before the solution is read.
int cholmod_solve2(int sys, cholmod_factor* factor, cholmod_dense* b, cholmod_sparse* bset, cholmod_dense** x_handle,
                   cholmod_sparse** xset_handle, cholmod_dense** y_handle, cholmod_dense** e_handle,
                   cholmod_common* common) {
  const CCholmodLibrary& l = Library();
  return l.loaded ? l.cholmod_solve2(sys, factor, b, bset, x_handle, xset_handle, y_handle, e_handle, common) : kFailed;
}

}  // extern "C"
