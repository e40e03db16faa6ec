#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/iso_time.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/session_collection_row.h"

// The issue mode of the copies dialog for a periodical: its copy rows grouped by issue, the
// scopes (current, past, archived, all) with their copy counts, the orders, the columns, and the
// values written when whole issues are archived or restored.
namespace shelvora::periodicals {

using Json = nlohmann::ordered_json;
using IssueEntry = std::pair<std::size_t, Json>;  // (index in the dialog's rows, row)

// Whether the record is a periodical: its material type (the organization's, then the built-in
// ones, by key or name) is periodical; with no matching type, a key of journal, magazine,
// newspaper or periodical.
bool isPeriodicalCopyDialogRow(const SessionCollectionRow& row, const std::vector<CollectionMaterialTypePreset>& types);

// The copy fields of a periodical: a required shelf location always (from "currentLocation" or
// "location" when there is one, else inserted after the first date field).
std::vector<Json> periodicalCopyDialogFields(const std::vector<Json>& fields);

// The copy rows view's columns: the issue date first, then the accession number, the shelf
// location and the other dates; identifiers only when their field is shown (the accession number
// also while numbers are generated).
std::vector<Json> periodicalCopyViewerFields(const std::vector<Json>& viewerFields,
                                             const std::vector<Json>& periodicalFields, bool accessionGenerated);

struct IssueGroupTexts {
    std::string_view notSet = "Not set";
    std::string_view volumeShort = "Vol ";
    std::string_view numberShort = "No ";
};

struct PeriodicalIssueGroup {
    std::string issueGroupKey;
    std::string title;
    std::string issueDate;
    std::string publicationDate;
    std::string volume;
    std::string issueNumber;
    std::string edition;
    std::string section;
    std::string shelfLocation;
    std::string status;
    std::string vendor;
    std::string price;
    bool archived = false;
    bool current = false;
    std::vector<IssueEntry> entries;
    std::optional<SystemTime> sortDate;
    std::size_t firstIndex = 0;
};

// The first non-blank value of the keys, trimmed; empty when none.
std::string periodicalCopyFirst(const Json& row, std::initializer_list<const char*> keys);
// "archived" true, or a status containing "archive".
bool periodicalCopyIsArchived(const Json& row);
// The first of the issue, cover, publication, published and creation dates that reads as an ISO
// date or timestamp.
std::optional<SystemTime> periodicalSortDate(const Json& row);

// The groups of the entries by issue key, in the order of their first rows; the newest group
// that is not archived is the current issue when `markCurrent` holds.
std::vector<PeriodicalIssueGroup> buildPeriodicalIssueGroups(const std::vector<IssueEntry>& entries,
                                                             const IssueGroupTexts& texts, bool markCurrent);

// "current", "past", "archived", anything else: every group.
std::vector<PeriodicalIssueGroup> filterPeriodicalIssueGroups(const std::vector<PeriodicalIssueGroup>& groups,
                                                              std::string_view scope);
// Dated groups first, later dates first, then the later first row.
bool comparePeriodicalNewest(const PeriodicalIssueGroup& a, const PeriodicalIssueGroup& b);
// "newest" (and anything else), "oldest" (the reverse), "issue" (volume then issue number, whole
// numbers compared by value, so 9 comes before 10).
std::vector<PeriodicalIssueGroup> sortPeriodicalIssueGroups(std::vector<PeriodicalIssueGroup> groups,
                                                            std::string_view sort);
const PeriodicalIssueGroup* findPeriodicalIssueGroup(const std::vector<PeriodicalIssueGroup>& groups,
                                                     const std::optional<std::string>& key);
// All entries of the groups, by each row's ordering date ("oldest": earliest first).
std::vector<IssueEntry> periodicalRowsFromGroups(const std::vector<PeriodicalIssueGroup>& groups, std::string_view sort);
// The copies of the groups that arrived (rows marked as not arrived are left out).
std::int64_t periodicalGroupsCopyCount(const std::vector<PeriodicalIssueGroup>& groups);

// The rows with those indexes pinned to the group key, so edits of their issue fields keep them
// together.
Json stabilizePeriodicalIssueRows(const Json& rows, const std::set<std::size_t>& indexes, const std::string& key);

// The row indexes of the ticked groups among `groups`, group by group, each once.
std::vector<std::size_t> periodicalTickedRowIndexes(const std::vector<PeriodicalIssueGroup>& groups,
                                                    const std::set<std::string>& ticked);
// How many of `groups` are ticked: the issues an archive or restore acts on.
std::size_t periodicalTickedGroupCount(const std::vector<PeriodicalIssueGroup>& groups,
                                       const std::set<std::string>& ticked);

// A copy row moved to the archive location at `nowUtc` (ISO 8601 with "Z"); its status before
// archiving is kept under "statusBeforeArchive" for the restore.
Json archivePeriodicalRow(Json row, const std::string& location, const std::string& remarks, const std::string& nowUtc);
// A copy row brought back to `location`: its status before archiving again (a damaged copy stays
// damaged), "available" when none was kept.
Json restorePeriodicalRow(Json row, const std::string& location, const std::string& remarks, const std::string& nowUtc);

}  // namespace shelvora::periodicals
