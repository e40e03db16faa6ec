#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// Archiving issue copies of a periodical title: which copies may still be archived, how a chosen
// copy is marked, and the headline and facts a copy is listed with. Archived copies stay in the
// title's copy table; only the issue history restores them.
namespace shelvora::periodicals {

using Json = nlohmann::ordered_json;

// A copy's selection key: its "id", else "copyId", else "accessionNumber" (each as trimmed text,
// when not blank), else "row-" and its position in the list, so two copies without any id are
// still told apart.
std::string periodicalCopyKey(const Json& copy, std::size_t index);

// The archive dialog's test: "archived" is true or the status, in lower case, is "archived". The
// issue history's broader test (any status containing "archive") is not this one.
bool isArchivedIssueCopy(const Json& copy);

// The positions of the copies that may still be archived, in their order (no-arrival records
// and the current issue included).
std::vector<std::size_t> archivableIssueCopyIndexes(const Json& rows);

// The rows with every copy whose key is in `keys` marked archived ("archived" true, the given
// location and remarks, status "archived"); every other key, "shelfLocation" included, kept.
Json archivePeriodicalCopies(const Json& rows, const std::set<std::string>& keys, const std::string& location,
                             const std::string& remarks);

// The headline of a copy: "Volume v / Issue n / date" of the parts present, else its accession
// number, else its key.
std::string issueCopyLabel(const Json& copy, std::size_t index);
// The trimmed "status", else "archived" when flagged, else "available".
std::string issueCopyStatus(const Json& copy);
// The facts shown under the headline, label and value, in their fixed order; labels are English
// in every language.
std::vector<std::pair<std::string, std::string>> issueCopyFacts(const Json& copy, const std::string& libraryText);

}  // namespace shelvora::periodicals
