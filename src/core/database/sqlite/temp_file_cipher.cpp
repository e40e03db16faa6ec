#include "core/database/sqlite/temp_file_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace shelvora::sqlite {

namespace {

// XTS takes two AES-256 keys: one for the data, one for the tweak.
constexpr int kKeySize = 64;

std::array<unsigned char, 16> tweak(std::uint64_t block) {
    std::array<unsigned char, 16> value{};
    for (int i = 0; i < 8; ++i) value[i] = static_cast<unsigned char>(block >> (8 * i));
    return value;
}

bool run(EVP_CIPHER_CTX* context, bool encrypting, std::uint64_t block, const unsigned char* in, unsigned char* out) {
    const auto iv = tweak(block);
    int written = 0;
    if (encrypting) {
        return EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, iv.data()) == 1 &&
               EVP_EncryptUpdate(context, out, &written, in, static_cast<int>(TempFileCipher::kBlockSize)) == 1 &&
               written == static_cast<int>(TempFileCipher::kBlockSize);
    }
    return EVP_DecryptInit_ex(context, nullptr, nullptr, nullptr, iv.data()) == 1 &&
           EVP_DecryptUpdate(context, out, &written, in, static_cast<int>(TempFileCipher::kBlockSize)) == 1 &&
           written == static_cast<int>(TempFileCipher::kBlockSize);
}

}  // namespace

TempFileCipher::TempFileCipher() {
    std::array<unsigned char, kKeySize> key{};
    _encrypt = EVP_CIPHER_CTX_new();
    _decrypt = EVP_CIPHER_CTX_new();
    // The two halves must differ (the cipher refuses equal ones); a random draw of 256 bits each
    // makes equal halves a failure to report, not to retry.
    const bool ready = _encrypt != nullptr && _decrypt != nullptr && RAND_bytes(key.data(), kKeySize) == 1 &&
                       EVP_EncryptInit_ex(_encrypt, EVP_aes_256_xts(), nullptr, key.data(), nullptr) == 1 &&
                       EVP_DecryptInit_ex(_decrypt, EVP_aes_256_xts(), nullptr, key.data(), nullptr) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ready) {
        EVP_CIPHER_CTX_free(_encrypt);
        EVP_CIPHER_CTX_free(_decrypt);
        throw std::runtime_error("No key could be made for a temporary file.");
    }
}

TempFileCipher::~TempFileCipher() {
    // Freeing a context wipes its key schedule.
    EVP_CIPHER_CTX_free(_encrypt);
    EVP_CIPHER_CTX_free(_decrypt);
}

bool TempFileCipher::encrypt(std::uint64_t block, const unsigned char* in, unsigned char* out) {
    return run(_encrypt, true, block, in, out);
}

bool TempFileCipher::decrypt(std::uint64_t block, const unsigned char* in, unsigned char* out) {
    return run(_decrypt, false, block, in, out);
}

}  // namespace shelvora::sqlite
