#include "core/services/security_service.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <thread>

#include "core/utils/base64.h"
#include "support/password_rounds.h"
#include "support/test_environment.h"

using namespace std::string_literals;

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

const std::string kKey32 = "0123456789abcdef0123456789ABCDEF";  // 32 characters, all hex digits

class SecurityServiceTest : public ::testing::Test {
protected:
    void SetUp() override { useKeys("installation-salt", kKey32); }
    void TearDown() override { SecurityService::configureKeys({}); }
    static void useKeys(std::string salt, std::string key) {
        SecurityService::configureKeys({[salt] { return salt; }, [key] { return key; }});
    }
    testing::IsolatedDataFolder _folder;  // the support log writes below a temporary folder
};

TEST_F(SecurityServiceTest, UuidV7HasVersionVariantAndSortsByMillisecond) {
    const std::regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::string previous = SecurityService::generateUuidV7();
    std::set<std::string> seen{previous};
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string next = SecurityService::generateUuidV7();
        EXPECT_TRUE(std::regex_match(next, shape)) << next;
        EXPECT_LT(previous, next) << "ids of later milliseconds sort later";
        EXPECT_TRUE(seen.insert(next).second);
        previous = next;
    }
    const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    EXPECT_TRUE(std::regex_match(SecurityService::generateCorrelationId(), v4));
}

TEST_F(SecurityServiceTest, UuidV7sStayDistinctPastARandomBlockAndAcrossAFork) {
    // More ids than one block of random bytes serves, so the block is drawn again on the way.
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) EXPECT_TRUE(seen.insert(SecurityService::generateUuidV7()).second);

    // A child made by fork must not give out the bytes its parent gives out next.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = SecurityService::generateUuidV7();
        const ssize_t written = write(pipeEnds[1], id.data(), id.size());
        _exit(written == static_cast<ssize_t>(id.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    const std::string parentId = SecurityService::generateUuidV7();
    char childId[36];
    ssize_t got = 0;
    while (got < 36) {
        const ssize_t n = read(pipeEnds[0], childId + got, 36 - static_cast<std::size_t>(got));
        if (n <= 0) break;
        got += n;
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 36);
    EXPECT_NE(parentId.substr(14), std::string(childId + 14, 22)) << "the random part differs";
}

TEST_F(SecurityServiceTest, SecurityHeadersInOrder) {
    const auto headers = SecurityService::generateSecurityHeaders("bn");
    ASSERT_EQ(headers.size(), 4u);
    EXPECT_EQ(headers[0], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
    EXPECT_EQ(headers[1].first, "X-Correlation-ID");
    EXPECT_EQ(headers[2], (std::pair<std::string, std::string>{"Accept-Language", "bn"}));
    EXPECT_EQ(headers[3], (std::pair<std::string, std::string>{"X-Language", "bn"}));
}

TEST_F(SecurityServiceTest, HashHasStoredFormAndVerifies) {
    const testing::ProductPasswordRounds productRounds;
    const std::string hash = SecurityService::hashPassword("Library#2026");
    EXPECT_TRUE(std::regex_match(hash, std::regex("^bv_pwd_v1:pbkdf2_sha256:120000:[0-9a-f]{64}$"))) << hash;
    EXPECT_TRUE(SecurityService::verifyPassword("Library#2026", hash));
    EXPECT_FALSE(SecurityService::verifyPassword("Library#2026 ", hash)) << "passwords are not trimmed";
    EXPECT_FALSE(SecurityService::verifyPassword("library#2026", hash));

    // The salt is trimmed, so " installation-salt " hashes the same.
    useKeys("  installation-salt ", kKey32);
    EXPECT_TRUE(SecurityService::verifyPassword("Library#2026", hash));
    // Another installation's salt does not verify.
    useKeys("other-salt", kKey32);
    EXPECT_FALSE(SecurityService::verifyPassword("Library#2026", hash));
}

TEST_F(SecurityServiceTest, KnownVectorMatchesPbkdf2Sha256) {
    // RFC 7914 test vector for PBKDF2-HMAC-SHA256 ("passwd", "salt", 1 round).
    useKeys("salt", kKey32);
    EXPECT_EQ(SecurityService::hashPasswordWithIterations("passwd", 1),
              "bv_pwd_v1:pbkdf2_sha256:1:55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
}

TEST_F(SecurityServiceTest, StoredIterationCountIsUsed) {
    const std::string hash = SecurityService::hashPasswordWithIterations("pw", 1000);
    EXPECT_EQ(hash.rfind("bv_pwd_v1:pbkdf2_sha256:1000:", 0), 0u);
    EXPECT_TRUE(SecurityService::verifyPassword("pw", hash));
}

TEST_F(SecurityServiceTest, AHashVerifiesWithItsOwnRoundsWhateverNewHashesTake) {
    const std::string fewRounds = SecurityService::hashPassword("pw");
    std::string productRounds;
    {
        const testing::ProductPasswordRounds rounds;
        productRounds = SecurityService::hashPassword("pw");
        EXPECT_TRUE(SecurityService::verifyPassword("pw", fewRounds));
    }
    EXPECT_EQ(productRounds.rfind("bv_pwd_v1:pbkdf2_sha256:120000:", 0), 0u) << productRounds;
    EXPECT_NE(fewRounds, productRounds);
    EXPECT_TRUE(SecurityService::verifyPassword("pw", productRounds));
    EXPECT_FALSE(SecurityService::verifyPassword("pw ", productRounds));
}

TEST_F(SecurityServiceTest, MalformedStoredTextsNeverVerify) {
    const std::string good = SecurityService::hashPasswordWithIterations("pw", 1000);
    const std::string hex = good.substr(good.rfind(':') + 1);
    std::string upper = hex;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<std::optional<std::string>> stored = {
        std::nullopt,
        "",
        "bv_pwd_v1:pbkdf2_sha256:" + hex,                 // three parts
        "bv_pwd_v1:pbkdf2_sha256:1000:" + hex + ":x",     // five parts
        "bv_pwd_v2:pbkdf2_sha256:1000:" + hex,            // other prefix
        "bv_pwd_v1:pbkdf2_sha512:1000:" + hex,            // other algorithm
        "bv_pwd_v1:pbkdf2_sha256:0:" + hex,
        "bv_pwd_v1:pbkdf2_sha256:-1000:" + hex,
        "bv_pwd_v1:pbkdf2_sha256:abc:" + hex,
        "bv_pwd_v1:pbkdf2_sha256:99999999999:" + hex,     // absurd count: refused, not computed
        "bv_pwd_v1:pbkdf2_sha256:1000:" + upper,          // upper-case digits: whole texts differ
        "bv_pwd_v1:pbkdf2_sha256:1000:" + hex.substr(2),  // truncated key
    };
    for (const auto& text : stored) {
        EXPECT_FALSE(SecurityService::verifyPassword("pw", text)) << text.value_or("<none>");
    }
}

TEST_F(SecurityServiceTest, HashingWithoutConfiguredSaltIsAnError) {
    SecurityService::configureKeys({});
    EXPECT_THROW(SecurityService::hashPassword("pw"), SecurityError);
    EXPECT_FALSE(SecurityService::verifyPassword("pw", "bv_pwd_v1:pbkdf2_sha256:1:00"));
}

TEST_F(SecurityServiceTest, EncryptionRoundTripsWithFreshVectors) {
    const std::string first = SecurityService::encryptString("gateway-secret ৳ ✓");
    const std::string second = SecurityService::encryptString("gateway-secret ৳ ✓");
    EXPECT_NE(first, second);
    EXPECT_EQ(SecurityService::decryptString(first), "gateway-secret ৳ ✓");

    const std::string empty = SecurityService::encryptString("");
    const auto colon = empty.find(':');
    ASSERT_NE(colon, std::string::npos);
    EXPECT_EQ(colon, 24u);
    EXPECT_EQ(empty.size() - colon - 1, 24u);
    EXPECT_EQ(SecurityService::decryptString(empty), "");
}

TEST_F(SecurityServiceTest, DecryptionFailuresAnswerEmptyText) {
    const std::string good = SecurityService::encryptString("value");
    const std::string iv = good.substr(0, good.find(':'));
    const std::vector<std::string> bad = {
        "no separator",
        "!!!:" + good.substr(good.find(':') + 1),  // bad base64 vector
        base64Encode("short") + ":" + good.substr(good.find(':') + 1),
        iv + ":" + base64Encode("not a multiple of sixteen"),
        ":",
    };
    for (const auto& text : bad) EXPECT_EQ(SecurityService::decryptString(text), "") << text;

    useKeys("installation-salt", "fedcba9876543210fedcba9876543210");  // another 32-byte key
    EXPECT_NE(SecurityService::decryptString(good), "value");
}

TEST_F(SecurityServiceTest, KeySettingForms) {
    const std::string hex64(64, 'a');
    EXPECT_EQ(SecurityService::resolveEncryptionKey(hex64)->size(), 32u);
    EXPECT_EQ(*SecurityService::resolveEncryptionKey(hex64), std::string(32, '\xaa'));
    EXPECT_FALSE(SecurityService::resolveEncryptionKey(std::string(66, 'a')));  // 33 bytes
    EXPECT_EQ(*SecurityService::resolveEncryptionKey(kKey32), kKey32);  // 32 hex digits: taken as text
    EXPECT_EQ(*SecurityService::resolveEncryptionKey("  " + std::string(32, 'z') + " "), std::string(32, 'z'));
    EXPECT_EQ(*SecurityService::resolveEncryptionKey("base64:" + base64Encode(std::string(32, '\x01'))),
              std::string(32, '\x01'));
    EXPECT_FALSE(SecurityService::resolveEncryptionKey("base64:not*base64"));
    EXPECT_FALSE(SecurityService::resolveEncryptionKey(""));
}

TEST_F(SecurityServiceTest, UnusableKeyRefusesToEncryptInsteadOfStoringNothing) {
    useKeys("salt", "too short");
    EXPECT_THROW(SecurityService::encryptString("secret"), SecurityError);
    SecurityService::configureKeys({});
    EXPECT_THROW(SecurityService::encryptString("secret"), SecurityError);
    EXPECT_EQ(SecurityService::decryptString("a:b"), "");
}

TEST(ConstantTimeEquals, ComparesWholeTextsOfAnyLength) {
    EXPECT_TRUE(SecurityService::constantTimeEquals("abc", "abc"));
    EXPECT_TRUE(SecurityService::constantTimeEquals("", ""));
    EXPECT_FALSE(SecurityService::constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(SecurityService::constantTimeEquals("abc", "abc\0"s));
    EXPECT_FALSE(SecurityService::constantTimeEquals("abc", "ab"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
