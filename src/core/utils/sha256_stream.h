#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace shelvora {

// A running SHA-256 over data fed in pieces (files of any size are hashed as they stream by).
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void update(std::string_view data);
    // The lower-case hexadecimal digest; the stream is finished afterwards.
    std::string hexDigest();

private:
    struct ContextFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> _context;
};

// The file's lower-case hexadecimal SHA-256, read in 1 MiB pieces; none when it cannot be read.
std::optional<std::string> fileSha256Hex(const std::filesystem::path& file);

}  // namespace shelvora
