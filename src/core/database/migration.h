#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/errors/errors.h"

namespace shelvora {

class Clock;

namespace sqlite {
class Connection;
}

// One forward-only schema step. The id orders migrations (plain text order) and is recorded in
// the database once the step has been applied; the description is only shown in the debug log.
class Migration {
public:
    Migration(std::string id, std::string description);
    virtual ~Migration() = default;
    Migration(const Migration&) = delete;
    Migration& operator=(const Migration&) = delete;

    const std::string& id() const { return _id; }
    const std::string& description() const { return _description; }

    // Applies the step on the executor it is given: the store's connection, inside the
    // transaction that also records the migration. Every time it stamps is read from `clock`
    // (the store's).
    virtual void up(sqlite::Connection& executor, const Clock& clock) const = 0;

private:
    std::string _id;
    std::string _description;
};

using MigrationList = std::vector<std::shared_ptr<const Migration>>;

// The database was written by a newer build: it records migrations this build does not know.
// Opening it would mix two schema generations, so it is refused and left untouched.
class NewerSchemaError : public StateError {
public:
    using StateError::StateError;
};

}  // namespace shelvora
