#include "features/cloud_backup/crypto/container_cipher.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <array>

#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/crypto/container_transform.h"

namespace shelvora::cloud_backup_container {
namespace {

constexpr char kKdfLabel[] = "Shelvora cloud backup container SCBKAEAD v1 chunk key";
constexpr int kNonceSize = 12;

[[noreturn]] void fail(const char* code) {
    throw CloudBackupCryptoException(code);
}

}  // namespace

void writeBigEndian(unsigned char* out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

std::uint64_t readBigEndian(const unsigned char* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | in[i];
    return value;
}

SecureBytes deriveChunkKey(const SecureBytes& recoveryKey, const unsigned char* salt, std::size_t saltSize) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX* context = kdf != nullptr ? EVP_KDF_CTX_new(kdf) : nullptr;
    EVP_KDF_free(kdf);
    if (context == nullptr) fail("cloud_backup_io_error");
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<unsigned char*>(recoveryKey.data()),
                                          recoveryKey.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<unsigned char*>(salt), saltSize),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(kKdfLabel), sizeof kKdfLabel - 1),
        OSSL_PARAM_construct_end(),
    };
    SecureBytes out(32);
    const bool ok = EVP_KDF_derive(context, out.data(), out.size(), params) == 1;
    // Frees and cleanses the context's copy of the key.
    EVP_KDF_CTX_free(context);
    if (!ok) fail("cloud_backup_io_error");
    return out;
}

ChunkCipher::ChunkCipher(const SecureBytes& chunkKey, const unsigned char* header, bool decrypt)
    : _context(EVP_CIPHER_CTX_new()), _key(chunkKey), _header(header), _decrypt(decrypt) {
    if (_context == nullptr ||
        EVP_CipherInit_ex(_context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, decrypt ? 0 : 1) != 1 ||
        EVP_CIPHER_CTX_ctrl(_context, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1) {
        EVP_CIPHER_CTX_free(_context);
        _context = nullptr;
        fail("cloud_backup_io_error");
    }
}

ChunkCipher::~ChunkCipher() {
    // Freeing cleanses the expanded key held in the context.
    EVP_CIPHER_CTX_free(_context);
}

void ChunkCipher::start(std::uint64_t index, std::uint32_t length) {
    std::array<unsigned char, kNonceSize> nonce{};
    writeBigEndian(nonce.data() + 4, index, 8);
    if (EVP_CipherInit_ex(_context, nullptr, nullptr, _key.data(), nonce.data(), _decrypt ? 0 : 1) != 1) {
        fail("cloud_backup_io_error");
    }
    std::array<unsigned char, kHeaderSize + 12> aad{};
    for (std::size_t i = 0; i < kHeaderSize; ++i) aad[i] = _header[i];
    writeBigEndian(aad.data() + kHeaderSize, index, 8);
    writeBigEndian(aad.data() + kHeaderSize + 8, length, 4);
    int written = 0;
    if (EVP_CipherUpdate(_context, nullptr, &written, aad.data(), static_cast<int>(aad.size())) != 1) {
        fail("cloud_backup_io_error");
    }
}

void ChunkCipher::seal(std::uint64_t index, unsigned char* data, std::uint32_t length, unsigned char* tag) {
    start(index, length);
    int written = 0;
    if (length > 0 && EVP_CipherUpdate(_context, data, &written, data, static_cast<int>(length)) != 1) {
        fail("cloud_backup_io_error");
    }
    int finalBytes = 0;
    if (EVP_CipherFinal_ex(_context, data + written, &finalBytes) != 1 ||
        EVP_CIPHER_CTX_ctrl(_context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) != 1) {
        fail("cloud_backup_io_error");
    }
}

void ChunkCipher::open(std::uint64_t index, unsigned char* data, std::uint32_t length, const unsigned char* tag) {
    start(index, length);
    int written = 0;
    if (length > 0 && EVP_CipherUpdate(_context, data, &written, data, static_cast<int>(length)) != 1) {
        fail("cloud_backup_io_error");
    }
    if (EVP_CIPHER_CTX_ctrl(_context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                            const_cast<unsigned char*>(tag)) != 1) {
        fail("cloud_backup_io_error");
    }
    int finalBytes = 0;
    if (EVP_CipherFinal_ex(_context, data + written, &finalBytes) != 1) {
        // The unauthenticated plaintext is never written anywhere.
        OPENSSL_cleanse(data, length);
        fail("cloud_backup_authentication_failed");
    }
}

}  // namespace shelvora::cloud_backup_container
