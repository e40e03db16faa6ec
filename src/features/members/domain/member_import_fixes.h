#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/members/domain/member_import_header_aliases.h"
#include "features/members/domain/member_import_rows.h"

// The fixes staff make to preview rows without touching the spreadsheet: what a fix writes, which
// rows it reaches, and what the fix controls show.
namespace shelvora {

// What one fix writes into a row's fixes; absent controls stay as they were.
struct MemberImportFixValues {
    std::vector<std::pair<std::string, std::string>> values;  // field key -> text
    std::optional<bool> skip;
    std::optional<std::optional<MemberImportImage>> image;
    std::optional<bool> ignoreProfileImage;
};

// The fix written over the row's fixes: a later value of a key replaces the earlier one.
void mergeMemberImportFix(MemberImportRowFix& fix, const MemberImportFixValues& values);

// Which rows a fix reaches.
struct MemberImportFixScope {
    bool applySimilar = false;  // rows with the same spreadsheet value or the same issue
    bool applyColumn = false;   // every row
    std::string key;
    std::string issueCode;
    std::optional<std::string> issueRawValue;
};

// The spreadsheet's own value of a row for a key, before fixes ("" when none).
std::string memberImportSourceValue(const MemberPreviewRow& row, const std::string& key,
                                    const MemberImportFieldCatalog& fields);

// The row numbers the fix reaches, in preview order; the given row alone when no scope applies.
std::vector<long long> memberImportFixTargets(const std::vector<MemberPreviewRow>& rows, const MemberPreviewRow& row,
                                              const MemberImportFixScope& scope,
                                              const MemberImportFieldCatalog& fields);

// Writes one fix into many rows in steps, stopping at each point where a bulk fix reports
// progress: after the first row, after every 250th from there and after the last.
class MemberImportFixMerge {
public:
    MemberImportFixMerge(std::vector<long long> targets, MemberImportFixValues values, bool bulk);

    long long total() const { return static_cast<long long>(_targets.size()); }
    long long done() const { return static_cast<long long>(_done); }
    bool finished() const { return _done >= _targets.size(); }
    // Merges up to the next report point; answers true when progress is due there.
    bool step(std::map<long long, MemberImportRowFix>& fixes);

private:
    std::vector<long long> _targets;
    MemberImportFixValues _values;
    bool _bulk = false;
    std::size_t _done = 0;
};

// "code:field:value", the key of an issue's control and progress.
std::string memberImportIssueKey(const MemberImportIssue& issue);
// A field that may be emptied: not the type or plan and not a required field.
bool canSkipMemberImportIssue(const MemberImportIssue& issue);
// Emptying the issue's field; for the photo, taking no image at all.
MemberImportFixValues memberImportEmptyValueForIssue(const MemberImportIssue& issue);
// What the issue's control starts with: the pending choice, the row's fix, its libraries or field
// value, else the issue's value.
std::string memberImportIssueCurrentValue(const MemberPreviewRow& row, const MemberImportIssue& issue,
                                          const std::optional<std::string>& pending = std::nullopt);
// The "Spreadsheet value" of the issue's card ("" when none).
std::string memberImportIssueDisplayValue(const MemberPreviewRow& row, const MemberImportIssue& issue);
// A picked file's name with every character outside A-Z, a-z, 0-9, ".", "_" and "-" as "_".
std::string cleanMemberImportImageFileName(std::string_view name);

// The tokens of a chip list (split on ",", ";" and "|"): whether one is chosen (any letter case),
// and the list after a chip was toggled, joined by ", ".
bool memberImportTokenChosen(std::string_view tokens, std::string_view chip);
std::string toggleMemberImportToken(std::string_view tokens, const std::string& chip, bool selected);

}  // namespace shelvora
