#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <random>

#include "features/cloud_backup/crypto/cloud_backup_codec.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
constexpr std::size_t kMiB = 1048576;

std::string randomText(std::size_t size, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (auto& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CloudBackupCodecTest : public ::testing::Test {
protected:
    fs::path at(const std::string& name) const { return folder.path() / name; }

    // The code the operation fails with, or "" when it succeeds.
    template <typename Fn>
    static std::string codeOf(Fn&& fn) {
        try {
            fn();
        } catch (const CloudBackupCryptoException& error) {
            return error.code();
        }
        return "";
    }

    fs::path encrypt(const std::string& plain, const std::string& name = "c.scbk") {
        writeFile(at(name + ".plain"), plain);
        return codec.encryptFile(at(name + ".plain"), at(name), key);
    }

    // Only the expected files are left: no target, no temporary folder.
    void expectOnly(std::set<std::string> names) const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder.path())) found.insert(entry.path().filename().string());
        EXPECT_EQ(found, names);
    }

    testing::TemporaryDirectory folder;
    CloudBackupCodec codec;
    CloudBackupRecoveryKey key = CloudBackupRecoveryKey::generate();
};

TEST_F(CloudBackupCodecTest, SizesFollowTheChunkLayoutAndRoundTrip) {
    struct Case {
        std::size_t plain;
        std::uintmax_t container;
    };
    for (const Case& c : {Case{0, 72}, Case{kMiB, 1048664}, Case{kMiB + 1, kMiB + 1 + 3 * 16 + 56}, Case{5, 5 + 16 + 72}}) {
        SCOPED_TRACE(c.plain);
        const std::string plain = randomText(c.plain);
        const std::string name = "c" + std::to_string(c.plain);
        const fs::path container = encrypt(plain, name + ".scbk");
        EXPECT_EQ(fs::file_size(container), c.container);
        EXPECT_EQ(readFile(container).substr(0, 8), "SCBKAEAD");

        std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
        const fs::path restored = codec.decryptFile(container, at(name + ".out"), key, {},
                                                    [&](std::uint64_t done, std::uint64_t total) {
                                                        progress.emplace_back(done, total);
                                                    });
        EXPECT_EQ(readFile(restored), plain);
        ASSERT_FALSE(progress.empty());
        using Pair = std::pair<std::uint64_t, std::uint64_t>;
        EXPECT_EQ(progress.front(), Pair(0, c.plain));
        EXPECT_EQ(progress.back(), Pair(c.plain, c.plain));
        struct stat info {};
        ASSERT_EQ(::stat(restored.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST_F(CloudBackupCodecTest, TwoEncryptionsDifferAndBothDecrypt) {
    const std::string plain = randomText(3000);
    const std::string first = readFile(encrypt(plain, "a.scbk"));
    const std::string second = readFile(encrypt(plain, "b.scbk"));
    EXPECT_NE(first.substr(24, 32), second.substr(24, 32));
    EXPECT_NE(first, second);
    EXPECT_EQ(readFile(codec.decryptFile(at("a.scbk"), at("a.out"), key)), plain);
    EXPECT_EQ(readFile(codec.decryptFile(at("b.scbk"), at("b.out"), key)), plain);
}

TEST_F(CloudBackupCodecTest, DamagedContainersAreRefusedWithoutATarget) {
    const std::string plain = randomText(2 * kMiB + 10);
    const std::string original = readFile(encrypt(plain));
    const std::size_t sealed = kMiB + 16;
    const auto swapped = [&] {
        std::string bytes = original;
        std::copy(original.begin() + 56 + sealed, original.begin() + 56 + 2 * sealed, bytes.begin() + 56);
        std::copy(original.begin() + 56, original.begin() + 56 + sealed, bytes.begin() + 56 + sealed);
        return bytes;
    };
    const auto flipped = [&](std::size_t at) {
        std::string bytes = original;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::string code;
        bool otherKey = false;
    };
    const std::vector<Case> cases = {
        {"wrong key", original, "cloud_backup_authentication_failed", true},
        {"last 16 bytes cut", original.substr(0, original.size() - 16), "cloud_backup_invalid_format"},
        {"one byte added", original + "x", "cloud_backup_invalid_format"},
        {"magic", flipped(2), "cloud_backup_unsupported_format"},
        {"version", flipped(11), "cloud_backup_unsupported_format"},
        {"length", flipped(23), "cloud_backup_invalid_format"},
        {"salt", flipped(30), "cloud_backup_authentication_failed"},
        {"data", flipped(56 + 1000), "cloud_backup_authentication_failed"},
        {"tag", flipped(original.size() - 1), "cloud_backup_authentication_failed"},
        {"chunks swapped", swapped(), "cloud_backup_authentication_failed"},
        {"header only", original.substr(0, 40), "cloud_backup_invalid_format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(at("damaged.scbk"), c.bytes);
        const CloudBackupRecoveryKey used = c.otherKey ? CloudBackupRecoveryKey::generate() : key;
        EXPECT_EQ(codeOf([&] { codec.decryptFile(at("damaged.scbk"), at("out.zip"), used); }), c.code);
        expectOnly({"c.scbk", "c.scbk.plain", "damaged.scbk"});
    }
}

TEST_F(CloudBackupCodecTest, ExistingTargetsAndBadPathsAreRefusedAndLeftAlone) {
    writeFile(at("plain"), "data");
    writeFile(at("taken"), "keep me");
    EXPECT_EQ(codeOf([&] { codec.encryptFile(at("plain"), at("taken"), key); }), "cloud_backup_invalid_path");
    EXPECT_EQ(readFile(at("taken")), "keep me");
    fs::create_symlink(at("nowhere"), at("dangling"));
    EXPECT_EQ(codeOf([&] { codec.encryptFile(at("plain"), at("dangling"), key); }), "cloud_backup_invalid_path");
    EXPECT_FALSE(fs::exists(at("nowhere")));
    EXPECT_EQ(codeOf([&] { codec.encryptFile(at("missing"), at("t"), key); }), "cloud_backup_invalid_path");
    EXPECT_EQ(codeOf([&] { codec.encryptFile(folder.path(), at("t"), key); }), "cloud_backup_invalid_path");
    EXPECT_EQ(codeOf([&] { codec.encryptFile(at("plain"), at("no/such/t"), key); }), "cloud_backup_invalid_path");
    expectOnly({"plain", "taken", "dangling"});
}

TEST_F(CloudBackupCodecTest, CancellationStopsWithinOneChunkAndLeavesNothing) {
    writeFile(at("big"), randomText(8 * kMiB));
    EXPECT_EQ(codeOf([&] { codec.encryptFile(at("big"), at("t"), key, [] { return true; }); }),
              "cloud_backup_cancelled");

    std::atomic<bool> stop{false};
    std::uint64_t lastDone = 0;
    const std::string code = codeOf([&] {
        codec.encryptFile(at("big"), at("t"), key, [&] { return stop.load(); },
                          [&](std::uint64_t done, std::uint64_t) {
                              lastDone = done;
                              if (done >= 2 * kMiB) stop = true;
                          });
    });
    EXPECT_EQ(code, "cloud_backup_cancelled");
    // The worker saw the flag at the latest before the chunk after the one that was running.
    EXPECT_LE(lastDone, 4 * kMiB);
    expectOnly({"big"});

    // A failing progress callback cancels as well.
    EXPECT_EQ(codeOf([&] {
                  codec.encryptFile(at("big"), at("t"), key, {}, [](std::uint64_t done, std::uint64_t) {
                      if (done > 0) throw std::runtime_error("display gone");
                  });
              }),
              "cloud_backup_cancelled");
    expectOnly({"big"});
}

TEST_F(CloudBackupCodecTest, TheWorkersKeyCopyIsWipedOnEveryOutcome) {
    writeFile(at("plain"), randomText(100));
    for (const bool succeed : {true, false}) {
        cloud_backup_codec_worker::Job job{at("plain"), succeed ? at("t") : at("plain"), key.exportBytes(), false};
        ASSERT_FALSE(job.key.isAllZero());
        const auto outcome = cloud_backup_codec_worker::run(job, {}, {});
        EXPECT_EQ(outcome.done, succeed);
        EXPECT_EQ(job.key.size(), 32u);
        EXPECT_TRUE(job.key.isAllZero());
    }
    // The key itself is untouched by its exported copies being wiped.
    EXPECT_EQ(readFile(codec.decryptFile(at("t"), at("back"), key)), readFile(at("plain")));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
