#pragma once

#include <memory>
#include <string>

#include "core/database/migration.h"

namespace shelvora {

// A migration of the local SQLCipher store: concrete migrations implement runUp with their
// statements. Each lives in its own file under migrations/ and ends with
// SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName); the registry lists it with one line.
class SqliteMigration : public Migration {
public:
    using Migration::Migration;

    void up(sqlite::Connection& executor, const Clock& clock) const final;

protected:
    // The step's statements. A step that stamps a time overrides runUpAt instead.
    virtual void runUp(sqlite::Connection& executor) const;
    virtual void runUpAt(sqlite::Connection& executor, const Clock& clock) const;
};

}  // namespace shelvora

// Defines the factory the registry calls for one migration class (inside shelvora::migrations).
#define SHELVORA_SQLITE_MIGRATION_FACTORY(Type)                                      \
    std::shared_ptr<const ::shelvora::Migration> makeSqliteMigration_##Type() {    \
        return std::make_shared<const Type>();                                       \
    }
