#pragma once

#include <string>
#include <string_view>

namespace shelvora::sqlite {
class Connection;
}

// The holdings whose library keeps an ISBN of its own for the record (an override in the holding's
// local metadata), indexed by that value lower-cased, so that an exact ISBN search reads them by
// the value. Only the holdings that override are in each index: an imported or typed holding
// that keeps the record's ISBNs writes no entry.
namespace shelvora::collection {

// The override of the holding `column` (its local metadata) at `path` ("$.dataFields.basic.isbn13"),
// as the scoped ISBN reads it; the index's and the search's expression, text for text.
std::string holdingIsbnOverride(std::string_view column, std::string_view path);
// Whether the holding keeps a value at `path` (even an empty one): the indexes' condition.
std::string holdingKeepsIsbnOverride(std::string_view column, std::string_view path);

// Creates both indexes (ISBN-13 and ISBN-10); does nothing while the holdings table is missing.
void ensureHoldingIsbnOverrideIndexes(sqlite::Connection& db);

}  // namespace shelvora::collection
