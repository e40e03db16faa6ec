#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::collection {

// Within one transaction, puts off the per-row upkeep of new library_catalogs rows while a bulk
// load inserts many: the insert triggers that rewrite the new row (its sort title, reporting
// department and recorded category) and recount its copies in the report tally are taken away,
// and finish() puts them back, fills those three columns of every row inserted since in one
// statement and recounts those holdings once. Another trigger that only notes or probes stays.
// Does nothing outside a transaction, so a failure anywhere rolls the triggers back with the rows.
class HoldingLoadUpkeep {
public:
    explicit HoldingLoadUpkeep(sqlite::Connection& db);
    // Without finish() (a failed load) the triggers come back with the transaction's rollback.
    ~HoldingLoadUpkeep() = default;
    HoldingLoadUpkeep(const HoldingLoadUpkeep&) = delete;
    HoldingLoadUpkeep& operator=(const HoldingLoadUpkeep&) = delete;

    // Restores the triggers and brings the rows inserted since the construction up to date.
    void finish();

private:
    struct PausedTrigger {
        std::string name;
        std::string sql;
    };
    bool paused(const char* name) const;
    void restore(std::vector<PausedTrigger>& triggers);

    sqlite::Connection& _db;
    std::int64_t _lastRowId = 0;
    std::vector<PausedTrigger> _triggers;
    bool _active = false;
};

}  // namespace shelvora::collection
