#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/utils/background_executor.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora::testing {

// A migrated store in a temporary folder for the user and staff store tests, with a few helpers
// to seed rows and read them back directly.
class StaffStoreTest : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    StaffStoreTest() : StaffStoreTest(nullptr) {}
    // A store whose modules read the time from the given clock (the system clock when none).
    explicit StaffStoreTest(std::shared_ptr<const Clock> clock,
                            StorePreparation preparation = StorePreparation::migrated) {
        const auto file = _data.root() / "store" / "s.sqlite";
        seedMigratedStore(file, kKeyA, clock, preparation);
        auto options = storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA));
        options.clock = std::move(clock);
        // The work the store starts itself waits for the test to run it.
        options.backgroundExecutor = _storeWork;
        _store = std::make_unique<SqliteDatabase>(std::move(options));
        _store->init();
        signInAdministrator();
    }

    // The store acts for a signed-in administrator unless a test signs in someone else.
    void signInAdministrator(std::optional<std::string> tenantId = std::nullopt) {
        _store->setCurrentActorContext(true, {}, std::string("admin-uuid"), std::nullopt, std::move(tenantId));
    }
    void signInStaff(const std::vector<std::string>& permissions, const std::vector<std::string>& libraryIds = {},
                     std::string actorId = "staff-uuid") {
        _store->setCurrentActorContext(false, libraryIds, std::move(actorId), permissions);
    }

    SqliteDatabase& store() { return *_store; }
    ManualBackgroundExecutor& storeWork() { return *_storeWork; }

    void exec(const std::string& sql, const sqlite::Params& params = {}) {
        _store->withConnection([&](sqlite::Connection& db) { db.execute(sql, params); });
    }
    std::vector<sqlite::Row> rows(const std::string& sql, const sqlite::Params& params = {}) {
        return _store->withConnection([&](sqlite::Connection& db) { return db.query(sql, params); });
    }
    std::optional<sqlite::Row> row(const std::string& sql, const sqlite::Params& params = {}) {
        return _store->withConnection([&](sqlite::Connection& db) { return db.queryOne(sql, params); });
    }
    long long count(const std::string& table) {
        return _store->withConnection([&](sqlite::Connection& db) {
            return db.queryValue("SELECT COUNT(*) FROM " + sqlite::quoteIdentifier(table))->toJson().get<long long>();
        });
    }
    // Every table's rows as one text, to show that a refused operation changed nothing. A table
    // without rowids is read in its key's order.
    std::string snapshot(const std::vector<std::string>& tables) {
        std::string text;
        for (const auto& table : tables) {
            const auto shape = row("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
            const bool keyed = shape && shape->value("sql", std::string()).find("WITHOUT ROWID") != std::string::npos;
            for (const auto& r : rows("SELECT * FROM " + sqlite::quoteIdentifier(table) + (keyed ? "" : " ORDER BY rowid"))) {
                text += table + ":" + r.dump() + "\n";
            }
        }
        return text;
    }

    // Makes the 1st, 2nd, 3rd ... statement of the operation fail in turn until it runs through;
    // every failed run must leave the tables exactly as they were. Before that, the engine rolls
    // the operation back at every point in turn (expectNothingLeftWhenTheEngineRollsBack).
    // Answers how many runs failed at an injected statement.
    template <typename Operation>
    int expectAllOrNothing(const std::vector<std::string>& tables, Operation operation) {
        expectNothingLeftWhenTheEngineRollsBack(tables, operation);
        const std::string before = snapshot(tables);
        int failures = 0;
        for (int n = 1; n < 500; ++n) {
            _store->withConnection([n](sqlite::Connection& db) { db.failureInjection().failStatementAfter = n; });
            bool failed = false;
            try {
                operation();
            } catch (const sqlite::SqliteError&) {
                failed = true;
            }
            _store->withConnection([](sqlite::Connection& db) { db.failureInjection().failStatementAfter = 0; });
            if (!failed) break;
            ++failures;
            EXPECT_EQ(snapshot(tables), before) << "after a failure at statement " << n;
        }
        return failures;
    }

    // The same when the engine itself rolls the whole open transaction back part-way, also inside
    // a step that absorbs failures (the audit entry): first on a full disk, where the file may
    // grow by 0, 1, 2 ... pages (SQLITE_FULL), then at the 1st, 2nd, 3rd ... writing statement
    // (EngineRollbackAt), each until the failure no longer reaches the operation. Each run sits in
    // an outer transaction of the store (so the operation's own transaction is a savepoint in it)
    // that is undone afterwards. Every failed run must raise and, once the outer transaction is
    // gone, have left nothing behind; the tables end as they began. Answers how many runs failed.
    template <typename Operation>
    int expectNothingLeftWhenTheEngineRollsBack(const std::vector<std::string>& tables, Operation operation) {
        struct Undo {};
        const std::string before = snapshot(tables);
        int failures = 0;
        for (const bool diskFull : {true, false}) {
            for (int n = diskFull ? 0 : 1; n < 5000; ++n) {
                bool failed = false;
                bool reached = false;
                try {
                    _store->executeTransaction([&](sqlite::Connection& db) {
                        std::optional<FileGrowthLimit> full;
                        std::optional<EngineRollbackAt> rollback;
                        if (diskFull) {
                            full.emplace(db, n);
                        } else {
                            rollback.emplace(db, n);
                        }
                        try {
                            operation();
                        } catch (const sqlite::SqliteError&) {
                            failed = true;
                        } catch (const std::exception& error) {
                            ADD_FAILURE() << (diskFull ? "full disk, pages to spare " : "rollback at write ") << n
                                          << ": " << error.what();
                        }
                        reached = diskFull ? failed : rollback->fired();
                        throw Undo{};
                    });
                } catch (const Undo&) {
                }
                if (failed) {
                    ++failures;
                    EXPECT_EQ(snapshot(tables), before)
                        << "rows left after " << (diskFull ? "the disk filled, pages to spare " : "a rollback at write ")
                        << n;
                }
                if (!reached) break;
            }
        }
        return failures;
    }

    void addLibrary(const std::string& id, const std::string& tenant, const std::string& name,
                    const std::string& createdAt, int isMain = 0) {
        exec(
            "INSERT INTO libraries (id, tenant_id, name, description, logo, is_main, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {id, tenant, name, name + " branch", "logos/" + id + ".png", isMain, createdAt});
    }

    std::vector<sqlite::Row> auditRows(const std::string& type) {
        return rows("SELECT * FROM audit_logs WHERE auditable_type = ? ORDER BY rowid", {type});
    }
    // All audit values written so far, to look for secrets in them.
    std::string allAuditValues() {
        std::string text;
        for (const auto& r : rows("SELECT old_values, new_values FROM audit_logs")) text += r.dump();
        return text;
    }

    IsolatedDataFolder _data;
    std::shared_ptr<ManualBackgroundExecutor> _storeWork = std::make_shared<ManualBackgroundExecutor>();
    std::unique_ptr<SqliteDatabase> _store;
};

}  // namespace shelvora::testing
