#include "core/utils/sha256_stream.h"

#include <openssl/evp.h>

#include <fstream>
#include <stdexcept>

#include "core/utils/base64.h"

namespace shelvora {

void Sha256Stream::ContextFree::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha256Stream::Sha256Stream() : _context(EVP_MD_CTX_new()) {
    if (!_context || EVP_DigestInit_ex(_context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available.");
    }
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::update(std::string_view data) {
    if (EVP_DigestUpdate(_context.get(), data.data(), data.size()) != 1) throw std::runtime_error("SHA-256 failed.");
}

std::string Sha256Stream::hexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(_context.get(), digest, &length) != 1) throw std::runtime_error("SHA-256 failed.");
    return hexEncodeLower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::optional<std::string> fileSha256Hex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256Stream stream;
    std::string buffer(1 << 20, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        stream.update(std::string_view(buffer.data(), got));
    }
    if (in.bad()) return std::nullopt;
    return stream.hexDigest();
}

}  // namespace shelvora
