#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

class AccessionRegister;

struct AccessionGapsRequest {
    std::string tenantId;
    std::string libraryId;
    std::optional<std::string> prefix;
    std::optional<std::string> start;
    std::optional<std::string> end;
    int limit = 500;  // clamped to 1..1000
};

// An accession number read as a prefix and a final run of ASCII digits.
struct AccessionSeriesValue {
    std::string prefix;
    std::int64_t number = 0;  // 0 when the digits do not fit a signed 64-bit integer
    int digits = 0;
};
std::optional<AccessionSeriesValue> parseAccessionSeriesValue(const std::string& text);

// The accession register's history of one copy, its duplicated numbers and the gaps of a series.
// Every read stays within the actor's libraries.
class AccessionRegisterAnalysis {
public:
    AccessionRegisterAnalysis(SqliteDatabase& database, CollectionSchema& schema, AccessionRegister& accessionRegister);

    // {"copy": register row or null, "items": entries newest first (by instant)}.
    Json getAccessionRegisterTimeline(const std::string& tenantId, const std::string& copyId);
    // {"items": [{accessionNumber, libraryId, count, rows}], "total"}; limit clamped to 1..500.
    Json getAccessionRegisterDuplicates(const std::string& tenantId, const std::string& libraryId, int limit);
    // {"items": [{number, accessionNumber, previous, next}], "series": {...}}.
    Json getAccessionRegisterGaps(const AccessionGapsRequest& request);

private:
    SqliteDatabase& _database;
    CollectionSchema& _schema;
    AccessionRegister& _register;
};

}  // namespace shelvora::collection
