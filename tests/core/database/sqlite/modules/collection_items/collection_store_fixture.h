#pragma once

#include <string>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"

namespace shelvora::testing {

// A migrated store whose catalogue tables the schema step has prepared, with helpers to seed
// catalogue rows directly.
class CollectionStoreTest : public StaffStoreTest {
protected:
    CollectionStoreTest() {
        // Writes check the signed-in actor; most tests act as an administrator.
        store().setCurrentActorContext(true, {}, std::string("local-admin"));
        store().withConnection([&](sqlite::Connection& db) { collectionItems().schema().ensureTables(db); });
    }

    CollectionItemModule& collectionItems() { return store().collectionItems(); }

    // Runs fn inside one transaction of the store and hands it the connection.
    template <typename Fn>
    void inTransaction(Fn&& fn) {
        store().executeTransaction([&](sqlite::Connection& db) { fn(db); });
    }
};

}  // namespace shelvora::testing
