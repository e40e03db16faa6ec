#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The keys of periodical copy rows: the group key shared by the copies of one issue, and each
// copy's own issue key, unique within its item.
namespace shelvora::periodicals {

using Json = nlohmann::ordered_json;

// The lower-case issue group key of a copy row at `index` (from 0) of its list: its
// "issueGroupKey", else "issueKey", else "periodicalIssueKey" (the first that is present and not
// null; an empty one stops there); when that is blank, the issue description (date, publication
// date, volume, issue, edition, section) joined with "|"; else "issue-" and the position from 1.
std::string periodicalIssueGroupKey(const Json& row, std::size_t index);

// The title's code in generated keys: upper case, each run of characters other than A-Z and 0-9
// one "-", no hyphen at either end, at most 12 characters; "PERIODICAL" when nothing is left.
std::string periodicalTitleCode(std::string_view title);

// The first yyyy-mm-dd found in the row's issue, cover, publication, published or plain date
// (in that order of keys); "UNDATED" when there is none.
std::string periodicalDateToken(const Json& row);

// New rows, in order, each with "issueGroupKey" and "periodicalIssueKey" set. A key held by one
// row only stays (trimmed, its case kept); empty keys and keys shared without regard to case are
// replaced by generated ones (title code, date token and a sequence number of at least two
// digits) that collide with no kept key and no other generated key. Rows that shared a key keep
// a common group key. The given list is not changed.
Json ensureUniquePeriodicalIssueKeys(const Json& rows, std::string_view title);

}  // namespace shelvora::periodicals
