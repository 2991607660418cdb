#include "foundation/DynArray.h"

#include <cinttypes>
#include <cstdio>

namespace dynarray_detail {

namespace {
void* HeapRealloc(void* old, std::size_t bytes) { return std::realloc(old, bytes); }
}  // namespace

ReallocFn gRealloc = HeapRealloc;

void GrowthFailed(std::size_t elementSize, i64 elements) {
  // Straight to stderr: the process ends here and the line must be seen even when the
  // debug output is switched off.
  std::fprintf(stderr, "DynArray: out of memory growing to %" PRId64 " elements of %zu bytes\n",
               elements, elementSize);
  std::fflush(stderr);
  std::abort();
}

}  // namespace dynarray_detail
