#include "features/cloud_backup/data/portable_backup_service.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "features/cloud_backup/data/portable_archive_path.h"
#include "features/cloud_backup/data/portable_restore_journal.h"
#include "features/cloud_backup/data/recovery_copies.h"
#include "portable_restore_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::PortableRestoreWorld;

std::string portableCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PortableBackupException& error) {
        return error.code();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "ok";
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rewrites the archive with its members changed by `edit` (name -> content), in the given order.
void rewriteArchive(const fs::path& archive,
                    const std::function<void(std::vector<std::pair<std::string, std::string>>&)>& edit) {
    std::vector<std::pair<std::string, std::string>> members;
    {
        int error = 0;
        zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
            zip_stat_t stat;
            zip_stat_index(zip, i, 0, &stat);
            std::string content(stat.size, '\0');
            zip_file_t* file = zip_fopen_index(zip, i, 0);
            zip_fread(file, content.data(), content.size());
            zip_fclose(file);
            members.emplace_back(stat.name, content);
        }
        zip_discard(zip);
    }
    edit(members);
    fs::remove(archive);
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    for (auto& [name, content] : members) {
        zip_file_add(zip, name.c_str(), zip_source_buffer(zip, content.data(), content.size(), 0), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

std::vector<std::pair<std::string, std::string>>::iterator memberNamed(
    std::vector<std::pair<std::string, std::string>>& members, const std::string& name) {
    return std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
}

}  // namespace

TEST(PortableArchivePath, AllowsOnlyWellFormedKnownMembers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"manifest.json", "ok"},
        {"database/portable.sqlite", "ok"},
        {"assets/covers/a.jpg", "ok"},
        {"assets/COVERS/a.jpg", "ok"},
        {"", "portable_archive_path_invalid"},
        {"assets\\covers\\a.jpg", "portable_archive_path_invalid"},
        {"/manifest.json", "portable_archive_path_invalid"},
        {"assets/covers/c:a.jpg", "portable_archive_path_invalid"},
        {"assets//covers/a.jpg", "portable_archive_path_invalid"},
        {"assets/covers/../../x", "portable_archive_path_invalid"},
        {"assets/covers/./a.jpg", "portable_archive_path_invalid"},
        {"assets/covers/a.", "portable_archive_path_invalid"},
        {"assets/covers/a ", "portable_archive_path_invalid"},
        {"assets/covers/nul.txt", "portable_archive_path_invalid"},
        {"assets/covers/COM1", "portable_archive_path_invalid"},
        {std::string("assets/covers/a\0b", 17), "portable_archive_path_invalid"},
        {"assets/secrets/a.jpg", "portable_archive_entry_forbidden"},
        {"shelvora.sqlite", "portable_archive_entry_forbidden"},
        {"assets/covers/com10.jpg", "ok"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(portableCodeOf([&] { portable_archive_path::safeArchivePath(name); }), expected) << name;
    }
}

TEST(PortableBackupInspect, RefusesBadArchivesBeforeAnythingChanges) {
    PortableRestoreWorld world;
    auto store = world.unopenedStore();
    auto engine = world.service(*store);
    const std::string liveBefore = world.localTitles();

    struct Case {
        std::string label;
        std::function<void(std::vector<std::pair<std::string, std::string>>&)> edit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"case duplicate",
         [](auto& m) { m.emplace_back("assets/Covers/new.jpg", "x"); m.emplace_back("assets/covers/NEW.jpg", "y"); },
         "portable_archive_entry_invalid"},
        {"unlisted member", [](auto& m) { m.emplace_back("assets/media/extra.bin", "extra"); },
         "portable_manifest_mismatch"},
        {"changed byte", [](auto& m) { memberNamed(m, "database/portable.sqlite")->second[5000] ^= 1; },
         "portable_checksum_invalid"},
        {"forbidden member", [](auto& m) { m.emplace_back("local/shelvora.sqlite", "x"); },
         "portable_archive_entry_forbidden"},
        {"traversal", [](auto& m) { m.emplace_back("assets/covers/../../evil", "x"); },
         "portable_archive_path_invalid"},
        {"no manifest", [](auto& m) { m.erase(memberNamed(m, "manifest.json")); }, "portable_manifest_missing"},
        {"other format",
         [](auto& m) {
             auto manifest = Json::parse(memberNamed(m, "manifest.json")->second);
             manifest["formatVersion"] = 2;
             memberNamed(m, "manifest.json")->second = manifest.dump();
         },
         "portable_format_unsupported"},
        {"other tenant",
         [](auto& m) {
             auto manifest = Json::parse(memberNamed(m, "manifest.json")->second);
             manifest["tenantId"] = "someone-else";
             memberNamed(m, "manifest.json")->second = manifest.dump();
         },
         "portable_manifest_mismatch"},
    };
    // Each case edits a copy of one archive as made.
    const fs::path made = world.makeArchive(true);
    const fs::path unedited = world.folder.root() / "unedited.zip";
    fs::copy_file(made, unedited);
    for (const Case& c : cases) {
        const fs::path archive = world.source / "edited.zip";
        fs::copy_file(unedited, archive, fs::copy_options::overwrite_existing);
        rewriteArchive(archive, c.edit);
        const fs::path staging = engine.createStagingDirectory();
        EXPECT_EQ(portableCodeOf([&] { engine.inspect(archive, staging); }), c.expected) << c.label;
        engine.discardStagingDirectory(staging);
    }

    const fs::path archive = world.makeArchive(false);
    const fs::path busy = engine.createStagingDirectory();
    PortableRestoreWorld::writeFile(busy / "left.txt", "x");
    EXPECT_EQ(portableCodeOf([&] { engine.inspect(archive, busy); }), "portable_staging_not_empty");
    EXPECT_EQ(portableCodeOf([&] { engine.inspect(archive, world.privateRoot); }), "portable_private_staging_required");
    EXPECT_EQ(portableCodeOf([&] { engine.inspect(archive, world.folder.root() / "elsewhere"); }),
              "portable_private_staging_required");
    fs::copy_file(archive, world.source / "backup.ZIP.txt");
    EXPECT_EQ(portableCodeOf([&] { engine.inspect(world.source / "backup.ZIP.txt", engine.createStagingDirectory()); }),
              "portable_archive_type_invalid");
    EXPECT_EQ(world.localTitles(), liveBefore);
}

// Archives a restore could not live with are refused by the check itself, before anything is
// staged: the installation stays as it was and no working folder remains.
TEST(PortableBackupInspect, NewerHostileAndBombArchivesAreRefusedByTheCheck) {
    PortableRestoreWorld world;
    auto store = world.unopenedStore();
    auto engine = world.service(*store);
    const std::string liveBefore = world.localTitles();
    const auto alter = [](const std::string& sql) {
        return [sql](const fs::path& snapshot) { testing::openDirect(snapshot, std::nullopt).execute(sql); };
    };
    // Zeros expand about a thousand times: far past what real files do.
    const fs::path zeros = world.source / "zeros.bin";
    std::ofstream(zeros, std::ios::binary) << std::string(20 << 20, '\0');

    struct Case {
        std::string label;
        std::function<fs::path()> archive;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"newer migration",
         [&] { return world.makeArchive(false, alter("INSERT INTO migrations (id, applied_at) VALUES ('2099_01_01_000000_later', 0)")); },
         "portable_schema_newer"},
        {"newer schema version",
         [&] { return world.makeArchive(false, alter("UPDATE sys_metadata SET value = '2099_01_01_000000_later' WHERE key = 'schema_version'")); },
         "portable_schema_newer"},
        {"hostile view", [&] { return world.makeArchive(false, alter("CREATE VIEW watcher AS SELECT * FROM tenants")); },
         "portable_schema_foreign"},
        {"hostile trigger",
         [&] { return world.makeArchive(false, alter("CREATE TRIGGER watcher AFTER INSERT ON books BEGIN SELECT 1; END")); },
         "portable_schema_foreign"},
        {"ratio bomb", [&] { return world.makeArchive(true, {}, {{"assets/media/zeros.bin", zeros}}); },
         "portable_decompression_limit"},
        {"member larger than listed",
         [&] {
             const fs::path archive = world.makeArchive(true);
             rewriteArchive(archive, [](auto& m) { memberNamed(m, "assets/covers/new.jpg")->second += std::string(4096, 'x'); });
             return archive;
         },
         "portable_manifest_mismatch"},
    };
    for (const Case& c : cases) {
        const fs::path archive = c.archive();
        const fs::path staging = engine.createStagingDirectory();
        EXPECT_EQ(portableCodeOf([&] { engine.inspect(archive, staging); }), c.expected) << c.label;
        engine.discardStagingDirectory(staging);
    }
    EXPECT_EQ(world.localTitles(), liveBefore);
    EXPECT_FALSE(fs::exists(engine.journalFile()));
    EXPECT_EQ(std::distance(fs::directory_iterator(world.privateRoot), fs::directory_iterator()), 0);
}

TEST(PortableBackupInspect, ExtractsOwnerOnlyAndDescribesTheBackup) {
    PortableRestoreWorld world;
    auto store = world.unopenedStore();
    auto engine = world.service(*store);
    const auto preview = engine.inspect(world.makeArchive(true), engine.createStagingDirectory());
    const Json manifest = Json::parse(preview.manifestJson);
    EXPECT_EQ(manifest["tenant"]["name"], "Org");
    EXPECT_EQ(manifest["libraryIds"], Json::array({"lib-1"}));
    for (const char* member : {"manifest.json", "database/portable.sqlite", "assets/covers/new.jpg"}) {
        struct stat info {};
        ASSERT_EQ(::stat((preview.stagingDirectory / member).c_str(), &info), 0) << member;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << member;
    }
}

// Every damaged copy is refused before staging, or (where the byte sat in a field no check reads)
// extracts to exactly the original members; "local" never changes.
TEST(PortableBackupInspect, AFlippedByteOrACutIsRefusedBeforeStaging) {
    PortableRestoreWorld world;
    auto store = world.unopenedStore();
    auto engine = world.service(*store);
    const fs::path archive = world.makeArchive(true);
    const std::string original = fileText(archive);
    const auto reference = engine.inspect(archive, engine.createStagingDirectory());
    const std::string referenceDatabase = fileText(reference.stagingDirectory / "database" / "portable.sqlite");
    const std::string liveBefore = world.localTitles();

    int refused = 0;
    for (int i = 1; i <= 10; ++i) {
        const std::size_t offset = original.size() * i / 11;
        for (const bool cut : {false, true}) {
            std::string damaged = cut ? original.substr(0, offset) : original;
            if (!cut) damaged[offset] ^= 0x10;
            const fs::path copy = world.source / "damaged.zip";
            std::ofstream(copy, std::ios::binary | std::ios::trunc) << damaged;
            const fs::path staging = engine.createStagingDirectory();
            try {
                const auto preview = engine.inspect(copy, staging);
                EXPECT_FALSE(cut) << "cut at " << offset;
                EXPECT_EQ(fileText(preview.stagingDirectory / "database" / "portable.sqlite"), referenceDatabase);
                EXPECT_EQ(fileText(preview.stagingDirectory / "assets" / "covers" / "new.jpg"), "new cover");
            } catch (const std::exception&) {
                ++refused;
            }
            engine.discardStagingDirectory(staging);
        }
    }
    EXPECT_GE(refused, 15);
    EXPECT_FALSE(fs::exists(engine.journalFile()));
    EXPECT_EQ(world.localTitles(), liveBefore);
}

TEST(PortableRestore, StagesInstallsAndAcknowledgesThroughTheJournal) {
    PortableRestoreWorld world;
    const std::string oldTitles = world.localTitles();
    world.stageRestore(true);

    auto store = world.unopenedStore();
    auto engine = world.service(*store);
    const auto staged = portable_restore_journal::read(engine.journalFile());
    ASSERT_TRUE(staged);
    EXPECT_EQ((*staged)["phase"], "ready");
    EXPECT_EQ(world.localTitles(), oldTitles);  // scheduling never touches "local"
    EXPECT_EQ(portableCodeOf([&] { world.stageRestore(false); }), "portable_restore_already_pending");
    // The installation's own folder, which no cloud archive carries, and a folder of pictures the
    // backup had none of.
    PortableRestoreWorld::writeFile(world.local / "Migration" / "Reports" / "run-1.json", R"({"rows":3})");
    PortableRestoreWorld::writeFile(world.local / "documents" / "letter.pdf", "this machine's letter");

    const auto installed = engine.applyPendingRestore();
    ASSERT_TRUE(installed);
    EXPECT_EQ(fileText(world.local / "Migration" / "Reports" / "run-1.json"), R"({"rows":3})");
    EXPECT_FALSE(fs::exists(world.local / "documents"));
    EXPECT_EQ(installed->tenantId, "local-organization");
    EXPECT_TRUE(world.localTitles().starts_with("New0,New1"));
    const std::string id = (*staged)["id"];
    EXPECT_TRUE(fs::exists(world.data / (".local-recovery-" + id) / "covers" / "old.jpg"));
    EXPECT_EQ(fileText(world.local / "covers" / "new.jpg"), "new cover");  // a full restore replaces files
    EXPECT_FALSE(fs::exists(world.local / "covers" / "old.jpg"));
    EXPECT_EQ(fileText(world.local / ".backup-history.json"), "[]");  // this machine's history stays
    EXPECT_EQ((*portable_restore_journal::read(engine.journalFile()))["phase"], "completed");

    // A second start before acknowledgement answers the same and moves nothing.
    EXPECT_EQ(engine.applyPendingRestore(), installed);
    EXPECT_FALSE(fs::exists(world.data / (".local-failed-" + id)));
    engine.acknowledgeRestoredSession();
    EXPECT_FALSE(fs::exists(engine.journalFile()));
    EXPECT_EQ(engine.applyPendingRestore(), std::nullopt);
    EXPECT_NO_THROW(engine.acknowledgeRestoredSession());
}

TEST(PortableRestore, ADatabaseRestoreKeepsTheCurrentFiles) {
    PortableRestoreWorld world;
    world.stageRestore(false);
    auto store = world.unopenedStore();
    auto engine = world.service(*store);
    ASSERT_TRUE(engine.applyPendingRestore());
    EXPECT_EQ(fileText(world.local / "covers" / "old.jpg"), "old cover");
    EXPECT_TRUE(world.localTitles().starts_with("New0"));
}

TEST(PortableRestore, StartUpJournalCases) {
    struct Case {
        std::string label;
        std::function<void(PortableRestoreWorld&, Json&, const std::string& id)> arrange;
        std::string expected;   // the code of applyPendingRestore, or "ok"
        std::string titles;     // "Old" or "New": what "local" holds afterwards
        bool journalRemains;
        // An unfinished installation rolled back: where start-up says its data was set aside.
        std::optional<std::string> interrupted = std::nullopt;
    };
    const std::vector<Case> cases = {
        {"nine-digit id", [](auto&, Json& j, auto&) { j["id"] = "123456789"; }, "portable_restore_journal_invalid",
         "Old", true},
        {"id with letters", [](auto&, Json& j, auto&) { j["id"] = "12345678901a"; },
         "portable_restore_journal_invalid", "Old", true},
        {"unknown phase", [](auto&, Json& j, auto&) { j["phase"] = "halfway"; }, "portable_restore_journal_invalid",
         "Old", true},
        {"ready without its folder",
         [](PortableRestoreWorld& w, Json&, const std::string& id) { fs::remove_all(w.data / (".local-restore-" + id)); },
         "portable_restore_journal_invalid", "Old", true},
        {"changed staged cover",
         [](PortableRestoreWorld& w, Json&, const std::string& id) {
             PortableRestoreWorld::writeFile(w.data / (".local-restore-" + id) / "covers" / "new.jpg", "new covex");
         },
         "portable_checksum_invalid", "Old", true},
        {"changed staged database",
         [](PortableRestoreWorld& w, Json&, const std::string& id) {
             std::fstream f(w.data / (".local-restore-" + id) / "shelvora.sqlite", std::ios::in | std::ios::out | std::ios::binary);
             // The encrypted bytes differ at every run: the byte is flipped, so that it always changes.
             f.seekg(5000);
             const char kept = static_cast<char>(f.get());
             f.seekp(5000);
             f.put(static_cast<char>(~kept));
         },
         "portable_checksum_invalid", "Old", true},
        {"installing after the live folder moved",
         [](PortableRestoreWorld& w, Json& j, const std::string& id) {
             j["phase"] = "installing";
             j["hadOriginal"] = true;
             fs::rename(w.local, w.data / (".local-recovery-" + id));
             fs::rename(w.data / (".local-restore-" + id), w.local);
         },
         "ok", "Old", false, ".local-failed-"},
        {"ready whose installing write was lost",
         [](PortableRestoreWorld& w, Json&, const std::string& id) {
             fs::rename(w.local, w.data / (".local-recovery-" + id));
         },
         "ok", "Old", false, ""},
        {"installing on a machine without data",
         [](PortableRestoreWorld& w, Json& j, const std::string& id) {
             j["phase"] = "installing";
             j["hadOriginal"] = false;
             fs::remove_all(w.local);
             fs::rename(w.data / (".local-restore-" + id), w.local);
         },
         "ok", "", false, ".local-failed-"},
    };
    // Every case starts from the same staged restore.
    PortableRestoreWorld world;
    world.stageRestore(true);
    world.keepMachine("staged");
    for (const Case& c : cases) {
        world.restoreMachine("staged");
        auto store = world.unopenedStore();
        auto engine = world.service(*store);
        Json journal = *portable_restore_journal::read(engine.journalFile());
        const std::string id = journal["id"];
        c.arrange(world, journal, id);
        portable_restore_journal::write(engine.journalFile(), journal);

        std::string code = portableCodeOf([&] { EXPECT_EQ(engine.applyPendingRestore(), std::nullopt) << c.label; });
        EXPECT_EQ(code, c.expected) << c.label;
        EXPECT_EQ(world.localTitles().substr(0, c.titles.size()), c.titles) << c.label;
        if (c.titles.empty()) EXPECT_EQ(world.localTitles(), "") << c.label;
        EXPECT_EQ(fs::exists(engine.journalFile()), c.journalRemains) << c.label;
        if (c.journalRemains) EXPECT_EQ(*portable_restore_journal::read(engine.journalFile()), journal) << c.label;
        const std::optional<std::string> expectedFolder =
            c.interrupted && !c.interrupted->empty() ? std::optional<std::string>(*c.interrupted + id) : c.interrupted;
        EXPECT_EQ(engine.interruptedRestoreFolder(), expectedFolder) << c.label;
        if (expectedFolder && !expectedFolder->empty()) EXPECT_TRUE(fs::is_directory(world.data / *expectedFolder)) << c.label;
    }
}

TEST(PortableRestore, CleanupRemovesWorkFoldersAndAbandonedRestoreFolders) {
    PortableRestoreWorld world;
    auto store = world.unopenedStore();
    auto engine = world.service(*store);
    const fs::path work = engine.createStagingDirectory();
    PortableRestoreWorld::writeFile(work / "a.txt", "x");
    PortableRestoreWorld::writeFile(world.privateRoot / "keep.txt", "x");
    fs::create_directories(world.data / ".local-restore-1234567890123");
    fs::create_directories(world.data / ".local-recovery-1234567890123");

    engine.cleanupAbandonedStaging();
    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(fs::exists(world.privateRoot / "keep.txt"));
    EXPECT_FALSE(fs::exists(world.data / ".local-restore-1234567890123"));
    EXPECT_TRUE(fs::exists(world.data / ".local-recovery-1234567890123"));

    // The folder of a pending restore stays.
    world.stageRestore(false);
    const std::string id = (*portable_restore_journal::read(engine.journalFile()))["id"];
    engine.cleanupAbandonedStaging();
    EXPECT_TRUE(fs::exists(world.data / (".local-restore-" + id)));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

// --- Recovery copies ---------------------------------------------------------------------------

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::PortableRestoreWorld;
using Kind = RecoveryCopy::Kind;

std::string recoveryCopyCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PortableBackupException& error) {
        return error.code();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "ok";
}

// A copy folder of `bytes` bytes in two files, one of them nested.
void makeCopy(const fs::path& data, const std::string& name, std::size_t bytes) {
    PortableRestoreWorld::writeFile(data / name / "shelvora.sqlite", std::string(bytes - 1, 'x'));
    PortableRestoreWorld::writeFile(data / name / "covers" / "a.jpg", "y");
}

}  // namespace

TEST(RecoveryCopies, ListsOnlyTheCopiesNewestFirstAndKeepsTheNewestPreviousData) {
    testing::TemporaryDirectory temp;
    const fs::path data = temp.path();
    makeCopy(data, ".local-recovery-1700000000000000", 100);
    makeCopy(data, ".local-recovery-1750000000000000", 200);
    makeCopy(data, ".local-failed-1760000000000000", 300);
    makeCopy(data, ".local-abandoned-1740000000000000", 400);
    // Not copies: the live data, a staged restore, a short id, a file and a link named like one,
    // and a copy's name with letters.
    makeCopy(data, "local", 10);
    makeCopy(data, ".local-restore-1770000000000000", 10);
    makeCopy(data, ".local-recovery-123456789", 10);
    makeCopy(data, ".local-recovery-17000000000000ab", 10);
    PortableRestoreWorld::writeFile(data / ".local-failed-1780000000000000", "file");
    fs::create_directory_symlink(data / "local", data / ".local-recovery-1790000000000000");
    // A link inside a copy is not followed or counted.
    fs::create_symlink(data / "local" / "shelvora.sqlite", data / ".local-recovery-1750000000000000" / "link");

    const std::vector<RecoveryCopy> copies = RecoveryCopies([data] { return data; }).list();
    struct Expected {
        const char* name;
        Kind kind;
        std::uint64_t bytes;
        bool deletable;
    };
    const std::vector<Expected> expected{
        {".local-failed-1760000000000000", Kind::InterruptedRestore, 300, true},
        {".local-recovery-1750000000000000", Kind::PreviousData, 200, false},
        {".local-abandoned-1740000000000000", Kind::SetAsideRestore, 400, true},
        {".local-recovery-1700000000000000", Kind::PreviousData, 100, true},
    };
    ASSERT_EQ(copies.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(copies[i].name, expected[i].name);
        EXPECT_EQ(copies[i].kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(copies[i].sizeBytes, expected[i].bytes) << expected[i].name;
        EXPECT_EQ(copies[i].deletable, expected[i].deletable) << expected[i].name;
    }
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(copies[1].madeAt.time_since_epoch()).count(), 1750000000);

    // Nothing at all: an empty list, also when the data folder does not exist yet.
    EXPECT_TRUE(RecoveryCopies([data] { return data / "missing"; }).list().empty());
}

TEST(RecoveryCopies, DeletesOnlyAListedCopyThatIsNotKept) {
    testing::TemporaryDirectory temp;
    const fs::path data = temp.path();
    makeCopy(data, ".local-recovery-1700000000000000", 100);
    makeCopy(data, ".local-recovery-1750000000000000", 200);
    makeCopy(data, ".local-failed-1760000000000000", 300);
    makeCopy(data, "local", 10);
    makeCopy(data, ".local-restore-1770000000000000", 10);
    fs::create_directory_symlink(data / "local", data / ".local-failed-1790000000000000");
    const RecoveryCopies copies([data] { return data; });

    const std::vector<std::pair<std::string, std::string>> refusals{
        {"local", "portable_recovery_copy_invalid"},
        {"", "portable_recovery_copy_invalid"},
        {"../local", "portable_recovery_copy_invalid"},
        {".local-recovery-1700000000000000/covers", "portable_recovery_copy_invalid"},
        {".local-restore-1770000000000000", "portable_recovery_copy_invalid"},
        {".local-failed-1790000000000000", "portable_recovery_copy_invalid"},  // a link
        {".local-recovery-1800000000000000", "portable_recovery_copy_invalid"},  // not there
        {".local-recovery-1750000000000000", "portable_recovery_copy_kept"},
    };
    for (const auto& [name, code] : refusals) {
        EXPECT_EQ(recoveryCopyCodeOf([&] { copies.remove(name); }), code) << name;
    }
    EXPECT_TRUE(fs::exists(data / "local" / "shelvora.sqlite"));
    EXPECT_TRUE(fs::exists(data / ".local-restore-1770000000000000"));
    EXPECT_EQ(copies.list().size(), 3u);

    copies.remove(".local-failed-1760000000000000");
    copies.remove(".local-recovery-1700000000000000");
    const auto left = copies.list();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, ".local-recovery-1750000000000000");
    EXPECT_FALSE(left[0].deletable);
    EXPECT_FALSE(fs::exists(data / ".local-failed-1760000000000000"));
    EXPECT_TRUE(fs::exists(data / "local"));  // the link's target
    EXPECT_EQ(copies.folderOf(".local-recovery-1750000000000000"), data / ".local-recovery-1750000000000000");
}

// After an installed restore the previous data is the one copy, and it is kept; a deletion that a
// crash cut short is neither listed nor left behind after the next start.
TEST(RecoveryCopies, ARestoreLeavesItsPreviousDataKeptAndStartUpFinishesCutDeletions) {
    PortableRestoreWorld world;
    world.stageRestore(false);
    auto store = world.unopenedStore();
    auto engine = world.service(*store);
    const auto before = std::chrono::system_clock::now() - std::chrono::minutes(5);
    ASSERT_TRUE(engine.applyPendingRestore());
    engine.acknowledgeRestoredSession();

    const RecoveryCopies copies([data = world.data] { return data; });
    auto listed = copies.list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].kind, Kind::PreviousData);
    EXPECT_FALSE(listed[0].deletable);
    EXPECT_GT(listed[0].sizeBytes, fs::file_size(world.data / listed[0].name / "shelvora.sqlite") - 1);
    EXPECT_GT(listed[0].madeAt, before);
    EXPECT_LT(listed[0].madeAt, std::chrono::system_clock::now() + std::chrono::seconds(1));

    makeCopy(world.data, ".local-deleting-recovery-1700000000000000", 50);
    EXPECT_EQ(copies.list().size(), 1u);
    engine.cleanupAbandonedStaging();
    EXPECT_FALSE(fs::exists(world.data / ".local-deleting-recovery-1700000000000000"));
    EXPECT_TRUE(fs::exists(world.data / listed[0].name));
    EXPECT_EQ(world.localTitles().substr(0, 4), "New0");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
