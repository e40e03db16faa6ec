#include "core/services/installation_key_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <latch>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/services/file_credential_store.h"
#include "support/memory_credential_store.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::MemoryCredentialStore;
using testing::TemporaryDirectory;

constexpr const char* kName = "database-key";

std::shared_ptr<FileCredentialStore> keyFileIn(const fs::path& folder) {
    return std::make_shared<FileCredentialStore>(folder / "credentials.json");
}

TEST(InstallationKeyStore, ThreadsRacingForTheFirstKeyAllGetTheOneKeyTheStoreKeeps) {
    for (const bool withKeychain : {false, true}) {
        SCOPED_TRACE(withKeychain ? "keychain" : "key file only");
        for (int trial = 0; trial < 25; ++trial) {
            TemporaryDirectory dir;
            auto keychain = withKeychain ? std::make_shared<MemoryCredentialStore>() : nullptr;
            // Each thread has its own objects over the same files, as separate parts of the program do.
            constexpr int kThreads = 8;
            std::vector<std::string> keys(kThreads);
            // The threads wait asleep until the last is ready, then all go at once: spinning, the
            // first ones took the processor from those still starting wherever cores are fewer
            // than threads, and from every other test running beside this one.
            std::latch ready(kThreads);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i) {
                threads.emplace_back([&, i] {
                    InstallationKeyStore store(keychain, keyFileIn(dir.path()));
                    ready.arrive_and_wait();
                    keys[i] = store.getOrCreate(kName);
                });
            }
            for (auto& thread : threads) thread.join();

            EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u);
            EXPECT_EQ(InstallationKeyStore(keychain, keyFileIn(dir.path())).find(kName), keys.front());
        }
    }
}

TEST(InstallationKeyStore, ProcessesRacingForTheFirstKeyAllGetTheOneKeyTheStoreKeeps) {
    for (int trial = 0; trial < 10; ++trial) {
        TemporaryDirectory dir;
        constexpr int kProcesses = 4;
        int go[2];
        int results[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(results), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(go[1]);
                char start;
                int code = ::read(go[0], &start, 1) == 0 ? 0 : 1;  // wait until the parent lets all go
                try {
                    const std::string key = InstallationKeyStore(nullptr, keyFileIn(dir.path())).getOrCreate(kName);
                    const std::string line = key + "\n";
                    if (::write(results[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) code = 1;
                } catch (...) {
                    code = 1;
                }
                ::_exit(code);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ::close(results[1]);
        ::close(go[1]);  // end of file: every child starts at once

        std::string output;
        char buffer[256];
        ssize_t got;
        while ((got = ::read(results[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(got));
        ::close(results[0]);
        for (const pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        std::set<std::string> keys;
        for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
            keys.insert(output.substr(start, end - start));
        }
        ASSERT_EQ(keys.size(), 1u) << output;
        EXPECT_EQ(keyFileIn(dir.path())->read(kName), *keys.begin());
    }
}

TEST(InstallationKeyStore, WritesOfOtherNamesByOtherThreadsNeverDropAKey) {
    TemporaryDirectory dir;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] { keyFileIn(dir.path())->write("name-" + std::to_string(i), "value"); });
    }
    for (auto& thread : threads) thread.join();
    auto file = keyFileIn(dir.path());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(file->read("name-" + std::to_string(i)), "value") << i;
}

TEST(InstallationKeyStore, KeyStaysInTheStoreThatHoldsItWhateverTheKeychainDoes) {
    TemporaryDirectory dir;
    auto keychain = std::make_shared<MemoryCredentialStore>();
    InstallationKeyStore store(keychain, keyFileIn(dir.path()));

    // Minted while no keychain answers: into the key file, where it stays.
    keychain->failAll(true);
    const std::string fileKey = store.getOrCreate("string-encryption-key");
    for (const bool answers : {true, false, true}) {
        keychain->failAll(!answers);
        EXPECT_EQ(store.getOrCreate("string-encryption-key", false), fileKey);
    }
    EXPECT_TRUE(keychain->entries().empty());

    // Minted into an answering keychain: refused, never replaced, while the keychain is away.
    const std::string keychainKey = store.getOrCreate(kName);
    EXPECT_EQ(keychain->entries().at(kName), keychainKey);
    keychain->failAll(true);
    try {
        store.getOrCreate(kName);
        FAIL() << "a second key was minted";
    } catch (const CredentialStoreError& error) {
        EXPECT_NE(std::string(error.what()).find("keychain"), std::string::npos);
    }
    EXPECT_FALSE(store.find(kName));
    EXPECT_FALSE(keyFileIn(dir.path())->read(kName));
    keychain->failAll(false);
    EXPECT_EQ(store.getOrCreate(kName), keychainKey);
}

TEST(InstallationKeyStore, KeyFoundOutsideItsRecordedStoreMovesIntoIt) {
    TemporaryDirectory dir;
    auto keychain = std::make_shared<MemoryCredentialStore>();
    auto file = keyFileIn(dir.path());
    InstallationKeyStore store(keychain, file);
    const std::string key = store.getOrCreate(kName);  // recorded in the keychain
    keychain->remove(kName);
    file->write(kName, key);  // e.g. left in the key file by an earlier build

    EXPECT_EQ(store.getOrCreate(kName, false), key);
    EXPECT_EQ(keychain->entries().at(kName), key);
    EXPECT_FALSE(file->read(kName));
}

TEST(InstallationKeyStore, NothingIsMintedWhenDataNeedsTheMissingKey) {
    TemporaryDirectory dir;
    auto keychain = std::make_shared<MemoryCredentialStore>();
    InstallationKeyStore store(keychain, keyFileIn(dir.path()));
    EXPECT_THROW(store.getOrCreate(kName, false), CredentialStoreError);
    EXPECT_TRUE(keychain->entries().empty());
    EXPECT_FALSE(keyFileIn(dir.path())->read(kName));
    EXPECT_FALSE(fs::exists(store.locationFile()));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
