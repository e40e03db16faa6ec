#pragma once

#include <cstddef>
#include <cstdint>

#include "features/cloud_backup/crypto/secure_bytes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace shelvora::cloud_backup_container {

// The chunk key: HKDF-SHA-256 of the recovery key with the container's salt.
SecureBytes deriveChunkKey(const SecureBytes& recoveryKey, const unsigned char* salt, std::size_t saltSize);

// AES-256-GCM over the chunks of one container: a 12-byte nonce of the chunk number, the header,
// number and length as additional data. The context (and with it the key schedule) is wiped
// when the object goes away.
class ChunkCipher {
public:
    ChunkCipher(const SecureBytes& chunkKey, const unsigned char* header, bool decrypt);
    ~ChunkCipher();
    ChunkCipher(const ChunkCipher&) = delete;
    ChunkCipher& operator=(const ChunkCipher&) = delete;

    // Encrypts the data in place and writes the 16-byte tag.
    void seal(std::uint64_t index, unsigned char* data, std::uint32_t length, unsigned char* tag);
    // Decrypts in place; throws "cloud_backup_authentication_failed" when the tag does not verify.
    void open(std::uint64_t index, unsigned char* data, std::uint32_t length, const unsigned char* tag);

private:
    void start(std::uint64_t index, std::uint32_t length);

    EVP_CIPHER_CTX* _context = nullptr;
    SecureBytes _key;
    const unsigned char* _header;
    bool _decrypt;
};

void writeBigEndian(unsigned char* out, std::uint64_t value, int bytes);
std::uint64_t readBigEndian(const unsigned char* in, int bytes);

}  // namespace shelvora::cloud_backup_container
