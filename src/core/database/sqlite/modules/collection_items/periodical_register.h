#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Periodicals and the accession mode: the periodical register is a store read
// (modules/collection_items/periodical_register: the organization's periodical holdings lead, so
// only their copies are read; one grouped pass gives the page and its total) served by
// PeriodicalRegisterRepository, which shares the collection repository's backend, organization
// rule and local tenant normalisation (collection_repository_backend). The rules the copy screens
// share (issue keys, copy counts capped at one save's 1000 rows, copy-entry rows, failure kinds,
// the compensating accession-mode save) are pure functions in features/collection_manager/domain;
// the store's no-arrival test is the domain's. CollectionAccessionSettingsRepository saves the
// organization-wide mode by revision and publishes each change on one process-wide channel
// (listeners added and removed under a lock, called outside it); screens listen through
// AccessionModeWatcher, which posts each state to the screen's thread while the screen lives.

#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

inline constexpr const char* kPeriodicalRegisterRefusal = "Periodical register access is not permitted.";

struct PeriodicalRegisterRequest {
    std::string tenantId;
    // A library, or blank for every library the actor may use.
    std::string libraryId;
    int limit = 100;  // clamped to 1..100
    int offset = 0;   // negative counts as 0
    std::string search;
    // "title", "issue", "accession", "library"; anything else searches all four of them.
    std::string searchField;
    // "exact", "starts"; anything else is contains.
    std::string searchMatch;
    bool sortAsc = false;
    // "title", "issueDate", "publicationDate", "library", "copyCount"; anything else the arrival.
    std::string sortKey;
};

// The periodical register: the received copies of periodicals, one row per issue (library,
// holding and issue key), however many copies of it arrived; searched, ordered and paged.
class PeriodicalRegister {
public:
    PeriodicalRegister(SqliteDatabase& database, CollectionSchema& schema);

    // {"items", "total", "matched", "limit", "offset"}. A blank organization, or an actor limited
    // to no library asking for all of them, gives an empty page. Throws StateError
    // kPeriodicalRegisterRefusal without "periodical_register.view", and the library refusal for
    // a library the actor may not use.
    Json getPeriodicalRegisterRows(const PeriodicalRegisterRequest& request);

private:
    SqliteDatabase& _database;
    CollectionSchema& _schema;
};

// Whether the copy field set (its "standard" list, then its "custom" list) shows the accession
// number: only the first "accessionNumber" field counts, and only "visible" false hides it.
bool periodicalAccessionEnabled(const Json& copyFields);

// The greatest price among the values, answered as stored: values that read as numbers compared
// by value (so "10.00" beats "9.50"); when none does, the greatest text; null for no value.
Json greatestPeriodicalPrice(const Json& values);

}  // namespace shelvora::collection
