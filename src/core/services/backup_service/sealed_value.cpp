#include "core/services/backup_service/sealed_value.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>
#include <stdexcept>

#include "core/utils/base64.h"

namespace shelvora::sealed_value {
namespace {

constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* bytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

std::string seal(std::string_view key, std::string_view plain) {
    if (key.size() != 32) throw std::runtime_error("The sealing key is unusable.");
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytesOf(plain), plain.size(), mac, &macLength)) {
        throw std::runtime_error("Sealing failed.");
    }
    std::string out(reinterpret_cast<const char*>(mac), kNonceBytes);
    CipherContext context(EVP_CIPHER_CTX_new());
    std::string cipher(plain.size() + kTagBytes, '\0');
    int length = 0;
    int finalLength = 0;
    auto* target = reinterpret_cast<unsigned char*>(cipher.data());
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), mac) != 1 ||
        EVP_EncryptUpdate(context.get(), target, &length, bytesOf(plain), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), target + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, target + length + finalLength) != 1) {
        throw std::runtime_error("Sealing failed.");
    }
    cipher.resize(static_cast<std::size_t>(length + finalLength) + kTagBytes);
    return base64Encode(out + cipher);
}

std::optional<std::string> open(std::string_view key, std::string_view sealed) {
    const auto bytes = base64Decode(sealed);
    if (key.size() != 32 || !bytes || bytes->size() < kNonceBytes + kTagBytes) return std::nullopt;
    const std::string_view nonce = std::string_view(*bytes).substr(0, kNonceBytes);
    const std::string_view cipher = std::string_view(*bytes).substr(kNonceBytes, bytes->size() - kNonceBytes - kTagBytes);
    std::string tag = bytes->substr(bytes->size() - kTagBytes);
    CipherContext context(EVP_CIPHER_CTX_new());
    std::string plain(cipher.size() + 16, '\0');
    int length = 0;
    int finalLength = 0;
    auto* target = reinterpret_cast<unsigned char*>(plain.data());
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1 ||
        EVP_DecryptUpdate(context.get(), target, &length, bytesOf(cipher), static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), target + length, &finalLength) != 1) {
        return std::nullopt;
    }
    plain.resize(static_cast<std::size_t>(length + finalLength));
    return plain;
}

}  // namespace shelvora::sealed_value
