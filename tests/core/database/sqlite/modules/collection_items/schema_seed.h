#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/database/sqlite/query_plan_check.h"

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

}  // namespace shelvora::testing
