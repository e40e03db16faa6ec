#include "core/database/sqlite/gathered_log_file.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/engine_settings.h"
#include "opened_vfs_file.h"
#include "support/killed_child.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using sqlite::GatheredLogFile;

constexpr int kLogFlags = SQLITE_OPEN_WAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A frame header as the engine writes it: page number, then the database's size in pages on a
// commit's frame (0 on the others), then salts and checksums.
std::string frameHeader(bool commit) {
    std::string header(GatheredLogFile::kFrameHeaderBytes, '\x11');
    header.replace(4, 4, commit ? std::string("\0\0\0\x05", 4) : std::string(4, '\0'));
    return header;
}

// The system's file layer under the gathering one: counts the writes reaching each log and can
// refuse them (a full disk) from a given moment on.
class LogWriteFaults {
public:
    LogWriteFaults() : _base(sqlite3_vfs_find("unix")) {
        _vfs = *_base;
        _vfs.szOsFile = static_cast<int>(sizeof(File)) + _base->szOsFile;
        _vfs.zName = "shelvora_log_write_faults";
        _vfs.pAppData = this;
        _vfs.xOpen = open;
        sqlite3_vfs_register(&_vfs, 0);
        // The engine's log as the program opens it, over this layer.
        _gathered = _vfs;
        _gathered.szOsFile =
            static_cast<int>(std::max(sqlite::gatheredLogFileHeaderSize(), sqlite::logDatabaseFileHeaderSize())) + _vfs.szOsFile;
        _gathered.zName = kGathered;
        _gathered.xOpen = [](sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
            sqlite3_vfs* under = &static_cast<LogWriteFaults*>(vfs->pAppData)->_vfs;
            if ((flags & SQLITE_OPEN_WAL) != 0) return sqlite::attachGatheredLogFile(file, under, name, flags, outFlags);
            if ((flags & SQLITE_OPEN_MAIN_DB) != 0) return sqlite::attachLogDatabaseFile(file, under, name, flags, outFlags);
            return under->xOpen(under, name, file, flags, outFlags);
        };
        sqlite3_vfs_register(&_gathered, 0);
    }
    ~LogWriteFaults() {
        sqlite3_vfs_unregister(&_gathered);
        sqlite3_vfs_unregister(&_vfs);
    }
    LogWriteFaults(const LogWriteFaults&) = delete;
    LogWriteFaults& operator=(const LogWriteFaults&) = delete;

    static constexpr const char* kGathered = "shelvora_gathered_over_faults";

    int logWrites() const { return _writes.load(); }
    void refuseLogWrites(bool refuse) { _refuse = refuse; }

private:
    struct File {
        sqlite3_file file;
        LogWriteFaults* owner;
        sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static sqlite3_file* inner(sqlite3_file* file) { return reinterpret_cast<File*>(file)->inner(); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* owner = static_cast<LogWriteFaults*>(vfs->pAppData);
        if ((flags & SQLITE_OPEN_WAL) == 0) return owner->_base->xOpen(owner->_base, name, file, flags, outFlags);
        auto* wrapped = reinterpret_cast<File*>(file);
        wrapped->file.pMethods = nullptr;
        wrapped->owner = owner;
        const int rc = owner->_base->xOpen(owner->_base, name, wrapped->inner(), flags, outFlags);
        if (rc != SQLITE_OK || wrapped->inner()->pMethods == nullptr) return rc;
        static const sqlite3_io_methods methods = {
            1,
            [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); },
            [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), b, n, o); },
            [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                auto* self = reinterpret_cast<File*>(f)->owner;
                if (self->_refuse) return SQLITE_FULL;
                ++self->_writes;
                return inner(f)->pMethods->xWrite(inner(f), b, n, o);
            },
            [](sqlite3_file* f, sqlite3_int64 n) { return inner(f)->pMethods->xTruncate(inner(f), n); },
            [](sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* n) { return inner(f)->pMethods->xFileSize(inner(f), n); },
            [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); },
            [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); },
            [](sqlite3_file* f, int* r) { return inner(f)->pMethods->xCheckReservedLock(inner(f), r); },
            [](sqlite3_file* f, int op, void* a) { return inner(f)->pMethods->xFileControl(inner(f), op, a); },
            [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); },
            [](sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); },
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        wrapped->file.pMethods = &methods;
        return rc;
    }

    sqlite3_vfs* _base;
    sqlite3_vfs _vfs{};
    sqlite3_vfs _gathered{};
    std::atomic<int> _writes{0};
    std::atomic<bool> _refuse{false};
};

// A plain connection in log mode (no key: the gathering does not depend on the cipher).
class Db {
public:
    Db(const std::filesystem::path& file, const char* vfs, const std::string& synchronous = "FULL") {
        sqlite3_open_v2(file.string().c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
        run("PRAGMA journal_mode = WAL");
        run("PRAGMA synchronous = " + synchronous);
    }
    ~Db() { sqlite3_close_v2(_db); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    int run(const std::string& sql) { return sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr); }
    std::string value(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        std::string out = "(none)";
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return sqlite3_errmsg(_db);
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            out = text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
        } else if (rc != SQLITE_DONE) {
            out = sqlite3_errmsg(_db);
        }
        sqlite3_finalize(statement);
        return out;
    }
    bool inTransaction() { return sqlite3_get_autocommit(_db) == 0; }

private:
    sqlite3* _db = nullptr;
};

// Rows of about a page each: every insert writes a new page to the log.
std::string insertRows(int from, int count) {
    return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(from + count - 1) + ") INSERT INTO t(id, body) SELECT i, randomblob(3000) FROM n";
}

// A store in a folder of its own, its connections opened through the gathering layer over faults.
class GatheredLogStoreTest : public ::testing::Test {
protected:
    LogWriteFaults faults;
    const TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / "store.db";
};

// The engine's names of a database and its log, in one piece of memory as its pager keeps them.
class EngineNames {
public:
    explicit EngineNames(const std::filesystem::path& database)
        : _database(sqlite3_create_filename(database.string().c_str(), (database.string() + "-journal").c_str(),
                                            (database.string() + "-wal").c_str(), 0, nullptr)) {}
    ~EngineNames() { sqlite3_free_filename(_database); }
    EngineNames(const EngineNames&) = delete;
    EngineNames& operator=(const EngineNames&) = delete;

    const char* database() const { return _database; }
    const char* log() const { return sqlite3_filename_wal(_database); }

private:
    const char* _database;
};

// What a log written through the layer holds at each moment, against the same writes made
// straight to a file: held appended writes reach the file before each kind of look at it, before
// its database changes a shared-memory lock, and as soon as a commit's frame has its page; nothing
// reaches it earlier. A log whose database did not open through the layer is written at once.
TEST(GatheredLogFileTest, HoldsAppendedWritesUntilTheFileIsLookedAtOrACommitsFrameIsWhole) {
    sqlite::prepareEngine();
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const std::string page(4096, 'p');
    const std::string logHeader(32, 'h');
    const std::string frame = logHeader + frameHeader(false) + page;
    struct Case {
        const char* look;
        std::function<void(sqlite3_file* log, sqlite3_file* database)> at;
    };
    const std::vector<Case> cases = {
        {"read",
         [](sqlite3_file* f, sqlite3_file*) {
             char byte = 0;
             EXPECT_EQ(f->pMethods->xRead(f, &byte, 1, 0), SQLITE_OK);
             EXPECT_EQ(byte, 'h');
         }},
        {"size",
         [](sqlite3_file* f, sqlite3_file*) {
             sqlite3_int64 size = 0;
             EXPECT_EQ(f->pMethods->xFileSize(f, &size), SQLITE_OK);
             EXPECT_EQ(size, 32 + 24 + 4096);
         }},
        {"sync", [](sqlite3_file* f, sqlite3_file*) { EXPECT_EQ(f->pMethods->xSync(f, SQLITE_SYNC_NORMAL), SQLITE_OK); }},
        {"truncate", [](sqlite3_file* f, sqlite3_file*) { EXPECT_EQ(f->pMethods->xTruncate(f, 32 + 24 + 4096), SQLITE_OK); }},
        {"file control",
         [](sqlite3_file* f, sqlite3_file*) {
             int lock = 0;
             f->pMethods->xFileControl(f, SQLITE_FCNTL_LOCKSTATE, &lock);
         }},
        {"write elsewhere",
         [](sqlite3_file* f, sqlite3_file*) { EXPECT_EQ(f->pMethods->xWrite(f, "x", 1, 10 * 4096), SQLITE_OK); }},
        {"database's lock change",
         [](sqlite3_file*, sqlite3_file* d) { d->pMethods->xShmLock(d, 0, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE); }},
        {"close", [](sqlite3_file* f, sqlite3_file*) { EXPECT_EQ(f->pMethods->xClose(f), SQLITE_OK); }},
    };
    for (const auto& c : cases) {
        const TemporaryDirectory folder;
        const EngineNames names(folder.path() / "store.db");
        OpenedFile database(vfs, names.database(), SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        OpenedFile log(vfs, names.log(), kLogFlags);
        ASSERT_EQ(log.rc(), SQLITE_OK);
        ASSERT_EQ(log.write(logHeader, 0), SQLITE_OK);
        ASSERT_EQ(log.write(frameHeader(false), 32), SQLITE_OK);
        ASSERT_EQ(log.write(page, 32 + 24), SQLITE_OK);
        EXPECT_EQ(fileBytes(names.log()).size(), 0U) << c.look;
        c.at(log.file(), database.file());
        EXPECT_EQ(fileBytes(names.log()).substr(0, frame.size()), frame) << c.look;
        if (std::string(c.look) == "close") log.file()->pMethods = nullptr;
    }
    // A commit's frame reaches the file once its page follows its header, not before.
    const TemporaryDirectory folder;
    const EngineNames names(folder.path() / "store.db");
    {
        OpenedFile database(vfs, names.database(), SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        OpenedFile log(vfs, names.log(), kLogFlags);
        ASSERT_EQ(log.write(logHeader, 0), SQLITE_OK);
        ASSERT_EQ(log.write(frameHeader(false), 32), SQLITE_OK);
        ASSERT_EQ(log.write(page, 56), SQLITE_OK);
        ASSERT_EQ(log.write(frameHeader(true), 56 + 4096), SQLITE_OK);
        EXPECT_EQ(fileBytes(names.log()).size(), 0U);
        ASSERT_EQ(log.write(page, 56 + 4096 + 24), SQLITE_OK);
        EXPECT_EQ(fileBytes(names.log()), frame + frameHeader(true) + page);
    }
    // Its database closed (or never opened here), the log is written at once.
    OpenedFile log(vfs, names.log(), kLogFlags);
    ASSERT_EQ(log.write(logHeader, 0), SQLITE_OK);
    EXPECT_EQ(fileBytes(names.log()).substr(0, 32), logHeader);
}

// A commit of about a hundred pages reaches the log in a few writes (not two per page), and a
// second connection reads it as soon as the commit returns, whatever the synchronous setting.
TEST(GatheredLogFileTest, ACommitReachesTheLogInFewWritesAndAnotherConnectionReadsItAtOnce) {
    for (const std::string synchronous : {"FULL", "NORMAL", "OFF"}) {
        LogWriteFaults faults;
        const TemporaryDirectory folder;
        const auto file = folder.path() / "store.db";
        Db writer(file, LogWriteFaults::kGathered, synchronous);
        ASSERT_EQ(writer.run("CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB)"), SQLITE_OK);
        Db reader(file, LogWriteFaults::kGathered, synchronous);
        ASSERT_EQ(reader.value("SELECT count(*) FROM t"), "0");
        const int before = faults.logWrites();
        ASSERT_EQ(writer.run("BEGIN; " + insertRows(1, 100) + "; COMMIT"), SQLITE_OK) << synchronous;
        EXPECT_LE(faults.logWrites() - before, 5) << synchronous;
        EXPECT_EQ(reader.value("SELECT count(*) FROM t"), "100") << synchronous;
        EXPECT_EQ(reader.value("SELECT sum(length(body)) FROM t"), "300000") << synchronous;
        EXPECT_EQ(reader.value("PRAGMA integrity_check"), "ok") << synchronous;
    }
}

// A transaction larger than its cache writes pages to the log before its commit, reads them back,
// changes them again where they lie, and may be given up: the log's reader (the connection itself,
// another one checkpointing meanwhile, a later one) sees the engine's writes in order throughout.
TEST_F(GatheredLogStoreTest, ATransactionThatSpillsItsCacheReadsItsPagesBackAndCommitsWhole) {
    {
        Db writer(file, LogWriteFaults::kGathered, "NORMAL");
        Db other(file, LogWriteFaults::kGathered, "NORMAL");
        ASSERT_EQ(writer.run("PRAGMA cache_size = 8"), SQLITE_OK);
        ASSERT_EQ(writer.run("CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB, n INTEGER DEFAULT 0)"), SQLITE_OK);
        ASSERT_EQ(writer.run(insertRows(1, 50)), SQLITE_OK);
        // Given up after its pages went to the log: the next transaction writes over them.
        ASSERT_EQ(writer.run("BEGIN; " + insertRows(1000, 300)), SQLITE_OK);
        EXPECT_EQ(writer.value("SELECT count(*) FROM t"), "350");
        ASSERT_EQ(writer.run("ROLLBACK"), SQLITE_OK);
        ASSERT_EQ(writer.run("BEGIN; " + insertRows(51, 300)), SQLITE_OK);
        ASSERT_EQ(writer.run("UPDATE t SET n = id * 2 WHERE id % 7 = 0"), SQLITE_OK);
        EXPECT_EQ(writer.value("SELECT sum(n) FROM t"), std::to_string(2 * 7 * (50 * 51 / 2)));
        // Another connection copies the log meanwhile: only what was committed.
        EXPECT_EQ(other.value("PRAGMA wal_checkpoint(PASSIVE)"), "0");
        EXPECT_EQ(other.value("SELECT count(*) FROM t"), "50");
        ASSERT_EQ(writer.run(insertRows(351, 50)), SQLITE_OK);
        ASSERT_EQ(writer.run("COMMIT"), SQLITE_OK);
        EXPECT_EQ(other.value("SELECT count(*) FROM t"), "400");
        EXPECT_EQ(other.value("SELECT sum(n) FROM t"), std::to_string(2 * 7 * (50 * 51 / 2)));
        EXPECT_EQ(other.value("PRAGMA wal_checkpoint(PASSIVE)"), "0");
        ASSERT_EQ(writer.run(insertRows(401, 10)), SQLITE_OK);
    }
    Db later(file, LogWriteFaults::kGathered);
    EXPECT_EQ(later.value("SELECT count(*) || ' ' || sum(length(body)) FROM t"), "410 1230000");
    EXPECT_EQ(later.value("PRAGMA integrity_check"), "ok");
}

// Frames of a transaction given up, still held when it ends, never land over the frames another
// connection then commits in the same place of the log.
TEST_F(GatheredLogStoreTest, FramesOfATransactionGivenUpNeverLandOverALaterCommit) {
    Db first(file, LogWriteFaults::kGathered, "NORMAL");
    Db second(file, LogWriteFaults::kGathered, "NORMAL");
    ASSERT_EQ(first.run("CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB)"), SQLITE_OK);
    ASSERT_EQ(first.run(insertRows(1, 5)), SQLITE_OK);
    // All copied: the transaction's own frames start the log, and nothing it reads back (its
    // first page, on the way back) comes from there.
    ASSERT_EQ(first.value("PRAGMA wal_checkpoint(TRUNCATE)"), "0");
    ASSERT_EQ(first.run("PRAGMA cache_size = 4"), SQLITE_OK);
    ASSERT_EQ(first.run("BEGIN; " + insertRows(1000, 20)), SQLITE_OK);
    ASSERT_EQ(first.run("ROLLBACK"), SQLITE_OK);
    ASSERT_EQ(second.run(insertRows(6, 60)), SQLITE_OK);
    EXPECT_EQ(first.value("SELECT count(*) || ' ' || sum(length(body)) FROM t"), "65 195000");
    Db later(file, LogWriteFaults::kGathered);
    EXPECT_EQ(later.value("SELECT count(*) || ' ' || sum(length(body)) FROM t"), "65 195000");
    EXPECT_EQ(later.value("PRAGMA integrity_check"), "ok");
}

// A log write the disk refuses fails the commit, even where the connection never syncs its log,
// and leaves the store as it was; the next commit, the disk back, keeps all of its rows.
TEST(GatheredLogFileTest, ARefusedLogWriteFailsTheCommitAndLeavesTheStoreAsItWas) {
    for (const std::string synchronous : {"FULL", "NORMAL", "OFF"}) {
        LogWriteFaults faults;
        const TemporaryDirectory folder;
        const auto file = folder.path() / "store.db";
        Db writer(file, LogWriteFaults::kGathered, synchronous);
        ASSERT_EQ(writer.run("CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB)"), SQLITE_OK);
        ASSERT_EQ(writer.run(insertRows(1, 10)), SQLITE_OK);
        faults.refuseLogWrites(true);
        const int rc = writer.run("BEGIN; " + insertRows(11, 20) + "; COMMIT");
        faults.refuseLogWrites(false);
        EXPECT_EQ(rc, SQLITE_FULL) << synchronous;
        if (writer.inTransaction()) writer.run("ROLLBACK");
        EXPECT_EQ(writer.value("SELECT count(*) FROM t"), "10") << synchronous;
        Db reader(file, LogWriteFaults::kGathered, synchronous);
        EXPECT_EQ(reader.value("SELECT count(*) FROM t"), "10") << synchronous;
        ASSERT_EQ(writer.run("BEGIN; " + insertRows(11, 20) + "; COMMIT"), SQLITE_OK) << synchronous;
        EXPECT_EQ(reader.value("SELECT count(*) FROM t"), "30") << synchronous;
        EXPECT_EQ(reader.value("PRAGMA integrity_check"), "ok") << synchronous;
    }
}

// A process killed right after a commit, or mid-transaction with frames still held, its log never
// synced: reopened, the store is sound and holds every row a commit returned for (the program's
// own file system, as the store uses it), early or late in its run of commits.
TEST(GatheredLogFileTest, AProcessKilledAfterACommitOrMidTransactionKeepsEveryCommittedRow) {
    sqlite::prepareEngine();
    struct Case {
        int commits;
        bool midTransaction;
    };
    for (const auto& c : {Case{1, false}, Case{12, true}, Case{40, false}, Case{40, true}}) {
        const TemporaryDirectory folder;
        const auto file = folder.path() / "store.db";
        const auto child = runInKilledChild(
            folder.path() / "moments.log", 1, [](std::string_view moment) { return moment == "killed"; },
            [&](const CrashMoment& seam) {
                Db db(file, nullptr, "OFF");
                db.run("PRAGMA cache_size = 16");
                db.run("CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB)");
                for (int i = 0; i < c.commits; ++i) {
                    if (db.run(insertRows(i * 10 + 1, 10)) != SQLITE_OK) ::_exit(3);
                    // The log starts anew now and then, its new frames over the old.
                    if (i % 10 == 9) db.run("PRAGMA wal_checkpoint(RESTART)");
                }
                if (c.midTransaction) db.run("BEGIN; " + insertRows(100000, 500));
                seam("killed");
            });
        const std::string name = std::to_string(c.commits) + (c.midTransaction ? " mid-transaction" : "");
        ASSERT_TRUE(child.killed) << name;
        Db reopened(file, nullptr);
        EXPECT_EQ(reopened.value("PRAGMA integrity_check"), "ok") << name;
        EXPECT_EQ(reopened.value("SELECT count(*) FROM t"), std::to_string(c.commits * 10)) << name;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
