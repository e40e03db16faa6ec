#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"

// Receiving issues of a periodical title: the copy rows of an arrival and of a no-arrival record,
// the identity fields the arrival asks for, and the library an issue goes to by default. A title's
// copies are saved as one table, so these only build rows; the page saves them.
namespace shelvora::periodicals {

using Json = nlohmann::ordered_json;

// When the rows were built: the local date and time in ISO-8601 form without a zone (with
// fractional seconds) and the microseconds since the epoch, taken once for all rows.
struct PeriodicalArrivalStamp {
    std::string localIso;
    std::int64_t micros = 0;
};

// The field descriptors of a copy-field group: a list gives its map elements as they are; a map
// from field key gives each map value (with "key" set when absent) and reads `true` as a visible
// field of that key; empty keys and other values are skipped. Anything else gives none.
std::vector<Json> periodicalCopyFieldMaps(const Json& group);

// The identity fields an arrival shows: the descriptors of the "standard" group of the title's
// copy fields whose key is "accessionNumber", "barcode" or "rfidUid" and whose "visible" is
// true, by "order" (a number or numeric text, else 0), equal orders kept as stored.
std::vector<Json> visiblePeriodicalIssueIdentityFields(const Json& copyFields);

// The library an issue goes to: the first of `preferred`, the row's libraries and the first
// library that is among the (trimmed, non-blank) library ids; the first library's id when none
// is; "" without libraries.
std::string defaultIssueLibraryId(const std::vector<Library>& libraries, const std::vector<std::string>& rowLibraryIds,
                                  const std::string& preferred);

// The new issue copy rows of an arrival request (the dialog's map plus "title"): `copyCount`
// normalised (1 to 1,000), each row the request without "copyCount", with its temporary
// "copyId", "receivedAt" (the request's own when not blank), "received" and "available", no null
// value, and the group and per-copy issue keys made unique over the rows.
Json periodicalArrivalCopyRows(const Json& request, const Json& copyCount, const PeriodicalArrivalStamp& stamp);

// The row that records that the expected issue of `today` ("YYYY-MM-DD", the organization's
// day) did not arrive.
Json periodicalNoArrivalRow(const std::string& libraryId, const std::string& libraryName, const std::string& today,
                            const std::string& missingAt);

// The name of a library among `libraries`; "" when it is not there.
std::string periodicalLibraryName(const std::vector<Library>& libraries, const std::string& id);

}  // namespace shelvora::periodicals
