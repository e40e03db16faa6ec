#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "core/services/copy_resource_plan.h"
#include "core/utils/sha256_stream.h"

namespace shelvora::copy_resource {
namespace {

constexpr std::size_t kCopyChunkBytes = 256 * 1024;

}  // namespace

namespace {

// Reads `from` in pieces, hashing each and writing it to `out` when given.
FileDigest streamThroughHash(const std::filesystem::path& from, std::ofstream* out) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw ResourceFileFailure("cannot read " + from.string());
    Sha256Stream hash;
    FileDigest result;
    std::vector<char> buffer(kCopyChunkBytes);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = in.gcount();
        if (count <= 0) break;
        const std::string_view piece(buffer.data(), static_cast<std::size_t>(count));
        hash.update(piece);
        if (out) out->write(piece.data(), count);
        result.size += static_cast<std::uintmax_t>(count);
    }
    if (in.bad() || (out && !out->flush())) throw ResourceFileFailure("cannot copy " + from.string());
    result.sha256 = hash.hexDigest();
    return result;
}

}  // namespace

FileDigest digestFile(const std::filesystem::path& path) { return streamThroughHash(path, nullptr); }

FileDigest copyWhileHashing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::filesystem::exists(to)) throw ResourceFileFailure("target exists: " + to.string());
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) throw ResourceFileFailure("cannot write " + to.string());
    return streamThroughHash(from, &out);
}

std::filesystem::path uniqueStagingPath(const std::filesystem::path& folder, const std::string& suffix) {
    static std::atomic<unsigned long long> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return folder / (".staging-" + std::to_string(::getpid()) + "-" + std::to_string(now) + "-" +
                     std::to_string(++counter) + suffix);
}

}  // namespace shelvora::copy_resource
