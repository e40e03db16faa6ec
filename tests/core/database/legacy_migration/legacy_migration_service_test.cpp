#include "core/database/legacy_migration/legacy_migration_service.h"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/database/legacy_migration/legacy_copy_tool.h"
#include "core/utils/sha256_stream.h"
#include "support/fake_clock.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"
#include "support/legacy_copy_tool_path.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using testing::LegacyDatabaseFixture;
namespace fs = std::filesystem;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LegacyMigrationServiceTest : public ::testing::Test {
protected:
    LegacyMigrationService service(fs::path tool = testing::legacyCopyToolPath()) {
        LegacyMigrationServiceOptions options;
        options.workingRoot = [this] { return root(); };
        options.gateway = WindowsLegacyDecryptGateway(std::move(tool));
        options.clock = &clock;
        return LegacyMigrationService(std::move(options));
    }
    fs::path root() const { return folder.path() / "work"; }
    std::vector<fs::path> workingFolders() const {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root(), error)) found.push_back(entry.path());
        return found;
    }
    std::string failureOf(const std::string& path) {
        try {
            service().analyze(path);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    }

    testing::IsolatedDataFolder data;
    testing::TemporaryDirectory folder;
    testing::FakeClock clock{std::chrono::system_clock::now()};
};

TEST_F(LegacyMigrationServiceTest, AnalysisCopiesTheFileIntoAPrivateFolderAndLeavesTheSourceAsItWas) {
    const auto source = folder.path() / "library.DB";
    LegacyDatabaseFixture::writeSample(source);
    const std::string before = bytesOf(source);
    std::vector<LegacyMigrationProgress> progress;
    const auto session = service().analyze(source.string(), [&](const auto& step) { progress.push_back(step); });

    EXPECT_EQ(bytesOf(source), before);
    Sha256Stream hash;
    hash.update(before);
    EXPECT_EQ(session.sourceFingerprint, hash.hexDigest());
    EXPECT_EQ(session.sourceSize, static_cast<std::int64_t>(before.size()));
    EXPECT_EQ(session.sourceFileName, "library.DB");
    EXPECT_FALSE(session.sourceWasEncrypted);
    EXPECT_EQ(session.family, LegacySchemaFamily::coreImagePath);
    EXPECT_EQ(session.counts.at("borrowerDetails"), 2);
    EXPECT_EQ(fs::path(session.workingDirectory), root() / session.runId);
    EXPECT_EQ(fs::path(session.workingCopyPath).filename(), "legacy-working.sqlite");
    EXPECT_EQ(fs::status(session.workingDirectory).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(session.workingCopyPath).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front().stage, "prepare");
    EXPECT_EQ(progress[1].stage, "helper_validate");
    EXPECT_EQ(progress[1].total, 100);
    EXPECT_EQ(progress.back().stage, "analyze");

    const auto again = service().analyze(source.string());
    EXPECT_EQ(again.sourceFingerprint, session.sourceFingerprint);
    EXPECT_EQ(again.schemaFingerprint, session.schemaFingerprint);
    EXPECT_NE(again.runId, session.runId);
    EXPECT_NE(again.workingDirectory, session.workingDirectory);
}

TEST_F(LegacyMigrationServiceTest, FileChecksComeBeforeAnyWork) {
    const auto empty = folder.path() / "empty.db";
    std::ofstream(empty).close();
    const auto mdb = folder.path() / "library.mdb";
    std::ofstream(mdb) << "x";
    EXPECT_EQ(failureOf(empty.string()), "Select a valid legacy database file.");
    EXPECT_EQ(failureOf((folder.path() / "missing.db").string()), "Select a valid legacy database file.");
    EXPECT_EQ(failureOf(folder.path().string()), "Select a valid legacy database file.");
    EXPECT_EQ(failureOf(mdb.string()), "Select a supported legacy database file.");
    EXPECT_TRUE(workingFolders().empty());
}

TEST_F(LegacyMigrationServiceTest, AFileThatIsNotPlainSqliteFailsAndLeavesNothingBehind) {
    const auto source = folder.path() / "encrypted.sl3";
    std::ofstream(source, std::ios::binary) << std::string(8192, '\x17');
    EXPECT_EQ(failureOf(source.string()),
              "The legacy database is encrypted or is not an SQLite database, and cannot be opened on this computer.");
    EXPECT_TRUE(workingFolders().empty());
}

TEST_F(LegacyMigrationServiceTest, ACopyOutsideTheWorkingFolderIsRefused) {
    const auto source = folder.path() / "library.db";
    LegacyDatabaseFixture::writeSample(source);
    const auto tool = folder.path() / "tool.sh";
    std::ofstream script(tool);
    script << "#!/bin/sh\necho '{\"success\":true,\"output\":\"" << source.string() << "\",\"source_sha256\":\""
           << std::string(64, 'a') << "\"}'\n";
    script.close();
    ::chmod(tool.c_str(), 0700);
    try {
        service(tool).analyze(source.string());
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The migration component returned an invalid result.");
    }
    EXPECT_TRUE(workingFolders().empty());
}

TEST_F(LegacyMigrationServiceTest, StaleWorkingFoldersOlderThanADayAreRemoved) {
    fs::create_directories(root() / "old" / "inner");
    fs::create_directories(root() / "recent");
    fs::create_directories(folder.path() / "elsewhere");
    fs::create_directory_symlink(folder.path() / "elsewhere", root() / "link");
    const auto now = clock.now();
    const auto at = [](auto time) { return std::chrono::file_clock::from_sys(time); };
    fs::last_write_time(root() / "old", at(now - std::chrono::hours(25)));
    fs::last_write_time(root() / "recent", at(now - std::chrono::hours(23)));
    fs::last_write_time(folder.path() / "elsewhere", at(now - std::chrono::hours(50)));

    const auto source = folder.path() / "library.sqlite";
    LegacyDatabaseFixture::writeSample(source);
    const auto session = service().analyze(source.string());
    EXPECT_FALSE(fs::exists(root() / "old"));
    EXPECT_TRUE(fs::exists(root() / "recent"));
    EXPECT_TRUE(fs::exists(folder.path() / "elsewhere"));
    EXPECT_TRUE(fs::exists(session.workingDirectory));
}

// After a crash the decrypted working copy would stay until an analysis a day later: the next
// start removes every working folder, and nothing a link leads to.
TEST_F(LegacyMigrationServiceTest, AStartRemovesEveryWorkingFolderLeftBehind) {
    fs::create_directories(root() / "crashed-run" / "spool");
    std::ofstream(root() / "crashed-run" / "working.sqlite") << "members in clear";
    fs::create_directories(folder.path() / "elsewhere");
    fs::create_directory_symlink(folder.path() / "elsewhere", root() / "link");
    service().removeLeftWorkingDirectories();
    EXPECT_FALSE(fs::exists(root() / "crashed-run"));
    EXPECT_TRUE(fs::exists(folder.path() / "elsewhere"));
}

TEST_F(LegacyMigrationServiceTest, TheHostileFileEndsInFindingsWithoutTouchingTheSource) {
    const auto source = folder.path() / "hostile.db";
    LegacyDatabaseFixture::writeHostile(source, 200ll * 1024 * 1024);
    const auto size = fs::file_size(source);
    const auto modified = fs::last_write_time(source);
    const auto session = service().analyze(source.string());
    EXPECT_EQ(fs::file_size(source), size);
    EXPECT_EQ(fs::last_write_time(source), modified);
    EXPECT_TRUE(session.canMigrate());
    EXPECT_EQ(session.counts.at("itemDetails"), 5);
    // Nothing but the run's own folder was made.
    EXPECT_EQ(workingFolders(), (std::vector<fs::path>{session.workingDirectory}));
    fs::remove_all(session.workingDirectory);
}

TEST_F(LegacyMigrationServiceTest, DiscardRemovesOnlyAnAnalysisFolderOfTheWorkingRoot) {
    const auto source = folder.path() / "library.db";
    LegacyDatabaseFixture::writeSample(source);
    const auto session = service().analyze(source.string());
    ASSERT_TRUE(fs::is_directory(session.workingDirectory));

    // A session naming the root itself or a folder elsewhere deletes nothing.
    const auto elsewhere = folder.path() / "elsewhere";
    fs::create_directories(elsewhere);
    for (const std::string& path : {root().string(), elsewhere.string(), std::string()}) {
        LegacyMigrationSession forged = session;
        forged.workingDirectory = path;
        service().discard(forged);
    }
    EXPECT_TRUE(fs::is_directory(elsewhere));
    EXPECT_TRUE(fs::is_directory(session.workingDirectory));

    service().discard(session);
    EXPECT_FALSE(fs::exists(session.workingDirectory));
    EXPECT_TRUE(fs::exists(source));
    service().discard(session);  // a second close finds nothing to do
}

TEST(LegacyCopyTool, ABadCommandLineIsRefused) {
    std::vector<std::string> lines;
    EXPECT_EQ(runLegacyCopyTool({"--copy", "a"}, [&](const std::string& line) { lines.push_back(line); }), 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["success"], false);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
