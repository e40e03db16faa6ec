#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"

#include <array>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/database/sqlite/database_key_provider.h"
#include "core/utils/base64.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/crypto/installation_recovery_key.h"
#include "features/cloud_backup/crypto/recovery_key_text.h"
namespace shelvora {
namespace {

constexpr recovery_key_text::Form kCloudKeyForm{"CBK1", "Shelvora recovery key v1"};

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

std::string CloudBackupRecoveryKey::exportText() const { return recovery_key_text::encode(_bytes, kCloudKeyForm); }

CloudBackupRecoveryKey CloudBackupRecoveryKey::parse(std::string_view text) {
    return CloudBackupRecoveryKey(recovery_key_text::decode(text, kCloudKeyForm));
}

bool CloudBackupRecoveryKey::operator==(const CloudBackupRecoveryKey& other) const {
    return CRYPTO_memcmp(_bytes.data(), other._bytes.data(), kKeyBytes) == 0;
}

std::ostream& operator<<(std::ostream& out, const CloudBackupRecoveryKey& key) {
    return out << key.toString();
}

}  // namespace shelvora

// -----------------------------------------------------------------------------------------------

namespace shelvora::recovery_key_text {
namespace {

constexpr std::size_t kKeyTextKeyBytes = 32;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::size_t kChecksumBytes = 4;
constexpr std::size_t kPayloadBytes = kKeyTextKeyBytes + kChecksumBytes;  // 36
constexpr std::size_t kBase32Chars = 58;
constexpr std::size_t kGroup = 5;

// The first 4 bytes of SHA-256(label || key).
std::array<unsigned char, kChecksumBytes> checksumOf(std::string_view label, const unsigned char* key) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, label.data(), label.size()) == 1 &&
                    EVP_DigestUpdate(context, key, kKeyTextKeyBytes) == 1 &&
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

std::string encode(const SecureBytes& key, const Form& form) {
    if (key.size() != kKeyTextKeyBytes) throw std::invalid_argument("A recovery key has 32 bytes.");
    const std::string_view prefix = form.prefix;
    SecureBytes payload(kPayloadBytes);
    for (std::size_t i = 0; i < kKeyTextKeyBytes; ++i) payload.data()[i] = key.data()[i];
    const auto checksum = checksumOf(form.checksumLabel, key.data());
    for (std::size_t i = 0; i < kChecksumBytes; ++i) payload.data()[kKeyTextKeyBytes + i] = checksum[i];

    std::string text(prefix);
    text.reserve(prefix.size() + 70);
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

SecureBytes decode(std::string_view text, const Form& form) {
    const std::string_view prefix = form.prefix;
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
    if (compact.size() != prefix.size() + kBase32Chars || compact.compare(0, prefix.size(), prefix) != 0) {
        wipeString(compact);
        throw CloudBackupKeyFormatError();
    }

    SecureBytes payload(kPayloadBytes);
    unsigned buffer = 0;
    int bits = 0;
    std::size_t written = 0;
    bool valid = true;
    for (std::size_t i = prefix.size(); i < compact.size(); ++i) {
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

    const auto checksum = checksumOf(form.checksumLabel, payload.data());
    unsigned difference = 0;
    for (std::size_t i = 0; i < kChecksumBytes; ++i) difference |= checksum[i] ^ payload.data()[kKeyTextKeyBytes + i];
    if (difference != 0) throw CloudBackupKeyFormatError();
    return SecureBytes(payload.view().substr(0, kKeyTextKeyBytes));
}

}  // namespace shelvora::recovery_key_text

// -----------------------------------------------------------------------------------------------

namespace shelvora {
namespace {

constexpr recovery_key_text::Form kInstallationKeyForm{"SRK1", "Shelvora installation recovery key v1"};
constexpr std::string_view kStoredSecretPrefix = "base64:";

bool installationKeyBlank(char c) { return c == ' ' || c == '-' || (c >= 0x09 && c <= 0x0D); }

}  // namespace

std::optional<std::string> InstallationRecoveryKey::textForSecret(const std::string& secret) {
    if (!secret.starts_with(kStoredSecretPrefix)) return std::nullopt;
    auto bytes = base64Decode(std::string_view(secret).substr(kStoredSecretPrefix.size()));
    if (!bytes || bytes->size() != 32) return std::nullopt;
    SecureBytes key(*bytes);
    wipeString(*bytes);
    return recovery_key_text::encode(key, kInstallationKeyForm);
}

bool InstallationRecoveryKey::looksLikeRecoveryKey(std::string_view typed) {
    std::string head;
    for (char c : typed) {
        if (installationKeyBlank(c)) continue;
        head += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (head.size() == kInstallationKeyForm.prefix.size()) break;
    }
    return head == kInstallationKeyForm.prefix;
}

std::string InstallationRecoveryKey::engineKeyForTyped(std::string_view typed) {
    if (looksLikeRecoveryKey(typed)) {
        const SecureBytes key = recovery_key_text::decode(typed, kInstallationKeyForm);
        std::string secret = std::string(kStoredSecretPrefix) + base64Encode(key.view());
        std::string engineKey = DatabaseKeyProvider::engineKeyFor(secret);
        wipeString(secret);
        return engineKey;
    }
    std::size_t first = 0;
    std::size_t last = typed.size();
    while (first < last && installationKeyBlank(typed[first]) && typed[first] != '-') ++first;
    while (last > first && installationKeyBlank(typed[last - 1]) && typed[last - 1] != '-') --last;
    if (first == last) throw CloudBackupKeyFormatError();
    return std::string(typed.substr(first, last - first));
}

}  // namespace shelvora
