#pragma once

namespace shelvora {

// Starts the cryptographic library (the store's cipher, and every encryption and digest of the
// program, use it) so that it keeps its state until the process ends. By itself it frees that
// state in an exit handler, while a thread may still be using it: a store left open at exit
// copying its log aside, or reading pages, then met freed locks and crashed the process. The
// system takes the memory back at exit anyway. Only the library's first start decides, so this
// comes before any other use of it (main's first step, and the engine's preparation); later calls
// do nothing.
void keepCryptoLibraryUntilExit();

}  // namespace shelvora
