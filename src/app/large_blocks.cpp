#include "app/large_blocks.h"

#include <malloc.h>

namespace ornix {

// Left to itself the allocator raises this bound each time a large block is freed, and from then on
// keeps such blocks (pictures, frame buffers, a decoder's frames) in its per-thread heaps. With
// decoders, receivers and their threads replaced at every reconnection, those heaps only grew: in
// the fault soak one of them went from 3 to 10 MB in seven minutes while the heap in use stayed
// flat. Pictures are the one large block taken at the frame rate, and the video window hands them
// back for reuse.
void MapLargeBlocksOnTheirOwn() { mallopt(M_MMAP_THRESHOLD, 512 * 1024); }

}  // namespace ornix
