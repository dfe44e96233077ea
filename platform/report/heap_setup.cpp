#include "heap_setup.h"

#include <malloc.h>

namespace report {

void KeepFreedMemoryForReuse() {
    // Only blocks above 64 MB come from their own mapping, and the top of the heap goes back
    // to the system only when more than 128 MB of it are free.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

}  // namespace report
