#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora::sqlite {
class Connection;
}

// The collections page's unfiltered counts, kept by triggers on holdings and organization records
// in the transaction of every write, so that the page total reads a few tally rows instead of
// every holding or list slot with a lookup per row.
//
// collection_count_tally holds, per organization and effective material type:
// - "holdings": the live holdings of each library, typed as the every-library list types them
//   (the holding's own type, else its record's, else book); their sum is that list's count.
// - "records": the organization's attached records, typed by the record (else book).
// - "slots": per library, what turns the records into that library's list: a record it holds is
//   shown with its holding's type (+1 there, -1 under the record's type), and a live holding
//   without an attached record of its own shows with its own type (+1).
// One library's count is the records plus that library's slots.
//
// - "shown": per library, the live holdings whose catalogue record exists, typed by their own
//   type, else by their record's when it is of their own organization, else book: the every-library
//   list's rows as its filtered count (a type, or a limited librarian) tells them.
//
// collection_count_unlinked_holdings: the live holdings whose record row does not exist, so that
// a record inserted later moves exactly those holdings without a lookup on every insert.
namespace shelvora::collection {

// Creates the tally, the unlinked list and their triggers and counts every holding and record once
// when one of them is missing (a new store, an older one, or one restored without its triggers).
// Nothing while library_catalogs or tenant_catalogs is missing; cheap when all is in place.
void ensureCollectionCountTally(sqlite::Connection& db);

// Whether the tally, the unlinked list and every trigger that keeps them exist.
bool collectionCountTallyReady(sqlite::Connection& db);

// The two insert triggers of tenant_catalogs: one counts the new record, the other moves the
// holdings that waited for it (only while some holding waits for a record).
inline constexpr std::string_view kCollectionCountRecordInsertTrigger = "collection_count_tally_v3_records_insert";
inline constexpr std::string_view kCollectionCountRecordLinkTrigger = "collection_count_tally_v3_records_link";
inline constexpr std::string_view kCollectionCountUnlinkedTable = "collection_count_unlinked_holdings";

// The statement this build makes the tally trigger `name` with, as sqlite_master keeps it; empty
// for a name that is not one of its triggers.
std::string collectionCountTallyTriggerSql(std::string_view name);

// One grouped statement that counts the records `records` (a subquery of tenant_catalogs rows with
// their id, tenant_id, catalog_id, material_type_key and detached_at) into the tally, as the
// record insert trigger counts each of them.
std::string collectionCountTallyAddRecordsSql(const std::string& records);

// The rows the unfiltered list shows per effective material type, from the tally: one library's
// list (its holdings and the organization's records it does not hold) when libraryId is not empty,
// else every library's holdings. Empty when the library is not the organization's. None while
// the tally is not ready or holds a type that is not text.
// The tally's trigger for a new holding, and what it does for every holding of a rowid range, in
// one grouped statement: for a bulk write that takes the trigger away while it appends holdings.
std::string_view collectionCountTallyHoldingInsertTrigger();
void countHoldingsInRowids(sqlite::Connection& db, std::int64_t first, std::int64_t last);

std::optional<std::map<std::string, std::int64_t>> keptCollectionCountsByType(sqlite::Connection& db,
                                                                             const std::string& tenantId,
                                                                             const std::string& libraryId);

// The part of the tally that keeps the every-library list's rows narrowed by one copy status
// ("issued", or available, lost, damaged, missing or withdrawn, as copyStatusToken tells them) or
// one smart list ("popular", "no_copies", "missing_identifiers"), not both. With complement the
// list shows the holdings the part leaves out. None for any other narrowing.
struct KeptCountPart {
    std::string part;
    bool complement = false;
};
std::optional<KeptCountPart> keptCollectionCountPart(const std::string& statusToken, const std::string& smartList);

// The every-library list's rows per material type as its filtered count tells them (a holding
// without a catalogue record is not shown; one is typed by a record of its own organization
// only), from the tally: every library's, or those of the given libraries (trimmed, without
// repeats) for a limited librarian; only those of the part `narrowed` when given. None as above.
std::optional<std::map<std::string, std::int64_t>> keptFilteredCollectionCountsByType(
    sqlite::Connection& db, const std::string& tenantId, const std::optional<std::vector<std::string>>& libraryIds,
    const std::optional<KeptCountPart>& narrowed = std::nullopt);

}  // namespace shelvora::collection
