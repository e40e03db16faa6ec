#pragma once

#include <sqlcipher/sqlite3.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"

namespace shelvora::testing {

// A migrated store without the catalogue tables, and a schema step of its own (no hooks of the
// store's module), so that tests can lay out older tables first and then run the step.
class CollectionSchemaTest : public StaffStoreTest {
protected:
    CollectionSchemaTest() { store().setCurrentActorContext(true, {}, std::string("local-admin")); }

    CollectionSchema& schema() { return *_schema; }
    void ensure() {
        store().withConnection([&](sqlite::Connection& db) { _schema->ensureTables(db); });
    }
    // A new schema object, as in the first start of a newer build on the same database: the
    // revision an earlier run recorded no longer counts.
    void restart() {
        if (store().withConnection([](sqlite::Connection& db) { return db.tableExists("sys_metadata"); })) {
            exec("DELETE FROM sys_metadata WHERE key = ?", {std::string(CollectionSchema::kRevisionKey)});
        }
        restartSameBuild();
    }
    // A new schema object, as in a new process of the same build on the same database.
    void restartSameBuild() { _schema = std::make_unique<CollectionSchema>(store()); }

    std::set<std::string> masterNames(const std::string& type) {
        std::set<std::string> names;
        for (const auto& r : rows("SELECT name FROM sqlite_master WHERE type = ?", {type})) {
            names.insert(r["name"].get<std::string>());
        }
        return names;
    }
    std::string text(const std::string& sql, const sqlite::Params& params = {}) {
        const auto found = row(sql, params);
        if (!found || found->begin() == found->end() || found->begin()->is_null()) return "<null>";
        const auto& value = *found->begin();
        return value.is_string() ? value.get<std::string>() : value.dump();
    }

    std::unique_ptr<CollectionSchema> _schema = std::make_unique<CollectionSchema>(store());
};

// Records the text of every statement the connection starts while it lives.
class StatementTrace {
public:
    explicit StatementTrace(SqliteDatabase& store) : _store(store) {
        _store.withConnection([this](sqlite::Connection& db) {
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &StatementTrace::record, this);
        });
    }
    ~StatementTrace() {
        _store.withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    }
    const std::vector<std::string>& statements() const { return _statements; }

private:
    static int record(unsigned, void* context, void*, void* text) {
        const char* sql = static_cast<const char*>(text);
        // Statements inside triggers are reported with a leading "--"; they are not separate runs.
        if (sql && std::string(sql).rfind("--", 0) != 0) static_cast<StatementTrace*>(context)->_statements.push_back(sql);
        return 0;
    }

    SqliteDatabase& _store;
    std::vector<std::string> _statements;
};

}  // namespace shelvora::testing
