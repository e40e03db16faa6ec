#pragma once

#include <functional>
#include <string>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/errors/errors.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"

namespace shelvora::testing {

// A migrated store whose catalogue tables the schema step has prepared, with helpers to seed
// catalogue rows directly.
class CollectionStoreTest : public StaffStoreTest {
protected:
    CollectionStoreTest() : CollectionStoreTest(nullptr) {}
    // A store whose modules read the time from the given clock (the system clock when none).
    explicit CollectionStoreTest(std::shared_ptr<const Clock> clock)
        : StaffStoreTest(std::move(clock), StorePreparation::catalogue) {
        // Writes check the signed-in actor; most tests act as an administrator.
        store().setCurrentActorContext(true, {}, std::string("local-admin"));
        // The seeded store's catalogue run is adopted here, as a later session adopts it.
        store().withConnection([&](sqlite::Connection& db) { collectionItems().schema().ensureTables(db); });
    }

    CollectionItemModule& collectionItems() { return store().collectionItems(); }

    // Makes the 1st, 2nd, 3rd ... statement of the operation fail in turn, each run inside an outer
    // transaction that is rolled back afterwards, until a run meets no failure. Every run that fails
    // with an engine error must leave the tables as they were, unless committed() says that the
    // failure came after the save had committed (a read of the result). Steps that absorb a
    // failure (the local actor read, the audit entry) simply let that run finish. Then the engine
    // itself rolls the whole transaction back at every point in turn, also inside those steps
    // (expectNothingLeftWhenTheEngineRollsBack). Answers the runs that failed at an injected
    // statement.
    template <typename Operation, typename Committed = bool (*)()>
    int expectNoPartialRows(const std::vector<std::string>& tables, Operation operation,
                            Committed committed = [] { return false; }) {
        struct Undo {};
        const std::string before = snapshot(tables);
        int failures = 0;
        for (int n = 1; n < 5000; ++n) {
            bool fired = false;
            bool failed = false;
            try {
                store().executeTransaction([&](sqlite::Connection& db) {
                    db.failureInjection().failStatementAfter = n;
                    try {
                        operation();
                    } catch (const sqlite::SqliteError&) {
                        failed = true;
                    } catch (const std::exception& error) {
                        ADD_FAILURE() << "statement " << n << ": " << error.what();
                    }
                    fired = db.failureInjection().failStatementAfter == 0;
                    db.failureInjection().failStatementAfter = 0;
                    if (failed && !committed()) {
                        EXPECT_TRUE(snapshot(tables) == before) << "partial rows after a failure at statement " << n;
                    }
                    throw Undo{};
                });
            } catch (const Undo&) {
            }
            if (failed) ++failures;
            if (!fired) break;
        }
        EXPECT_GT(expectNothingLeftWhenTheEngineRollsBack(tables, operation), 0) << "no rollback reached the operation";
        return failures;
    }

    // The sentence of the StateError that action throws, else "(no error)".
    std::string errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const StateError& error) {
            return error.what();
        }
        return "(no error)";
    }
    // The first column of the query's first row, as a count.
    long long countWhere(const std::string& sql, const sqlite::Params& params = {}) {
        return row(sql, params)->begin()->get<long long>();
    }

    // Runs fn inside one transaction of the store and hands it the connection.
    template <typename Fn>
    void inTransaction(Fn&& fn) {
        store().executeTransaction([&](sqlite::Connection& db) { fn(db); });
    }
};

}  // namespace shelvora::testing
