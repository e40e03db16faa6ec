#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// Inside one transaction, takes named triggers away while a bulk write does their work itself in
// one statement, and makes them again from their stored text afterwards. A trigger costs the
// setting up of its program at every row even when its body finds nothing to do. Nothing outside
// a transaction (a failure there would leave the table without them); a rollback brings them back
// with everything else. A trigger that does not exist is left alone.
// The stored text of the trigger `name`, if the store has one.
std::optional<std::string> storedTriggerSql(Connection& db, std::string_view name);

class TriggersSetAside {
public:
    TriggersSetAside(Connection& db, std::span<const std::string_view> names);
    TriggersSetAside(Connection& db, std::initializer_list<std::string_view> names)
        : TriggersSetAside(db, std::span<const std::string_view>(names.begin(), names.size())) {}
    // Makes the triggers again when restore() did not and the transaction is still open.
    ~TriggersSetAside();
    TriggersSetAside(const TriggersSetAside&) = delete;
    TriggersSetAside& operator=(const TriggersSetAside&) = delete;

    // Makes every trigger taken away again, in its stored order; errors reach the caller.
    void restore();
    // Whether the trigger `name` was taken away.
    bool aside(std::string_view name) const;

private:
    Connection& _db;
    // Name and stored text of each trigger taken away.
    std::vector<std::pair<std::string, std::string>> _definitions;
};

}  // namespace shelvora::sqlite
