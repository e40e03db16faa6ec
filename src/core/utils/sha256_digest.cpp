#include "core/utils/sha256_digest.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "core/utils/base64.h"

namespace shelvora {

std::string sha256Bytes(std::string_view bytes) {
    std::string digest(32, '\0');
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()), &length,
                   EVP_sha256(), nullptr) != 1 ||
        length != 32) {
        throw std::runtime_error("SHA-256 failed");
    }
    return digest;
}

std::string sha256Hex(std::string_view bytes) {
    return hexEncodeLower(sha256Bytes(bytes));
}

}  // namespace shelvora
