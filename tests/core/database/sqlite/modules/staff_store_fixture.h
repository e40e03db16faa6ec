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
#include "support/test_environment.h"

namespace shelvora::testing {

// A migrated store in a temporary folder for the user and staff store tests, with a few helpers
// to seed rows and read them back directly.
class StaffStoreTest : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    StaffStoreTest() {
        _store = std::make_unique<SqliteDatabase>(
            storeOptions(_data.root() / "store" / "s.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
        _store->init();
    }

    SqliteDatabase& store() { return *_store; }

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
    // Every table's rows as one text, to show that a refused operation changed nothing.
    std::string snapshot(const std::vector<std::string>& tables) {
        std::string text;
        for (const auto& table : tables) {
            for (const auto& r : rows("SELECT * FROM " + sqlite::quoteIdentifier(table) + " ORDER BY rowid")) {
                text += table + ":" + r.dump() + "\n";
            }
        }
        return text;
    }

    // Makes the 1st, 2nd, 3rd ... statement of the operation fail in turn until it runs through;
    // every failed run must leave the tables exactly as they were. Before that, the operation
    // meets a full disk at every point in turn (expectNothingLeftWhenDiskFills). Answers how many
    // runs failed at an injected statement.
    template <typename Operation>
    int expectAllOrNothing(const std::vector<std::string>& tables, Operation operation) {
        expectNothingLeftWhenDiskFills(tables, operation);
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

    // The same under a full disk, which the engine answers itself: the write that needs one page
    // more than allowed fails with SQLITE_FULL and the engine rolls back the whole open
    // transaction, also inside a step that absorbs failures (the audit entry). Each run sits in an
    // outer transaction of the store (so the operation's own transaction is a savepoint in it),
    // allows 0, 1, 2 ... more pages, and is undone afterwards, until a run goes through. Every
    // failed run must raise and, once the outer transaction is gone, have left nothing behind.
    // The tables end as they began. Answers how many runs failed.
    template <typename Operation>
    int expectNothingLeftWhenDiskFills(const std::vector<std::string>& tables, Operation operation) {
        struct Undo {};
        const std::string before = snapshot(tables);
        int failures = 0;
        for (int pages = 0; pages < 5000; ++pages) {
            bool failed = false;
            try {
                _store->executeTransaction([&](sqlite::Connection& db) {
                    FileGrowthLimit limit(db, pages);
                    try {
                        operation();
                    } catch (const sqlite::SqliteError&) {
                        failed = true;
                    } catch (const std::exception& error) {
                        ADD_FAILURE() << "with " << pages << " pages to spare: " << error.what();
                    }
                    throw Undo{};
                });
            } catch (const Undo&) {
            }
            if (!failed) break;
            ++failures;
            EXPECT_EQ(snapshot(tables), before) << "rows left after the disk filled with " << pages << " pages to spare";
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
    std::unique_ptr<SqliteDatabase> _store;
};

}  // namespace shelvora::testing
