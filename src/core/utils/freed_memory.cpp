#include "core/utils/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace shelvora {

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace shelvora
