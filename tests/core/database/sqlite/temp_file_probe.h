#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace shelvora::testing {

// The bytes on disk of each of the engine's temporary files this process holds open. The engine
// removes them from their folder as it opens them; they stay reachable through the descriptor.
inline std::vector<std::string> openTemporaryFileBytes() {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        const auto target = fs::read_symlink(entry.path(), error);
        if (error) continue;
        const std::string name = target.string();
        if (name.find("etilqs_") == std::string::npos) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Whether any of those files holds `text`, and how many bytes they hold in all.
struct TemporaryFileScan {
    bool holdsText = false;
    std::size_t bytes = 0;
    std::size_t files = 0;
};

inline TemporaryFileScan scanTemporaryFiles(const std::string& text) {
    TemporaryFileScan scan;
    for (const auto& bytes : openTemporaryFileBytes()) {
        ++scan.files;
        scan.bytes += bytes.size();
        if (bytes.find(text) != std::string::npos) scan.holdsText = true;
    }
    return scan;
}

}  // namespace shelvora::testing
