// Opening the fix dialog on a preview row and walking from one row with issues to the next.
#include "core/widgets/dialog_fit.h"
#include "core/utils/import_issue_navigation.h"
#include "features/members/presentation/member_import_dialog.h"
#include "features/members/presentation/member_import_fix_dialog.h"

namespace shelvora {

void MemberImportDialog::showRowIssues(long long rowNumber) {
    const MemberPreviewRow* first = previewRow(rowNumber);
    if (_busy || !first || (first->issues.empty() && !first->skipped)) return;
    const MemberPreviewRow firstRow = *first;
    long long current = rowNumber;
    QPointer<MemberImportDialog> self(this);
    while (self) {
        const MemberPreviewRow* shown = previewRow(current);
        MemberImportFixDialogActions actions;
        actions.apply = [self, current](const MemberImportFixValues& values, const MemberImportFixScope& scope,
                               std::function<void(long long, long long)> onProgress,
                               std::function<void(std::optional<MemberPreviewRow>)> done) {
            if (!self) return;
            self->applyRowOverride(current, values, scope, std::move(onProgress), std::move(done));
        };
        actions.pickImage = [self]() -> std::optional<std::pair<std::string, MemberImportImage>> {
            if (!self) return std::nullopt;
            const auto path = self->_platform.pickImage(self);
            if (!path) return std::nullopt;
            auto image = self->storeReplacementImage(*path);
            if (!image) return std::nullopt;
            const std::string name = cleanMemberImportImageFileName(
                std::filesystem::path(*path).filename().string());
            return std::pair<std::string, MemberImportImage>(name, *image);
        };
        MemberImportFixDialog dialog(shown ? *shown : firstRow, _inputs.memberTypes, _inputs.membershipPlans,
                                     _inputs.libraries, _images, std::move(actions), this);
        fitAndPlaceDialog(&dialog, this, QSize(760, 820));
        const int result = _platform.execDialog(dialog);
        if (!self || result != QDialog::Accepted || dialog.navigation().empty()) return;
        std::vector<int> numbers;
        std::set<int> withIssues;
        for (const MemberPreviewRow& row : _previewRows) {
            numbers.push_back(static_cast<int>(row.rowNumber));
            if (!row.issues.empty() || row.skipped) withIssues.insert(static_cast<int>(row.rowNumber));
        }
        const auto next = adjacentImportIssueRowNumber(static_cast<int>(current), dialog.navigation() == "next",
                                                       withIssues, numbers);
        if (!next) return;
        current = *next;
    }
}

}  // namespace shelvora
