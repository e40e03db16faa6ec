#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "features/members/domain/member_import_rows.h"
#include "features/members/domain/member_import_run_progress.h"

// The figures of the member import preview: its counts, the page of rows shown and the pages that
// hold rows with errors.
namespace shelvora {

inline constexpr int kMemberImportPageSize = 25;

struct MemberImportPreviewCounts {
    long long imported = 0;
    long long ready = 0;      // no errors, neither imported nor skipped
    long long errors = 0;     // at least one error
    long long attention = 0;  // an error or an image that could not be stored
};

MemberImportPreviewCounts countMemberImportPreview(const std::vector<MemberPreviewRow>& rows);

struct MemberImportPreviewPage {
    int pageCount = 1;
    int shownPage = 0;  // the stored page limited to the pages there are
    std::vector<const MemberPreviewRow*> rows;
    std::set<int> errorPages;
};

MemberImportPreviewPage memberImportPreviewPage(const std::vector<const MemberPreviewRow*>& filtered, int page);
// The same with the error pages already known (they change only with the rows shown).
MemberImportPreviewPage memberImportPreviewPage(const std::vector<const MemberPreviewRow*>& filtered, int page,
                                                std::set<int> errorPages);
// The pages (from 0) of the rows with errors, 25 rows a page.
std::set<int> memberImportErrorPages(const std::vector<const MemberPreviewRow*>& filtered);

// The preview's filter and search over many rows: each row's searchable texts are lowered and
// joined once, so a keystroke scans one string per row. Answers what filterMemberPreviewRows does.
class MemberImportPreviewSearch {
public:
    explicit MemberImportPreviewSearch(const std::vector<MemberPreviewRow>& rows);
    std::vector<const MemberPreviewRow*> filter(const std::vector<MemberPreviewRow>& rows, std::string_view filter,
                                                std::string_view search) const;

private:
    std::vector<std::string> _texts;  // per row, in row order
};

// Whether the last run finished with every row in: something imported, nothing ready or needing
// attention, a completed run without failures and no error shown.
bool memberImportCompletedCleanly(const MemberImportPreviewCounts& counts,
                                  const std::optional<MemberImportRunProgress>& progress,
                                  const std::optional<std::string>& error);

}  // namespace shelvora
