// The batch actions of the members page: batch edit with promotion, and batch delete.
#include "core/config/app_config.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/member_service.h"
#include "core/utils/support_logger.h"
#include "platform/qt_image_codec.h"
#include "features/members/domain/member_field_vocabulary.h"
#include "features/members/domain/member_promotion.h"
#include "features/members/presentation/members_batch_dialogs.h"
#include "features/members/presentation/members_page.h"
#include "features/members/presentation/members_page_texts.h"
#include "features/members/presentation/members_table_model.h"

namespace shelvora {

namespace {

// The ids of every member the selection covers, read with the page's query where needed.
std::vector<std::string> coveredMemberIds(const MemberQueryPageFetch& fetch, const MemberSelection& selection,
                                          long long total, const std::vector<Member>& currentPage) {
    std::vector<std::string> ids;
    for (const auto& member : collectSelectedMembers(selection, total, currentPage, fetch)) ids.push_back(member.id);
    return ids;
}

}  // namespace

void MembersPage::openBatchEdit() {
    if (_selection.isEmpty()) return;
    const bool mayPromote = _config.hasPermission("members.promote") && isEducationalOrganization(_organizationSettings);
    const bool mayUpdate = _config.hasPermission("members.batch_update");
    if (!mayPromote && !mayUpdate) return;
    auto members = memberService();
    auto library = libraryService();
    const AppConfig* config = &_config;
    const MemberSelection selection = _selection;
    const long long total = _load.total;
    const long long count = selection.selectedCount(total);
    const std::vector<Member> currentPage = _model->members();
    const MemberListQuery query = _query.listQuery(fieldColumns(), _config.activeLibraryId(), false);
    const auto filters = _query.batchFilters(_config.activeLibraryId());

    MemberBatchEditActions actions;
    actions.applyStatus = [=](const std::string& status, const MemberBatchProgress& onProgress) {
        SupportLogger::action("MembersPage", "batchUpdate", "count=" + std::to_string(count));
        MemberBatchUpdate batch;
        batch.tenantId = resolveTenant(*library, *config);
        batch.operation = "status";
        batch.changes = nlohmann::ordered_json{{"status", status}};
        MemberBatchScope scope = memberBatchScope(selection, filters);
        batch.sourceMode = scope.sourceMode;
        batch.memberIds = std::move(scope.memberIds);
        batch.excludeMemberIds = std::move(scope.excludeMemberIds);
        batch.filters = std::move(scope.filters);
        batch.onProgress = onProgress;
        return members->applyMemberBatch(batch);
    };
    actions.previewPromotion = [=](const MemberPromotionPreview& request) {
        SupportLogger::action("MembersPage", "promotionPreview", "count=" + std::to_string(count));
        MemberPromotionPreview preview = request;
        preview.tenantId = resolveTenant(*library, *config);
        MemberPromotionPlan plan;
        plan.preview = members->previewPromotion(preview);
        // Only the selected members of the source group move, over the whole selection.
        plan.memberIds = membersToPromote(
            promotionSourceGroupIds(plan.preview), coveredMemberIds(memberQueryPageFetch(members, preview.tenantId, query), selection, total, currentPage));
        return plan;
    };
    actions.applyPromotion = [=](const MemberPromotion& request) {
        SupportLogger::action("MembersPage", "promotionApply", "count=" + std::to_string(request.memberIds.size()));
        MemberPromotion promotion = request;
        promotion.tenantId = resolveTenant(*library, *config);
        if (promotion.memberIds.empty()) {
            MemberBatchResult nothing;
            nothing.operation = "promotion";
            return nothing;
        }
        return members->applyPromotion(promotion);
    };
    actions.validatePhotos = [=](const std::string& zipPath) {
        const std::string tenant = resolveTenant(*library, *config);
        // The batch's members: every member the selection covers, not only this page.
        const auto chosen =
            collectSelectedMembers(selection, total, currentPage, memberQueryPageFetch(members, tenant, query));
        QtImageCodec codec;
        return validateMemberPhotoZip(zipPath, chosen, codec);
    };
    actions.applyPhotos = [=](const std::vector<MemberPhotoRow>& rows, const MemberBatchProgress& onProgress) {
        SupportLogger::action("MembersPage", "batchImageUpdate", "count=" + std::to_string(rows.size()));
        return applyMemberPhotoRows(*members, rows, onProgress);
    };
    actions.choosePhotoZip = _services.choosePhotoZip;
    auto* dialog = new MemberBatchEditDialog(count, _memberTypes, currentPage, mayPromote, mayUpdate,
                                             std::move(actions), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (!dialog->finalResult()) return;
        const auto& result = *dialog->finalResult();
        showStatus(membersFormat(&MemberPageTexts::batchSummary, QString::number(result.success),
                                 QString::number(result.failed), QString::number(result.skipped)));
        _selection.clear();
        load(false);
    });
    dialog->open();
}

void MembersPage::openBatchDelete() {
    if (_selection.isEmpty()) return;
    auto members = memberService();
    auto library = libraryService();
    const AppConfig* config = &_config;
    const MemberSelection selection = _selection;
    const long long count = selection.selectedCount(_load.total);
    const long long total = _load.total;
    const auto filters = _query.batchFilters(_config.activeLibraryId());
    auto apply = [=](const std::string& confirmText, const MemberBatchProgress& onProgress) {
        SupportLogger::action("MembersPage", "batchDelete",
                              "count=" + std::to_string(selection.allFiltered() ? total : count));
        MemberBatchDelete batch;
        batch.tenantId = resolveTenant(*library, *config);
        batch.confirmText = confirmText;
        MemberBatchScope scope = memberBatchScope(selection, filters);
        batch.sourceMode = scope.sourceMode;
        batch.memberIds = std::move(scope.memberIds);
        batch.excludeMemberIds = std::move(scope.excludeMemberIds);
        batch.filters = std::move(scope.filters);
        batch.onProgress = onProgress;
        return members->deleteMemberBatch(batch);
    };
    auto* dialog = new MemberBatchDeleteDialog(count, std::move(apply), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (!dialog->result()) return;
        const auto& result = *dialog->result();
        showStatus(membersFormat(&MemberPageTexts::deleteResult, QString::number(result.success),
                                 QString::number(result.failed), QString::number(result.skipped)));
        _selection.clear();
        load(false);
    });
    dialog->open();
}

}  // namespace shelvora
