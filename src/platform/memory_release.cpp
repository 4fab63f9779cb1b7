#include "platform/memory_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tob {

void returnFreedMemoryPromptly() {
#if defined(__GLIBC__)
    // Setting them at all keeps the library from raising them later.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

}  // namespace tob
