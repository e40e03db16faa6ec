#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database/sqlite/modules/collection_items/search_text_deferral.h"

namespace shelvora::sqlite {
class Connection;
}

// The values triggers keep on each new holding (recorded category, reporting department, list
// sort title), its copies' acquisition costs and its part of the collection reports' kept tally,
// worked out once per batch for the holdings a bulk write inserts instead of once per row.
//
// While holding_upkeep_deferral holds its one row (only inside a bulk write's transaction), those
// per-row insert triggers stand aside, the kept tally's holding update trigger too, and the
// holdings inserted or updated wait in holding_upkeep_pending; the deferral's end works out all of
// them with one statement per value, in the order the triggers would have run.
namespace shelvora::collection {

// Creates the marker and pending tables and the triggers that note the holdings; a deferral left
// behind outside any transaction is finished. Nothing while library_catalogs is missing.
void ensureHoldingUpkeepDeferral(sqlite::Connection& db);

// The condition a per-row holding trigger adds so that it stands aside during a deferral.
std::string holdingUpkeepNotDeferred();

// Drops the trigger `name` when it exists without that condition (made by an earlier version),
// so that the caller's CREATE TRIGGER IF NOT EXISTS makes it again in its current form; whether
// it dropped one.
bool dropTriggerWithoutHoldingUpkeepCondition(sqlite::Connection& db, const std::string& name);

// The condition of the per-row insert trigger `name` that writes `value` (an SQL expression over
// NEW) into the new holding's `column`: it stands aside during a deferral, and for a row inserted
// with its value already right (holdingInsertWithOwnValuesSql), whose update would only write the
// row and its index entries again. Drops the trigger when it exists without either part, so that
// the caller's CREATE TRIGGER IF NOT EXISTS makes it again with both.
std::string holdingInsertTriggerWhen(sqlite::Connection& db, const std::string& name, const std::string& column,
                                     const std::string& value);

// The holding's own values the deferral's end works out, as (column, SQL value) for a
// library_catalogs row called `lc`, for the columns the store has. A bulk write that inserts its
// holdings with them leaves the end nothing to write on those rows: it writes only a holding whose
// kept value differs from its value.
std::vector<std::pair<std::string, std::string>> holdingOwnValues(sqlite::Connection& db);

// The insert of one new holding that writes its own values (holdingOwnValues) with the row, for
// the columns the schema the engine holds has: the insert triggers that work them out then find
// them right, so the row's title and category index entries are made once, where they stay, and
// the kept tally's holding update has nothing to take back. Binds, in order: id,
// library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, catalog_id, material_type_key,
// local_metadata_json, acquisition_defaults_json, created_at, updated_at.
std::string holdingInsertWithOwnValuesSql(sqlite::Connection& db);

// Whether the deferral's end works out the holdings' own values, or their writer kept them: a bulk
// write that inserts its holdings with them (holdingOwnValues) and changes others only through
// statements whose own triggers keep them leaves none to work out.
enum class HoldingOwnValues { workedOut, keptByTheWriter };

// Works out the noted holdings and ends the deferral now, with statements that each write at most
// `holdingsPerStatement` holdings (the deferral's own end uses a bound of its own). With
// `lastCopyBefore`, only copies up to that rowid may lack their costs: every later one was written
// after the noted holdings, and its own triggers gave it its cost from its holding.
void finishHoldingUpkeep(sqlite::Connection& db, std::size_t holdingsPerStatement,
                         std::optional<std::int64_t> lastCopyBefore = std::nullopt,
                         HoldingOwnValues ownValues = HoldingOwnValues::workedOut);

class HoldingUpkeepDeferral : public SearchTextDeferral {
public:
    explicit HoldingUpkeepDeferral(sqlite::Connection& db);

    // The caller inserts no more holdings: copies written from now on get their costs from their
    // holdings' defaults by their own triggers, so the end works out those of the copies that
    // stand now only. Of no effect once the engine picks new rowids at random.
    void holdingsWritten();

    // The caller inserts its holdings with their own values and changes others only through
    // statements whose own triggers keep them: the end leaves those values alone.
    void ownValuesKept() { _ownValues = HoldingOwnValues::keptByTheWriter; }

    // Works out the noted holdings and ends the deferral; errors reach the caller.
    void finish();

private:
    sqlite::Connection& _db;
    std::optional<std::int64_t> _lastCopyBefore;
    HoldingOwnValues _ownValues = HoldingOwnValues::workedOut;
};

}  // namespace shelvora::collection
