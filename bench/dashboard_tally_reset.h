#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::bench {

// Drops every dashboard tally trigger, as a store from before them (or of another trigger
// version) has them: the next opening of an overview or desk counts the tallies again.
inline void dropDashboardTallyTriggers(sqlite::Connection& db) {
    std::vector<std::string> triggers;
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                    "'dashboard\\_tally\\_%' ESCAPE '\\'")) {
        triggers.push_back(row.at("name").get<std::string>());
    }
    for (const auto& name : triggers) db.execute("DROP TRIGGER " + sqlite::quoteIdentifier(name));
}

}  // namespace shelvora::bench
