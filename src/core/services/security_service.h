#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shelvora {

class SecurityError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the two installation secrets come from. Neither is built into the program: the salt is
// kept with the organization's data (so a restored database still verifies its passwords) and
// the string-encryption key in the OS credential store. Each function answers the setting text.
struct SecurityKeySources {
    std::function<std::string()> passwordHashSalt;
    // "base64:<key>", 64+ hexadecimal digits, or plain text; must resolve to 32 bytes.
    std::function<std::string()> stringEncryptionKey;
};

// Record ids, correlation ids, password hashes and reversible encryption of setting strings.
class SecurityService {
public:
    static constexpr int kPasswordIterations = 120000;
    // A stored hash that asks for more rounds than this is refused rather than computed.
    static constexpr long long kMaxPasswordIterations = 5000000;

    static void configureKeys(SecurityKeySources sources);

    static std::string generateUuidV7();
    static std::string generateCorrelationId();
    // In order: Content-Type, X-Correlation-ID, Accept-Language, X-Language.
    static std::vector<std::pair<std::string, std::string>> generateSecurityHeaders(
        std::string_view language);

    // "bv_pwd_v1:pbkdf2_sha256:120000:<64 lower-case hex digits>". Throws SecurityError when no
    // salt source is configured.
    static std::string hashPassword(std::string_view password);
    // The rounds hashPassword gives a new hash: kPasswordIterations unless a test process lowered
    // them for its throw-away accounts. A stored hash names its own rounds, so verifying one never
    // depends on this.
    static int passwordIterations();
    static void setPasswordIterationsForTesting(int iterations);
    static std::string hashPasswordWithIterations(std::string_view password, int iterations);
    // Never throws; every malformed stored text is a mismatch.
    static bool verifyPassword(std::string_view password, std::optional<std::string_view> stored);

    // "<base64 IV>:<base64 ciphertext>" (AES-256-CBC, PKCS7, fresh IV per call). Throws
    // SecurityError when the key is missing or unusable or encryption fails: a secret is never
    // silently stored as "".
    static std::string encryptString(std::string_view plain);
    // "" on any failure (an empty text stands for no value).
    static std::string decryptString(std::string_view encrypted);

    // Secure random bytes (throws SecurityError if the source fails).
    static std::string randomBytes(size_t count);
    // Constant-time comparison whose time depends only on the lengths.
    static bool constantTimeEquals(std::string_view a, std::string_view b);
    // The 32-byte key a setting text stands for, or nothing when it does not give 32 bytes.
    static std::optional<std::string> resolveEncryptionKey(std::string_view setting);
};

}  // namespace shelvora
