#include "features/members/domain/member_import_preview_summary.h"

#include <algorithm>

#include "core/utils/text.h"

namespace shelvora {

MemberImportPreviewCounts countMemberImportPreview(const std::vector<MemberPreviewRow>& rows) {
    MemberImportPreviewCounts counts;
    for (const MemberPreviewRow& row : rows) {
        if (row.imported) ++counts.imported;
        if (row.readyToImport()) ++counts.ready;
        if (!row.errors.empty()) ++counts.errors;
        const bool imageFailed = std::any_of(row.issues.begin(), row.issues.end(),
                                             [](const MemberImportIssue& issue) { return issue.code == "image_save_failed"; });
        if (!row.errors.empty() || imageFailed) ++counts.attention;
    }
    return counts;
}

std::set<int> memberImportErrorPages(const std::vector<const MemberPreviewRow*>& filtered) {
    std::set<int> pages;
    for (std::size_t index = 0; index < filtered.size(); ++index) {
        if (!filtered[index]->errors.empty()) pages.insert(static_cast<int>(index) / kMemberImportPageSize);
    }
    return pages;
}

MemberImportPreviewPage memberImportPreviewPage(const std::vector<const MemberPreviewRow*>& filtered, int page,
                                                std::set<int> errorPages) {
    MemberImportPreviewPage result;
    const int count = static_cast<int>(filtered.size());
    result.pageCount = std::max(1, (count + kMemberImportPageSize - 1) / kMemberImportPageSize);
    result.shownPage = std::clamp(page, 0, result.pageCount - 1);
    const int start = result.shownPage * kMemberImportPageSize;
    for (int index = start; index < std::min(count, start + kMemberImportPageSize); ++index) {
        result.rows.push_back(filtered[static_cast<std::size_t>(index)]);
    }
    result.errorPages = std::move(errorPages);
    return result;
}

MemberImportPreviewPage memberImportPreviewPage(const std::vector<const MemberPreviewRow*>& filtered, int page) {
    return memberImportPreviewPage(filtered, page, memberImportErrorPages(filtered));
}

namespace {

// Lower case: ASCII in place, other text through the full case mapping.
void appendLowered(std::string& out, const std::string& text) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (!ascii) {
        out += toLowerUnicode(text);
    } else {
        for (unsigned char c : text) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    out += '\x1f';  // fields never run into each other
}

bool passesStatusFilter(const MemberPreviewRow& row, std::string_view filter) {
    if (filter == "errors") return !row.errors.empty();
    if (filter == "warnings") return row.errors.empty() && !row.warnings.empty();
    if (filter == "ready") return row.readyToImport();
    if (filter == "skipped") return row.skipped;
    return true;
}

}  // namespace

MemberImportPreviewSearch::MemberImportPreviewSearch(const std::vector<MemberPreviewRow>& rows) {
    _texts.reserve(rows.size());
    for (const MemberPreviewRow& row : rows) {
        std::string text = std::to_string(row.rowNumber) + '\x1f';
        for (const std::string* field : {&row.memberId, &row.name, &row.email, &row.typeName, &row.planName,
                                         &row.libraryNames, &row.statusText}) {
            appendLowered(text, *field);
        }
        for (const auto* list : {&row.errors, &row.warnings}) {
            for (const std::string& message : *list) appendLowered(text, message);
        }
        _texts.push_back(std::move(text));
    }
}

std::vector<const MemberPreviewRow*> MemberImportPreviewSearch::filter(const std::vector<MemberPreviewRow>& rows,
                                                                       std::string_view filter,
                                                                       std::string_view search) const {
    const std::string needle = toLowerUnicode(trim(search));
    std::vector<const MemberPreviewRow*> shown;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (!passesStatusFilter(rows[index], filter)) continue;
        if (!needle.empty() && (index >= _texts.size() || _texts[index].find(needle) == std::string::npos)) continue;
        shown.push_back(&rows[index]);
    }
    return shown;
}

bool memberImportCompletedCleanly(const MemberImportPreviewCounts& counts,
                                  const std::optional<MemberImportRunProgress>& progress,
                                  const std::optional<std::string>& error) {
    return counts.imported >= 1 && counts.ready == 0 && counts.attention == 0 && progress &&
           progress->phase == "completed" && progress->failed == 0 && (!error || trim(*error).empty());
}

}  // namespace shelvora
