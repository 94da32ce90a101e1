#pragma once
// How the program's memory allocator treats large blocks.

namespace ornix {

// Blocks of 512 KB and more are mapped on their own and go back to the system when freed. Called
// once at start-up, before any thread is started.
void MapLargeBlocksOnTheirOwn();

}  // namespace ornix
