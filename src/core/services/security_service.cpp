#include "core/services/security_service.h"
#include "core/services/string_encryption_keys.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/utils/base64.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

constexpr std::string_view kHashPrefix = "bv_pwd_v1";
constexpr std::string_view kHashAlgorithm = "pbkdf2_sha256";

std::mutex gKeysMutex;
SecurityKeySources gKeys;

SecurityKeySources currentKeys() {
    std::lock_guard lock(gKeysMutex);
    return gKeys;
}

std::string formatUuid(const unsigned char bytes[16]) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(36, '-');
    std::size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) ++at;  // the dashes of 8-4-4-4-12
        text[at++] = kDigits[bytes[i] >> 4];
        text[at++] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

void fillRandom(unsigned char* out, size_t count) {
    if (RAND_bytes(out, static_cast<int>(count)) != 1) {
        throw SecurityError("The secure random source failed.");
    }
}

// Random bytes for identifiers, drawn from the secure source a block at a time for each thread:
// a bulk write makes thousands of identifiers, and one draw each costs more than the rest of the
// identifier. A process made by fork draws a block of its own before its first identifier, so a
// parent and its child never give out the same bytes.
std::atomic<unsigned> gForkGeneration{0};

class IdentifierRandomness {
public:
    void take(unsigned char* out, std::size_t count) {
        const unsigned generation = gForkGeneration.load(std::memory_order_relaxed);
        if (generation != _generation || _used + count > sizeof _block) {
            fillRandom(_block, sizeof _block);
            _used = 0;
            _generation = generation;
        }
        std::memcpy(out, _block + _used, count);
        _used += count;
    }

private:
    unsigned char _block[4000];
    std::size_t _used = sizeof _block;
    unsigned _generation = 0;
};

void takeIdentifierRandom(unsigned char* out, std::size_t count) {
    static const bool watched = [] {
        pthread_atfork(nullptr, nullptr, [] { gForkGeneration.fetch_add(1, std::memory_order_relaxed); });
        return true;
    }();
    (void)watched;
    thread_local IdentifierRandomness randomness;
    randomness.take(out, count);
}

bool isHexText(std::string_view text) {
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string hexDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
    }
    return out;
}

// The configured key, or nothing (logged) when it is missing or does not give 32 bytes.
std::optional<std::string> configuredEncryptionKey() {
    const SecurityKeySources keys = currentKeys();
    std::string setting;
    try {
        if (keys.stringEncryptionKey) setting = keys.stringEncryptionKey();
    } catch (const std::exception& error) {
        SupportLogger::error("SecurityService", "String encryption key is unavailable", error.what());
        return std::nullopt;
    }
    auto key = SecurityService::resolveEncryptionKey(setting);
    if (!key) {
        SupportLogger::log(
            "SecurityService: String encryption key setting is unusable: it must resolve to "
            "exactly 32 bytes.");
    }
    return key;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<std::string> aes256Cbc(bool encrypt, const std::string& key, const std::string& iv,
                                     std::string_view input) {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) return std::nullopt;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBytes, ivBytes,
                          encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    std::string out(input.size() + 32, '\0');
    int written = 0;
    int finalWritten = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(context.get(), outBytes, &written,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), outBytes + written, &finalWritten) != 1) {
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(written + finalWritten));
    return out;
}

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

void SecurityService::configureKeys(SecurityKeySources sources) {
    std::lock_guard lock(gKeysMutex);
    gKeys = std::move(sources);
}

std::string SecurityService::generateUuidV7() {
    unsigned char bytes[16];
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            systemClockInstance().now().time_since_epoch())
                            .count();
    const auto timestamp = static_cast<unsigned long long>(millis);
    for (int i = 0; i < 6; ++i) {
        bytes[i] = static_cast<unsigned char>((timestamp >> (8 * (5 - i))) & 0xFF);
    }
    takeIdentifierRandom(bytes + 6, 10);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x70);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    return formatUuid(bytes);
}

std::string SecurityService::generateCorrelationId() {
    unsigned char bytes[16];
    fillRandom(bytes, 16);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    return formatUuid(bytes);
}

std::vector<std::pair<std::string, std::string>> SecurityService::generateSecurityHeaders(
    std::string_view language) {
    return {{"Content-Type", "application/json"},
            {"X-Correlation-ID", generateCorrelationId()},
            {"Accept-Language", std::string(language)},
            {"X-Language", std::string(language)}};
}

namespace {
std::atomic<int> gPasswordIterations{SecurityService::kPasswordIterations};
}  // namespace

int SecurityService::passwordIterations() { return gPasswordIterations.load(std::memory_order_relaxed); }

void SecurityService::setPasswordIterationsForTesting(int iterations) {
    gPasswordIterations.store(iterations, std::memory_order_relaxed);
}

std::string SecurityService::hashPassword(std::string_view password) {
    return hashPasswordWithIterations(password, passwordIterations());
}

std::string SecurityService::hashPasswordWithIterations(std::string_view password, int iterations) {
    const SecurityKeySources keys = currentKeys();
    if (!keys.passwordHashSalt) throw SecurityError("The password hash salt is not configured.");
    if (iterations <= 0) throw SecurityError("The iteration count must be positive.");
    const std::string salt = trim(keys.passwordHashSalt());
    unsigned char derived[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof derived,
                          derived) != 1) {
        throw SecurityError("Password hashing failed.");
    }
    return std::string(kHashPrefix) + ":" + std::string(kHashAlgorithm) + ":" +
           std::to_string(iterations) + ":" +
           hexEncodeLower(std::string_view(reinterpret_cast<const char*>(derived), sizeof derived));
}

bool SecurityService::verifyPassword(std::string_view password,
                                     std::optional<std::string_view> stored) {
    if (!stored || stored->empty()) return false;
    const std::vector<std::string> parts = split(*stored, ':');
    if (parts.size() != 4 || parts[0] != kHashPrefix || parts[1] != kHashAlgorithm) return false;
    const std::string& count = parts[2];
    if (count.empty() || count.size() > 10) return false;
    for (char c : count) {
        if (c < '0' || c > '9') return false;
    }
    const long long iterations = std::stoll(count);
    if (iterations <= 0 || iterations > kMaxPasswordIterations) return false;
    try {
        return constantTimeEquals(hashPasswordWithIterations(password, static_cast<int>(iterations)),
                                  *stored);
    } catch (const std::exception&) {
        return false;
    }
}

bool SecurityService::constantTimeEquals(std::string_view a, std::string_view b) {
    unsigned int difference = static_cast<unsigned int>(a.size() ^ b.size());
    const size_t length = std::max(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        difference |= x ^ y;
    }
    return difference == 0;
}

std::optional<std::string> SecurityService::resolveEncryptionKey(std::string_view setting) {
    const std::string text = trim(setting);
    if (text.empty()) return std::nullopt;
    std::optional<std::string> key;
    if (startsWith(text, "base64:")) {
        key = base64Decode(std::string_view(text).substr(7));
    } else if (text.size() >= 64 && text.size() % 2 == 0 && isHexText(text)) {
        key = hexDecode(text);
    } else {
        key = text;
    }
    if (!key || key->size() != 32) return std::nullopt;
    return key;
}

std::string SecurityService::randomBytes(size_t count) {
    std::string out(count, '\0');
    fillRandom(reinterpret_cast<unsigned char*>(out.data()), count);
    return out;
}

std::string SecurityService::encryptString(std::string_view plain) {
    const auto key = configuredEncryptionKey();
    if (!key) throw SecurityError("The string encryption key is missing or unusable.");
    return string_encryption::encryptWith(*key, plain);
}

std::string string_encryption::encryptWith(std::string_view key, std::string_view plain) {
    if (key.size() != 32) throw SecurityError("The string encryption key is missing or unusable.");
    const std::string iv = SecurityService::randomBytes(16);
    const auto cipher = aes256Cbc(true, std::string(key), iv, plain);
    if (!cipher) throw SecurityError("String encryption failed.");
    return base64Encode(iv) + ":" + base64Encode(*cipher);
}

std::string SecurityService::decryptString(std::string_view encrypted) {
    if (encrypted.find(':') == std::string_view::npos) return "";
    const auto key = configuredEncryptionKey();
    if (!key) return "";
    return string_encryption::decryptWith(*key, encrypted);
}

std::optional<std::string> string_encryption::configuredKey() { return configuredEncryptionKey(); }

std::string string_encryption::decryptWith(std::string_view key, std::string_view encrypted) {
    if (key.size() != 32 || encrypted.find(':') == std::string_view::npos) return "";
    const std::vector<std::string> parts = split(encrypted, ':');
    if (parts.size() < 2) return "";
    const auto iv = base64Decode(parts[0]);
    const auto cipher = base64Decode(parts[1]);
    if (!iv || iv->size() != 16 || !cipher) return "";
    const auto plain = aes256Cbc(false, std::string(key), *iv, *cipher);
    if (!plain || !isValidUtf8(*plain)) return "";
    return *plain;
}

}  // namespace shelvora
