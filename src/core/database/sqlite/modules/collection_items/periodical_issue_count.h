#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

// The received copies of a periodical's current issue, from its copy rows (CollectionCopyRow
// maps keyed by camel-case field names).
namespace shelvora::collection {

// Whether the trimmed, lower-cased material type key is journal, magazine, newspaper or periodical.
bool isPeriodicalMaterialType(const std::optional<std::string>& materialTypeKey);

// Groups the copies (a JSON list, in the given order) by issue, drops issues whose copies are all
// archived and answers the received count of the newest remaining issue; 0 when none remains.
std::int64_t periodicalCurrentIssueCount(const Json& copies);

// The issue key of a copy: its issue group key, else a composite of its date, volume, issue,
// edition and section fields, else "copy-" and the position.
std::string periodicalIssueCountKey(const Json& copy, std::size_t position);
// The first of issueDate, coverDate, publicationDate, publishedDate, createdAt that parses as an
// ISO-8601 date or date-time (no zone: the machine's local time).
std::optional<std::chrono::system_clock::time_point> periodicalIssueCountSortDate(const Json& copy);
bool periodicalIssueCountIsArchived(const Json& copy);
// The copy screens' test of an issue that did not arrive (periodicals::hasPeriodicalNoArrivalMarking).
bool isPeriodicalNoArrivalCopy(const Json& copy);

}  // namespace shelvora::collection
