#include "features/members/domain/member_import_fixes.h"

#include <algorithm>

#include "core/utils/text.h"
#include "features/members/domain/member_import_run.h"

namespace shelvora {
namespace {

const MemberFieldValue* payloadField(const MemberPreviewRow& row, const std::string& key) {
    for (const MemberFieldValue& field : row.payload.fieldValues) {
        if (field.fieldKey == key) return &field;
    }
    return nullptr;
}


}  // namespace

void mergeMemberImportFix(MemberImportRowFix& fix, const MemberImportFixValues& values) {
    for (const auto& [key, text] : values.values) {
        const auto found = std::find_if(fix.values.begin(), fix.values.end(),
                                        [&](const auto& entry) { return entry.first == key; });
        if (found == fix.values.end()) {
            fix.values.emplace_back(key, text);
        } else {
            found->second = text;
        }
    }
    if (values.skip) fix.skip = *values.skip;
    if (values.image) fix.image = *values.image;
    if (values.ignoreProfileImage) fix.ignoreProfileImage = *values.ignoreProfileImage;
}

std::string memberImportSourceValue(const MemberPreviewRow& row, const std::string& key,
                                    const MemberImportFieldCatalog& fields) {
    for (const std::string& alias : fields.normalizedAliasesFor(key)) {
        for (const auto& [header, value] : row.sourceValues) {
            if (header == alias && !trim(value).empty()) return value;
        }
    }
    const std::string own = normalizeMemberImportHeader(key);
    for (const auto& [header, value] : row.sourceValues) {
        if (header == own) return value;
    }
    return {};
}

std::vector<long long> memberImportFixTargets(const std::vector<MemberPreviewRow>& rows, const MemberPreviewRow& row,
                                              const MemberImportFixScope& scope,
                                              const MemberImportFieldCatalog& fields) {
    std::vector<long long> targets;
    if (scope.applyColumn && !scope.key.empty()) {
        targets.reserve(rows.size());
        for (const MemberPreviewRow& candidate : rows) targets.push_back(candidate.rowNumber);
    } else if (scope.applySimilar && !scope.key.empty()) {
        const std::string rowToken = memberImportLookup(memberImportSourceValue(row, scope.key, fields));
        const std::string issueToken =
            scope.issueRawValue ? memberImportLookup(*scope.issueRawValue) : rowToken;
        for (const MemberPreviewRow& candidate : rows) {
            const bool sameIssue = std::any_of(candidate.issues.begin(), candidate.issues.end(), [&](const auto& issue) {
                return issue.code == scope.issueCode && issue.fieldKey == scope.key &&
                       memberImportLookup(issue.value) == issueToken;
            });
            if (sameIssue || memberImportLookup(memberImportSourceValue(candidate, scope.key, fields)) == rowToken) {
                targets.push_back(candidate.rowNumber);
            }
        }
    }
    if (targets.empty()) targets.push_back(row.rowNumber);
    return targets;
}

MemberImportFixMerge::MemberImportFixMerge(std::vector<long long> targets, MemberImportFixValues values, bool bulk)
    : _targets(std::move(targets)), _values(std::move(values)), _bulk(bulk) {}

bool MemberImportFixMerge::step(std::map<long long, MemberImportRowFix>& fixes) {
    while (_done < _targets.size()) {
        mergeMemberImportFix(fixes[_targets[_done]], _values);
        ++_done;
        if (_bulk && (_done == 1 || (_done - 1) % 250 == 0 || _done == _targets.size())) return true;
    }
    return false;
}

std::string memberImportIssueKey(const MemberImportIssue& issue) {
    return issue.code + ":" + issue.fieldKey + ":" + issue.value;
}

bool canSkipMemberImportIssue(const MemberImportIssue& issue) {
    const std::string key = trim(issue.fieldKey);
    if (key.empty() || key == "member_type" || key == "membership_plan") return false;
    return !issue.fieldDefinition || !issue.fieldDefinition->required;
}

MemberImportFixValues memberImportEmptyValueForIssue(const MemberImportIssue& issue) {
    if (issue.code == "image_missing" || issue.fieldKey == "photo" || issue.fieldKey == "profile_image") {
        return {.values = {{"photo", ""}, {"profile_image", ""}},
                .image = std::optional<MemberImportImage>(),
                .ignoreProfileImage = true};
    }
    return {.values = {{issue.fieldKey, ""}}};
}

std::string memberImportIssueCurrentValue(const MemberPreviewRow& row, const MemberImportIssue& issue,
                                          const std::optional<std::string>& pending) {
    if (pending) return *pending;
    if (const std::string* fixed = row.overrides.value(issue.fieldKey)) return *fixed;
    if (issue.fieldKey == "libraries") {
        if (!row.libraryNames.empty()) return row.libraryNames;
    } else if (const MemberFieldValue* field = payloadField(row, issue.fieldKey)) {
        return memberImportPayloadText(*field);
    }
    return issue.value;
}

std::string memberImportIssueDisplayValue(const MemberPreviewRow& row, const MemberImportIssue& issue) {
    if (!trim(issue.value).empty()) return issue.value;
    if (const std::string* fixed = row.overrides.value(issue.fieldKey)) return *fixed;
    if (issue.fieldKey == "libraries") return row.libraryNames;
    if (const MemberFieldValue* field = payloadField(row, issue.fieldKey)) return memberImportPayloadText(*field);
    return {};
}

std::string cleanMemberImportImageFileName(std::string_view name) {
    std::string clean;
    clean.reserve(name.size());
    for (unsigned char c : name) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        clean += keep ? static_cast<char>(c) : '_';
    }
    return clean;
}

bool memberImportTokenChosen(std::string_view tokens, std::string_view chip) {
    const std::string wanted = toLowerUnicode(chip);
    for (const std::string& token : splitMemberImportList(tokens)) {
        if (toLowerUnicode(token) == wanted) return true;
    }
    return false;
}

std::string toggleMemberImportToken(std::string_view tokens, const std::string& chip, bool selected) {
    const std::string wanted = toLowerUnicode(chip);
    std::vector<std::string> kept;
    for (std::string& token : splitMemberImportList(tokens)) {
        if (toLowerUnicode(token) != wanted) kept.push_back(std::move(token));
    }
    if (selected) kept.push_back(chip);
    std::string text;
    for (const std::string& token : kept) text += (text.empty() ? "" : ", ") + token;
    return text;
}

}  // namespace shelvora
