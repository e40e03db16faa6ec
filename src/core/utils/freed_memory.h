#pragma once

namespace shelvora {

// Hands the heap's freed pages back to the system where the C library can (glibc: every arena,
// a worker thread's among them). A long step on one worker otherwise keeps its peak resident
// after it ends, and a later step on another worker adds its own on top.
void returnFreedMemory();

}  // namespace shelvora
