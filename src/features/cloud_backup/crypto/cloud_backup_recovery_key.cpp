#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"

namespace shelvora {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::string_view kPrefix = "CBK1";
constexpr std::string_view kChecksumLabel = "Shelvora recovery key v1";
constexpr std::size_t kChecksumBytes = 4;
constexpr std::size_t kPayloadBytes = CloudBackupRecoveryKey::kKeyBytes + kChecksumBytes;  // 36
constexpr std::size_t kBase32Chars = 58;
constexpr std::size_t kGroup = 5;

// The first 4 bytes of SHA-256(label || key).
std::array<unsigned char, kChecksumBytes> checksumOf(const unsigned char* key) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, kChecksumLabel.data(), kChecksumLabel.size()) == 1 &&
                    EVP_DigestUpdate(context, key, CloudBackupRecoveryKey::kKeyBytes) == 1 &&
                    EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
    EVP_MD_CTX_free(context);
    if (!ok) throw std::runtime_error("SHA-256 failed");
    std::array<unsigned char, kChecksumBytes> out{};
    for (std::size_t i = 0; i < kChecksumBytes; ++i) out[i] = digest[i];
    OPENSSL_cleanse(digest.data(), digest.size());
    return out;
}

bool isUnicodeSpace(std::string_view text, std::size_t at, std::size_t& length) {
    const auto c = static_cast<unsigned char>(text[at]);
    length = 1;
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
    // The white space of Unicode outside ASCII, in UTF-8: U+0085, U+00A0, U+1680, U+2000-U+200A,
    // U+2028, U+2029, U+202F, U+205F, U+3000, and the byte-order mark U+FEFF.
    const auto byteAt = [&](std::size_t i) -> unsigned { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    if (c == 0xC2 && (byteAt(at + 1) == 0x85 || byteAt(at + 1) == 0xA0)) {
        length = 2;
        return true;
    }
    if (c == 0xE1 && byteAt(at + 1) == 0x9A && byteAt(at + 2) == 0x80) {
        length = 3;
        return true;
    }
    if (c == 0xE2 && byteAt(at + 1) == 0x80) {
        const unsigned third = byteAt(at + 2);
        if ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF) {
            length = 3;
            return true;
        }
    }
    if (c == 0xE2 && byteAt(at + 1) == 0x81 && byteAt(at + 2) == 0x9F) {
        length = 3;
        return true;
    }
    if (c == 0xE3 && byteAt(at + 1) == 0x80 && byteAt(at + 2) == 0x80) {
        length = 3;
        return true;
    }
    if (c == 0xEF && byteAt(at + 1) == 0xBB && byteAt(at + 2) == 0xBF) {
        length = 3;
        return true;
    }
    return false;
}

}  // namespace

CloudBackupRecoveryKey CloudBackupRecoveryKey::generate() {
    SecureBytes bytes(kKeyBytes);
    if (RAND_bytes(bytes.data(), static_cast<int>(kKeyBytes)) != 1) {
        throw std::runtime_error("The secure random source failed.");
    }
    return CloudBackupRecoveryKey(std::move(bytes));
}

CloudBackupRecoveryKey CloudBackupRecoveryKey::fromBytes(std::string_view bytes) {
    if (bytes.size() != kKeyBytes) throw std::invalid_argument("A recovery key has 32 bytes.");
    return CloudBackupRecoveryKey(SecureBytes(bytes));
}

std::string CloudBackupRecoveryKey::exportText() const {
    SecureBytes payload(kPayloadBytes);
    for (std::size_t i = 0; i < kKeyBytes; ++i) payload.data()[i] = _bytes.data()[i];
    const auto checksum = checksumOf(_bytes.data());
    for (std::size_t i = 0; i < kChecksumBytes; ++i) payload.data()[kKeyBytes + i] = checksum[i];

    std::string text(kPrefix);
    text.reserve(kTextLength);
    unsigned buffer = 0;
    int bits = 0;
    std::size_t emitted = 0;
    const auto emit = [&](unsigned value) {
        if (emitted % kGroup == 0) text += '-';
        text += kAlphabet[value & 0x1F];
        ++emitted;
    };
    for (std::size_t i = 0; i < kPayloadBytes; ++i) {
        buffer = (buffer << 8) | payload.data()[i];
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            emit(buffer >> bits);
        }
    }
    if (bits > 0) emit(buffer << (5 - bits));
    buffer = 0;
    return text;
}

CloudBackupRecoveryKey CloudBackupRecoveryKey::parse(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        if (text[i] == '-' || isUnicodeSpace(text, i, length)) {
            i += length;
            continue;
        }
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        compact += c;
        ++i;
    }
    if (compact.size() != kPrefix.size() + kBase32Chars || compact.compare(0, kPrefix.size(), kPrefix) != 0) {
        wipeString(compact);
        throw CloudBackupKeyFormatError();
    }

    SecureBytes payload(kPayloadBytes);
    unsigned buffer = 0;
    int bits = 0;
    std::size_t written = 0;
    bool valid = true;
    for (std::size_t i = kPrefix.size(); i < compact.size(); ++i) {
        const auto value = kAlphabet.find(compact[i]);
        if (value == std::string_view::npos) {
            valid = false;
            break;
        }
        buffer = ((buffer << 5) | static_cast<unsigned>(value)) & 0xFFFF;
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            payload.data()[written++] = static_cast<unsigned char>(buffer >> bits);
        }
    }
    // 58 characters carry 290 bits: 36 bytes and 2 padding bits that must be zero.
    if (valid && (written != kPayloadBytes || bits != 2 || (buffer & 0x3) != 0)) valid = false;
    wipeString(compact);
    buffer = 0;
    if (!valid) throw CloudBackupKeyFormatError();

    const auto checksum = checksumOf(payload.data());
    unsigned difference = 0;
    for (std::size_t i = 0; i < kChecksumBytes; ++i) difference |= checksum[i] ^ payload.data()[kKeyBytes + i];
    if (difference != 0) throw CloudBackupKeyFormatError();
    return CloudBackupRecoveryKey(SecureBytes(payload.view().substr(0, kKeyBytes)));
}

bool CloudBackupRecoveryKey::operator==(const CloudBackupRecoveryKey& other) const {
    return CRYPTO_memcmp(_bytes.data(), other._bytes.data(), kKeyBytes) == 0;
}

std::ostream& operator<<(std::ostream& out, const CloudBackupRecoveryKey& key) {
    return out << key.toString();
}

}  // namespace shelvora
