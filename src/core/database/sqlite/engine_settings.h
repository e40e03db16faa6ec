#pragma once

namespace shelvora::sqlite {

// Settles the engine's process-wide settings before its first use; every opening of a database
// calls it first, and later calls do nothing. The engine then keeps no tally of the memory it
// holds: nothing in the program reads that tally or sets a heap limit, and keeping it takes a
// process-wide lock around every allocation and release the engine makes. Its temporary files are
// encrypted (registerEncryptedTempFiles), and the cipher's library keeps its state until the
// process ends (keepCryptoLibraryUntilExit). Page caches take their pages one at a time, never a
// first block of them at once.
void prepareEngine();

}  // namespace shelvora::sqlite
