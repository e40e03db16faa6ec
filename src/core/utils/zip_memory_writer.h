#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace shelvora {

// Writes piece `index` (0, 1, 2, ...) of an entry by appending it to `out`; false once `index` is
// past the last piece. It may be called for the same piece more than once, so a piece must come
// out the same each time.
using ZipEntryPieces = std::function<bool(std::size_t index, std::string& out)>;

struct ZipMemoryEntry {
    std::string name;  // UTF-8
    std::string content;
    bool compress = true;  // Deflate; false stores the bytes as they are
    // Deflate level from 1 (fastest) to 9 (smallest); 0 leaves libzip's default.
    int level = 0;
    // When set, the entry's bytes are these pieces instead of `content`: a large part is then
    // compressed while it is written rather than held whole.
    ZipEntryPieces pieces;
};

// A ZIP archive built in memory with the entries in the given order, each with the file mode
// 0644. Throws std::runtime_error with libzip's reason when it cannot be built; an exception
// thrown by an entry's pieces reaches the caller as it was thrown.
std::string writeZipInMemory(const std::vector<ZipMemoryEntry>& entries);

}  // namespace shelvora
