#pragma once

#include <string>
#include <vector>

namespace shelvora {

struct ZipMemoryEntry {
    std::string name;  // UTF-8
    std::string content;
    bool compress = true;  // Deflate; false stores the bytes as they are
};

// A ZIP archive built in memory with the entries in the given order, each with the file mode
// 0644. Throws std::runtime_error with libzip's reason when it cannot be built.
std::string writeZipInMemory(const std::vector<ZipMemoryEntry>& entries);

}  // namespace shelvora
