#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/member.h"
#include "features/members/domain/member_import_header_aliases.h"
#include "features/members/domain/member_import_image_matcher.h"

// The rows of a member import as the preview shows them: one per data row, with the member type,
// plan and libraries it names, the existing member it matches, its image and every problem.
namespace shelvora {

// One problem of a row. Errors keep the row from being imported; warnings do not.
struct MemberImportIssue {
    std::string code;
    std::string message;
    std::string severity;  // "error" or "warning"
    std::string fieldKey;  // a field key, "member_type", "membership_plan", "libraries", "photo", "mode" or ""
    std::string value;
    std::string fixType;  // which fix the issue needs
    std::optional<MemberTypeField> fieldDefinition;
    std::optional<std::string> dialingCode;  // on "phone_country_code"
};

// The fixes staff made to one row: field values that replace the spreadsheet's (whatever column
// held them; an empty fix empties the value), and the row's controls.
struct MemberImportRowFix {
    std::vector<std::pair<std::string, std::string>> values;  // field key -> fixed text
    bool skip = false;
    std::optional<MemberImportImage> image;  // wins over any archive match
    bool ignoreProfileImage = false;         // no image and no image warning

    const std::string* value(const std::string& fieldKey) const;
};

struct MemberPreviewRow {
    long long rowNumber = 0;
    std::string memberId;
    std::string name;
    std::string email;  // lower case
    std::string typeName;
    std::string planName;
    std::string libraryNames;  // joined by ", "
    std::optional<std::string> imageBytes;
    std::optional<std::string> imagePath;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<MemberImportIssue> issues;
    MemberImportSourceValues sourceValues;  // as read, before fixes
    std::vector<std::string> reportValues;  // one per header
    MemberImportRowFix overrides;
    bool skipped = false;
    MemberImportPayload payload;
    bool imported = false;
    std::string statusText;

    bool valid() const { return errors.empty(); }
    bool readyToImport() const { return valid() && !imported && !skipped; }
};

// The preview's status filter ("errors", "warnings", "ready", "skipped", anything else all) and
// search (row number, identity, names, status and messages, ignoring letter case), order kept.
std::vector<const MemberPreviewRow*> filterMemberPreviewRows(const std::vector<MemberPreviewRow>& rows,
                                                             std::string_view filter, std::string_view search);

// Small rules of the row checks.
std::string normalizeMemberImportStatus(std::string_view value);
std::string normalizeMemberImportGender(std::string_view value);
std::string memberImportDisplayValue(const nlohmann::ordered_json& value);
bool memberImportOptionsValid(const MemberTypeField& field, const nlohmann::ordered_json& value);
// The pieces of a list cell split on ",", ";" and "|", trimmed, empty ones dropped.
std::vector<std::string> splitMemberImportList(std::string_view text);
bool isMemberImportEmail(std::string_view text);
bool isMemberImportNumber(std::string_view text);

}  // namespace shelvora
