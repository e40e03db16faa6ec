#pragma once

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
