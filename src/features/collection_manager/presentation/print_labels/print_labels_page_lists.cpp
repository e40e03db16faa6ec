#include "features/collection_manager/presentation/print_labels/print_labels_page.h"

#include <QPointer>

#include "core/services/interfaces/print_label_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_copy_deletion.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"

namespace shelvora {
namespace {

using print_labels::Json;

QString listCount(std::string_view pattern, long long count) {
    return QString::fromStdString(fillCollectionsText(pattern, {{"count", std::to_string(count)}}));
}

}  // namespace

void PrintLabelsPage::openCreateLabelListSource() {
    const auto chosen = _services.dialogs.chooseListSource ? _services.dialogs.chooseListSource(this)
                                                           : chooseLabelListSource(this);
    if (!chosen || !_services.openListSource) return;
    QPointer<PrintLabelsPage> self(this);
    const std::string source = *chosen == "periodicals" ? "periodicals" : "collections";
    _services.openListSource(this, source, [self] {
        // A list made meanwhile shows after a silent reload.
        if (self) self->load(false);
    });
}

void PrintLabelsPage::renameLabelList(const Json& row) {
    const auto& t = printLabelsTexts();
    const QString current = QString::fromStdString(print_labels::labelTextAt(row, "name"));
    const auto answer = _services.dialogs.promptName ? _services.dialogs.promptName(this, current, printLabelsText(t.renameTitle))
                                                     : promptForLabelListName(this, current, printLabelsText(t.renameTitle));
    if (!answer || isBlank(*answer)) return;
    const std::string listId = print_labels::labelTextAt(row, "id");
    const std::string name = trim(*answer);
    const std::optional<std::string> description =
        print_labels::labelHasValue(row, "description") ? std::optional<std::string>(print_labels::labelTextAt(row, "description"))
                                                        : std::nullopt;
    setBusy(true);
    auto service = labels();
    runInBackground(
        this, [service, listId, name, description] { return service->updateLabelList(listId, name, description); },
        [this](Json updated) {
            print_labels::replaceLabelList(_state, updated);
            showNotice(printLabelsText(printLabelsTexts().renamed), AppNotificationType::success);
            setBusy(false);
        },
        [this, listId](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "rename label list", failureDetail(failure), "list=" + listId);
            showNotice(printLabelsText(printLabelsTexts().renameFailed), AppNotificationType::error);
            setBusy(false);
        });
}

void PrintLabelsPage::deleteLabelList(const Json& row) {
    const auto& t = printLabelsTexts();
    PrintLabelConfirmRequest request{printLabelsText(t.deleteListTitle), printLabelsText(t.deleteListMessage), printLabelsText(t.deleteAction), true};
    const bool confirmed = _services.dialogs.confirm ? _services.dialogs.confirm(this, request)
                                                     : confirmPrintLabelAction(this, request);
    if (!confirmed) return;
    const std::string listId = print_labels::labelTextAt(row, "id");
    setBusy(true);
    auto service = labels();
    runInBackground(
        this, [service, listId] { service->deleteLabelList(listId); },
        [this, listId] {
            print_labels::removeLabelLists(_state, {listId});
            showNotice(printLabelsText(printLabelsTexts().deleted), AppNotificationType::success);
            setBusy(false);
        },
        [this, listId](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "delete label list", failureDetail(failure), "list=" + listId);
            showNotice(printLabelsText(printLabelsTexts().deleteFailed), AppNotificationType::error);
            setBusy(false);
        });
}

void PrintLabelsPage::deleteSelectedLabelLists() {
    const std::vector<std::string> ids = print_labels::labelListIdsToDelete(_state);
    if (ids.size() < 2 || _busy) return;
    const auto& t = printLabelsTexts();
    TypedConfirmationTexts confirmation;
    confirmation.title = printLabelsText(t.deleteSelectedTitle);
    confirmation.message = listCount(t.deleteSelectedMessage, static_cast<long long>(ids.size()));
    confirmation.confirmationText = QString::fromStdString(drawCopyDeletionCode());
    confirmation.confirmLabel = printLabelsText(t.deleteSelected);
    confirmation.cancelLabel = printLabelsText(t.cancel);
    QPointer<PrintLabelsPage> self(this);
    const bool confirmed = _services.dialogs.typedConfirm ? _services.dialogs.typedConfirm(this, confirmation)
                                                          : TypedConfirmationDialog::ask(this, confirmation);
    if (!confirmed || !self) return;
    setBusy(true);
    const std::string tenantId = tenant();
    auto service = labels();
    runInBackground(
        this,
        [service, ids, tenantId] {
            const long long deleted = service->deleteLabelLists(ids, tenantId);
            if (deleted != static_cast<long long>(ids.size())) {
                throw std::runtime_error("Only " + std::to_string(deleted) + " of " + std::to_string(ids.size()) +
                                         " selected label lists were deleted.");
            }
            return deleted;
        },
        [this, ids](long long deleted) {
            print_labels::removeLabelLists(_state, ids);
            _state.selectedListIds.clear();
            _state.activeListId.reset();
            _state.listItems = {print_labels::previewSampleForMode(_state.previewSamples, _state.previewMode)};
            showNotice(listCount(printLabelsTexts().deletedMany, deleted), AppNotificationType::success);
            setBusy(false);
        },
        [this, ids, tenantId](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "delete selected label lists", failureDetail(failure),
                                 "tenant=" + tenantId + " count=" + std::to_string(ids.size()));
            showNotice(printLabelsText(printLabelsTexts().deleteSelectedFailed), AppNotificationType::error);
            setBusy(false);
            // Some lists may be gone although the whole delete failed: the rows shown come from
            // the store again.
            load(false);
        });
}

}  // namespace shelvora
