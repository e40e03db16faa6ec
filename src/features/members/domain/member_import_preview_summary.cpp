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

bool memberImportCompletedCleanly(const MemberImportPreviewCounts& counts,
                                  const std::optional<MemberImportRunProgress>& progress,
                                  const std::optional<std::string>& error) {
    return counts.imported >= 1 && counts.ready == 0 && counts.attention == 0 && progress &&
           progress->phase == "completed" && progress->failed == 0 && (!error || trim(*error).empty());
}

}  // namespace shelvora
