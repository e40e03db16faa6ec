#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// How many copies of a periodical arrived, and the copy counts staff type when receiving an
// issue. The store counts received copies with the same marking test, so screens and store agree.
namespace shelvora::periodicals {

using Json = nlohmann::ordered_json;

// The most copies one arrival may create: the store saves at most this many copy rows at once.
inline constexpr std::int64_t kMaxPeriodicalCopyCount = 1000;

// Whether a copy row (a map) is marked as an issue that did not arrive: "periodicalArrivalState"
// no_arrival, or the older marking of status missing, shelf location "not received" and remarks
// "no arrival recorded" (any letter case). The status is "status", else "periodicalStatus" when
// "status" is missing or null. A value that is not a map is never marked.
bool hasPeriodicalNoArrivalMarking(const Json& row);

// hasPeriodicalNoArrivalMarking of the row, also looking through a wrapper whose "copy" is a map.
bool isPeriodicalNoArrivalRow(const Json& value);

// The rows over all issue groups that are not marked as not arrived.
std::int64_t countPeriodicalCopyRows(const std::vector<Json>& groups);

// The copies to create for an arrival: the value's text read as a whole number when it is above
// 0, else 1; never more than kMaxPeriodicalCopyCount. Text that is no number, or a number too
// large to read, gives 1.
std::int64_t normalizePeriodicalCopyCount(const Json& value);

// The receive dialog's plus button: the trimmed text read as a whole number plus 1 when that
// number is 0 or more, else 1; never more than kMaxPeriodicalCopyCount.
std::int64_t incrementPeriodicalCopyCount(std::string_view text);

}  // namespace shelvora::periodicals
