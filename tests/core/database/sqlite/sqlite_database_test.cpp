#include "core/database/sqlite/sqlite_database.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/errors/errors.h"
#include "store_test_support.h"
#include "support/engine_page_notices.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;
using Strings = std::vector<std::string>;

constexpr const char* kRefusal = "The current staff account cannot access this library.";

class SqliteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests open the store themselves; the file they open has run every migration.
        const auto file = _data.root() / "store.sqlite";
        seedMigratedStore(file, kKeyA);
        _store = std::make_unique<SqliteDatabase>(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
    }
    long long count(const std::string& sql) {
        return _store->withConnection([&](sqlite::Connection& db) { return db.queryValue(sql)->toJson().get<long long>(); });
    }

    IsolatedDataFolder _data;
    std::unique_ptr<SqliteDatabase> _store;
};

// --- Actor context --------------------------------------------------------------------------

std::string checkOutcome(const SqliteDatabase& store, const Strings& ids) {
    try {
        store.requireCurrentActorLibraryAccess(ids);
        return "allowed";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), kRefusal);
        return "refused";
    }
}

TEST_F(SqliteDatabaseTest, ActorContextLibraryChecks) {
    struct Case {
        const char* name;
        bool fullAccess;
        Strings libraries;
        std::optional<std::string> actorId;
        Strings requested;
        const char* outcome;
    };
    const std::vector<Case> cases = {
        {"full access, empty request", true, {}, std::nullopt, {}, "allowed"},
        {"full access, any library", true, {}, "u1", {"lib-x"}, "allowed"},
        {"own library with blanks around", false, {" lib-1 ", "", "  "}, " u1 ", {"  lib-1\t"}, "allowed"},
        {"both of two libraries", false, {"lib-1", "lib-2"}, "u1", {"lib-1", "lib-2"}, "allowed"},
        {"only one of two libraries", false, {"lib-1"}, "u1", {"lib-1", "lib-2"}, "refused"},
        {"empty request", false, {"lib-1"}, "u1", {}, "refused"},
        {"blank-only request", false, {"lib-1"}, "u1", {" ", ""}, "refused"},
        {"libraries but no actor id", false, {"lib-1"}, std::nullopt, {"lib-1"}, "refused"},
        {"signed out", false, {}, std::nullopt, {"lib-1"}, "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _store->setCurrentActorContext(c.fullAccess, c.libraries, c.actorId);
        EXPECT_EQ(checkOutcome(*_store, c.requested), c.outcome);
    }
}

TEST_F(SqliteDatabaseTest, ActorContextIsReplacedWhole) {
    // At start: nobody, no libraries, an empty (not absent) permission set.
    EXPECT_EQ(_store->currentActorId(), std::nullopt);
    EXPECT_EQ(_store->currentActorLibraryIds(), Strings{});
    EXPECT_EQ(_store->currentActorPermissions(), Strings{});
    EXPECT_FALSE(_store->currentActorHasFullAccess());

    _store->setCurrentActorContext(true, {"lib-1"}, " admin-1 ", Strings{"members.view"});
    EXPECT_EQ(_store->currentActorId(), "admin-1");
    EXPECT_EQ(_store->currentActorLibraryIds(), std::nullopt);
    EXPECT_EQ(_store->currentActorPermissions(), std::nullopt);
    EXPECT_TRUE(_store->currentActorHasFullAccess());

    _store->setCurrentActorContext(false, {" lib-2 ", "", "lib-1"}, "staff-1",
                                   Strings{" members.view ", "", "circulation.issue", "members.view"});
    EXPECT_EQ(_store->currentActorLibraryIds(), (Strings{"lib-1", "lib-2"}));
    EXPECT_EQ(_store->currentActorPermissions(), (Strings{"circulation.issue", "members.view"}));
    EXPECT_FALSE(_store->currentActorHasFullAccess());

    _store->setCurrentActorContext(false, {"lib-1"}, "staff-2");  // no permissions given
    EXPECT_EQ(_store->currentActorPermissions(), Strings{});
}

// --- Change counter -------------------------------------------------------------------------

TEST_F(SqliteDatabaseTest, ChangeCounterNotifiesListenersSynchronously) {
    std::vector<std::uint64_t> seen;
    const auto id = _store->addChangeListener([&](std::uint64_t value) { seen.push_back(value); });
    _store->markAsDirty();
    _store->markAsDirty();
    EXPECT_EQ(_store->changeCounter(), 2u);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2}));

    _store->removeChangeListener(id);
    _store->markAsDirty();
    EXPECT_EQ(seen.size(), 2u);

    // Counted from several threads at once, nothing is lost.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 500; ++i) _store->markAsDirty();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(_store->changeCounter(), 2003u);
}

TEST_F(SqliteDatabaseTest, ModulesAreMadeOnceAndShareTheStore) {
    _store->init();
    AuditModule& audit = _store->audit();
    EXPECT_EQ(&audit, &_store->audit());
    const auto before = _store->changeCounter();
    AuditRecord record;
    record.auditableId = "book-1";
    record.auditableType = "collection_item";
    record.event = "CREATE";
    audit.recordAudit(record);
    EXPECT_EQ(count("SELECT count(*) FROM audit_logs WHERE auditable_id = 'book-1'"), 1);
    EXPECT_EQ(_store->changeCounter(), before + 1);
}

// --- Transactions ---------------------------------------------------------------------------

// After a large job the planner's figures are refreshed through the store's lock, one table at a
// time; a store closed meanwhile stays closed.
TEST_F(SqliteDatabaseTest, ThePlannerRefreshAfterALargeJobNeverOpensAClosedStore) {
    _store->withConnection([](sqlite::Connection& db) {
        db.execute("CREATE TABLE scratch_shelves (id INTEGER PRIMARY KEY, shelf TEXT)");
        db.execute("CREATE INDEX scratch_shelves_shelf ON scratch_shelves (shelf)");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                   "INSERT INTO scratch_shelves (shelf) SELECT 'S' || (i % 50) FROM n");
        db.query("SELECT id FROM scratch_shelves WHERE shelf = 'S1'");
    });
    _store->refreshPlannerStatisticsInShortHolds();
    EXPECT_GT(count("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'scratch_shelves'"), 0);

    _store->close();
    _store->refreshPlannerStatisticsInShortHolds();
    EXPECT_FALSE(_store->isOpen());
}

TEST_F(SqliteDatabaseTest, TransactionsRequireAnOpenStore) {
    bool ran = false;
    EXPECT_THROW(_store->executeTransaction([&](sqlite::Connection&) { ran = true; }), StateError);
    _store->init();
    _store->executeTransaction([&](sqlite::Connection&) { ran = true; });
    EXPECT_TRUE(ran);
    _store->close();
    _store->close();  // closing a closed store does nothing
    ran = false;
    EXPECT_THROW(_store->executeTransaction([&](sqlite::Connection&) { ran = true; }), StateError);
    EXPECT_FALSE(ran);

    // The connection accessor reopens through init; the migrations find nothing pending.
    ::testing::internal::CaptureStderr();
    EXPECT_GE(count("SELECT count(*) FROM migrations"), 1);
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("MigrationManager: No pending migrations."), std::string::npos);
    EXPECT_TRUE(_store->isOpen());
}

TEST_F(SqliteDatabaseTest, FailurePartWayThroughLeavesNoPartialRows) {
    _store->init();
    _store->executeTransaction([](sqlite::Connection& db) { db.execute("CREATE TABLE t (v INTEGER)"); });
    auto insertFive = [](sqlite::Connection& db) {
        for (int i = 0; i < 5; ++i) db.execute("INSERT INTO t (v) VALUES (?)", {i});
    };

    _store->withConnection([](sqlite::Connection& db) { db.failureInjection().failStatementAfter = 4; });
    EXPECT_THROW(_store->executeTransaction(insertFive), sqlite::SqliteError);
    EXPECT_EQ(count("SELECT count(*) FROM t"), 0);

    _store->withConnection([](sqlite::Connection& db) { db.failureInjection().failNextCommit = true; });
    EXPECT_THROW(_store->executeTransaction(insertFive), sqlite::SqliteError);
    EXPECT_EQ(count("SELECT count(*) FROM t"), 0);

    // The action's own error reaches the caller unchanged.
    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    EXPECT_THROW(_store->executeTransaction([&](sqlite::Connection& db) {
        insertFive(db);
        throw Refused("no");
    }),
                 Refused);
    EXPECT_EQ(count("SELECT count(*) FROM t"), 0);

    // A nested call is a savepoint: its failure undoes only its own rows when the outer action
    // handles it, and the outer rollback undoes everything.
    _store->executeTransaction([&](sqlite::Connection& db) {
        db.execute("INSERT INTO t (v) VALUES (100)");
        EXPECT_THROW(_store->executeTransaction([&](sqlite::Connection& inner) {
            insertFive(inner);
            throw Refused("inner");
        }),
                     Refused);
        _store->executeTransaction([](sqlite::Connection& inner) { inner.execute("INSERT INTO t (v) VALUES (101)"); });
    });
    EXPECT_EQ(_store->withConnection([](sqlite::Connection& db) {
        return db.queryValue("SELECT group_concat(v) FROM (SELECT v FROM t ORDER BY v)")->toJson();
    }),
              "100,101");

    EXPECT_THROW(_store->executeTransaction([&](sqlite::Connection& db) {
        db.execute("INSERT INTO t (v) VALUES (200)");
        _store->executeTransaction([](sqlite::Connection& inner) { inner.execute("INSERT INTO t (v) VALUES (201)"); });
        throw Refused("outer");
    }),
                 Refused);
    EXPECT_EQ(count("SELECT count(*) FROM t WHERE v >= 200"), 0);
}

// The engine undoes a failed nested transaction from its statement journal, and sets up again each
// page still in use, the first page always among them. Set up from the journal's encrypted bytes
// instead of the page, it reports the page as unreadable, and now and then random bytes pass for a
// page: every later read of it then fails as a damaged store. Each rollback here restores the first
// page (the file grew); the outer transaction reads on and commits, as a caller handling the
// failure does.
TEST_F(SqliteDatabaseTest, ANestedTransactionsRollbackSetsUpEveryPageFromThePageItself) {
    ASSERT_TRUE(enginePageNoticesWatched()) << "the test program watches the engine's log from its start";
    _store->init();
    _store->executeTransaction([](sqlite::Connection& db) {
        db.execute("CREATE TABLE t (v INTEGER PRIMARY KEY, body BLOB)");
        db.execute("INSERT INTO t (v, body) VALUES (1, zeroblob(100))");
    });
    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    const long long noticesBefore = enginePageNotices();
    _store->executeTransaction([&](sqlite::Connection& outer) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_THROW(_store->executeTransaction([&](sqlite::Connection& db) {
                db.execute("INSERT INTO t (body) VALUES (zeroblob(20000))");
                throw Refused("no");
            }),
                         Refused);
            EXPECT_EQ(outer.queryValue("SELECT COUNT(*) FROM sqlite_master WHERE name = 't'")->toJson(), 1);
        }
        outer.execute("INSERT INTO t (v, body) VALUES (2, zeroblob(100))");
    });
    EXPECT_EQ(enginePageNotices() - noticesBefore, 0) << "pages set up from encrypted bytes";
    EXPECT_EQ(count("SELECT COUNT(*) FROM t"), 2);
    EXPECT_EQ(count("SELECT SUM(v) FROM t"), 3);
}

TEST_F(SqliteDatabaseTest, WorkAfterCommitWaitsForTheOutermostCommitAndGoesWithARollback) {
    _store->init();
    std::vector<std::string> ran;
    _store->afterCommit([&] { ran.push_back("outside"); });
    EXPECT_EQ(ran, Strings{"outside"});

    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    _store->executeTransaction([&](sqlite::Connection&) {
        _store->afterCommit([&] { ran.push_back("outer"); });
        EXPECT_THROW(_store->executeTransaction([&](sqlite::Connection&) {
            _store->afterCommit([&] { ran.push_back("rolled back savepoint"); });
            throw Refused("inner");
        }),
                     Refused);
        _store->executeTransaction([&](sqlite::Connection&) { _store->afterCommit([&] { ran.push_back("savepoint"); }); });
        EXPECT_EQ(ran.size(), 1u) << "nothing runs before the commit";
    });
    EXPECT_EQ(ran, (Strings{"outside", "outer", "savepoint"}));

    EXPECT_THROW(_store->executeTransaction([&](sqlite::Connection&) {
        _store->afterCommit([&] { ran.push_back("rolled back"); });
        throw Refused("outer");
    }),
                 Refused);
    _store->executeTransaction([](sqlite::Connection&) {});
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(SqliteDatabaseTest, AFullDiskInTheAuditEntryUndoesTheWholeOperationAndRaises) {
    _store->init();
    _store->setCurrentActorContext(true, {}, std::string("admin-1"));
    _store->executeTransaction([](sqlite::Connection& db) { db.execute("CREATE TABLE t (v TEXT)"); });
    // Large enough to need new pages whatever the file has free.
    AuditRecord entry{"r1", "member", "CREATE"};
    entry.newValues = nlohmann::ordered_json{{"note", std::string(1 << 20, 'n')}};
    const auto auditRows = [&] { return count("SELECT count(*) FROM audit_logs WHERE auditable_id = 'r1'"); };

    struct Case {
        const char* name;
        bool nested;
        bool throughTheStore;
    };
    const std::vector<Case> cases = {
        {"entry on the caller's transaction", false, false},
        {"entry through the store inside the caller's transaction", false, true},
        {"entry in a savepoint of the caller's transaction", true, false},
        {"entry through the store in a savepoint", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto write = [&](sqlite::Connection& db) {
            db.execute("INSERT INTO t (v) VALUES ('row')");
            if (c.throughTheStore) {
                _store->audit().recordAudit(entry);
            } else {
                _store->audit().recordAudit(db, entry);
            }
            db.execute("INSERT INTO t (v) VALUES ('after the entry')");
        };
        std::optional<FileGrowthLimit> full;
        _store->withConnection([&](sqlite::Connection& db) { full.emplace(db, 0); });
        EXPECT_THROW(_store->executeTransaction([&](sqlite::Connection& db) {
            db.execute("INSERT INTO t (v) VALUES ('outer')");
            if (c.nested) {
                _store->executeTransaction(write);
            } else {
                write(db);
            }
        }),
                     sqlite::SqliteError);
        full.reset();
        EXPECT_EQ(count("SELECT count(*) FROM t"), 0);
        EXPECT_EQ(auditRows(), 0);
    }

    // Without a transaction of the caller, the entry is simply missing, as after any failure.
    {
        std::optional<FileGrowthLimit> full;
        _store->withConnection([&](sqlite::Connection& db) { full.emplace(db, 0); });
        EXPECT_NO_THROW(_store->audit().recordAudit(entry));
    }
    EXPECT_EQ(auditRows(), 0);
    _store->audit().recordAudit(entry);
    EXPECT_EQ(auditRows(), 1);
}

TEST_F(SqliteDatabaseTest, AWriteWaitsBrieflyForAnotherConnectionsLock) {
    _store->init();
    _store->executeTransaction([](sqlite::Connection& db) { db.execute("CREATE TABLE t (v INTEGER)"); });
    auto other = openDirect(_data.root() / "store.sqlite", kKeyA);
    other.execute("BEGIN IMMEDIATE");
    other.execute("INSERT INTO t (v) VALUES (1)");
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.execute("COMMIT");
    });
    EXPECT_NO_THROW(
        _store->executeTransaction([](sqlite::Connection& db) { db.execute("INSERT INTO t (v) VALUES (2)"); }));
    holder.join();
    EXPECT_EQ(count("SELECT count(*) FROM t"), 2);
}

TEST_F(SqliteDatabaseTest, TransactionsOfSeveralThreadsNeverInterleave) {
    _store->init();
    _store->executeTransaction([](sqlite::Connection& db) {
        db.execute("CREATE TABLE log (seq INTEGER PRIMARY KEY, worker INTEGER, step INTEGER)");
    });
    constexpr int kWorkers = 6;
    constexpr int kTransactions = 40;
    constexpr int kSteps = 4;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> sawPartial{false};
    std::atomic<bool> done{false};

    // A reader holding the lock only ever sees whole transactions.
    std::atomic<int> errors{0};
    std::thread reader([&] {
        while (!done) {
            try {
                const auto rows = count("SELECT count(*) FROM log");
                if (rows % kSteps != 0) sawPartial = true;
            } catch (const std::exception&) {
                ++errors;
            }
        }
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int t = 0; t < kTransactions; ++t) {
                try {
                    _store->executeTransaction([&](sqlite::Connection& db) {
                        if (inside.fetch_add(1) != 0) overlapped = true;
                        for (int s = 0; s < kSteps; ++s) {
                            db.execute("INSERT INTO log (worker, step) VALUES (?, ?)", {w, s});
                            std::this_thread::yield();
                        }
                        inside.fetch_sub(1);
                    });
                } catch (const std::exception&) {
                    ++errors;
                }
            }
        });
    }
    for (auto& worker : workers) worker.join();
    done = true;
    reader.join();

    EXPECT_EQ(errors.load(), 0);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(sawPartial);
    const auto rows = _store->withConnection(
        [](sqlite::Connection& db) { return db.query("SELECT worker, step FROM log ORDER BY seq"); });
    ASSERT_EQ(rows.size(), static_cast<size_t>(kWorkers * kTransactions * kSteps));
    // Each transaction's rows are consecutive: one worker, steps 0..3 in order.
    for (size_t i = 0; i < rows.size(); i += kSteps) {
        for (int s = 0; s < kSteps; ++s) {
            EXPECT_EQ(rows[i + s]["worker"], rows[i]["worker"]) << "at row " << i + s;
            EXPECT_EQ(rows[i + s]["step"], s) << "at row " << i + s;
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
