#pragma once

#include <cstddef>
#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace shelvora::sqlite {

// Encrypts and decrypts the fixed-size blocks of one temporary file with AES-256-XTS under a key
// of its own, drawn at random when the file opens and known only to this object: the block's
// number is the tweak, so a block rewritten in place never reuses another block's keystream. The
// key schedule is wiped when the object goes.
class TempFileCipher {
public:
    static constexpr std::size_t kBlockSize = 4096;

    // Throws std::runtime_error when no random key or cipher can be had.
    TempFileCipher();
    ~TempFileCipher();
    TempFileCipher(const TempFileCipher&) = delete;
    TempFileCipher& operator=(const TempFileCipher&) = delete;

    // One whole block from `in` to `out` (which may be the same); false on a cipher failure.
    bool encrypt(std::uint64_t block, const unsigned char* in, unsigned char* out);
    bool decrypt(std::uint64_t block, const unsigned char* in, unsigned char* out);

private:
    EVP_CIPHER_CTX* _encrypt = nullptr;
    EVP_CIPHER_CTX* _decrypt = nullptr;
};

}  // namespace shelvora::sqlite
