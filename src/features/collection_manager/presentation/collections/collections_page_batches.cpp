#include "features/collection_manager/presentation/collections/collections_page.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collection_batch_delete_outcome.h"
#include "features/collection_manager/domain/collection_batch_slices.h"
#include "features/collection_manager/domain/collection_mutation_state.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/collections/collections_batch_dialogs.h"
#include "features/collection_manager/presentation/collections/collections_query_requests.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

QString batchText(std::string_view pattern, std::initializer_list<std::pair<std::string_view, std::string>> values = {}) {
    return QString::fromStdString(fillCollectionsText(pattern, values));
}

}  // namespace

void CollectionsPage::selectAllMatching() {
    auto repository = _services.items;
    const long long total = _items.effectiveTotal();
    if (!repository || total == 0 || static_cast<long long>(_selectedIds.size()) >= total || _selectAll) return;
    _selectAll = std::make_unique<CollectionSelectAllRun>(currentQuery(), total);
    rebuild();
    requestNextSelectAllPage();
}

void CollectionsPage::requestNextSelectAllPage() {
    auto repository = _services.items;
    const CollectionsQuery query = _selectAll->query();
    const CollectionListFilters filters = collectionListFiltersOf(query, periodicalTypeKeys());
    const int offset = _selectAll->offset();
    struct IdPage {
        std::vector<std::string> ids;
        long long total = 0;
    };
    runInBackground(
        this,
        [repository, filters, offset, query] {
            const auto page = repository->listIds(filters, offset, query.sortKey, query.sortAscending);
            IdPage answer;
            answer.total = page.total;
            for (const auto& item : page.items) {
                if (item.is_object() && item.contains("id") && item["id"].is_string()) answer.ids.push_back(item["id"].get<std::string>());
            }
            return answer;
        },
        [this](IdPage page) {
            if (!_selectAll) return;
            switch (_selectAll->accept(currentQuery(), page.ids, page.total)) {
                case CollectionSelectAllRun::Step::next: requestNextSelectAllPage(); return;
                case CollectionSelectAllRun::Step::done: _selectedIds = _selectAll->ids(); break;
                case CollectionSelectAllRun::Step::stopped: break;
            }
            finishSelectAll();
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::log("Collection select all filtered failed: " + message);
            showMessage(batchText(texts().selectAllFailed, {{"error", message}}), AppNotificationType::error);
            finishSelectAll();
        });
}

void CollectionsPage::finishSelectAll() {
    _selectAll.reset();
    rebuild();
}

void CollectionsPage::batchUpdateSelected() {
    if (!_services.items || _selectedIds.empty() || _batchBusy) return;
    CollectionBatchUpdateDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    const Json updates = dialog.updates();
    if (!updates.empty()) runBatchUpdate(updates);
}

void CollectionsPage::runBatchUpdate(const Json& updates) {
    runSlicedCopyAction("update", updates, {}, "batch_update_from_collections", false);
}

void CollectionsPage::transferCopiesForSelection() {
    if (!_services.items || _selectedIds.empty() || _batchBusy) return;
    auto open = [this] {
        if (_libraries.empty()) {
            showMessage(LocalizationScope::text(texts().noTargetLibraries), AppNotificationType::error);
            return;
        }
        CollectionBatchTransferDialog dialog(_libraries, this);
        if (dialog.exec() != QDialog::Accepted || dialog.libraryId().empty()) return;
        runTransfer(dialog.libraryId());
    };
    if (_libraries.empty()) {
        loadLibraries(open);
    } else {
        open();
    }
}

void CollectionsPage::runTransfer(const std::string& targetLibraryId) {
    runSlicedCopyAction("transfer", Json::object(), targetLibraryId, "batch_transfer_from_collections", true);
}

void CollectionsPage::runSlicedCopyAction(const std::string& action, const Json& updates, const std::string& targetLibraryId,
                                          const std::string& reason, bool transfer) {
    auto repository = _services.items;
    if (!repository || _selectedIds.empty() || _batchBusy) return;
    _batchBusy = true;
    rebuild();
    const auto slices = sliceCollectionIds(_selectedIds);
    // The store takes 1,000 records a request; the slices go one after another and their
    // answers add up. A failure stops the run; slices already sent stay done.
    runInBackground(
        this,
        [repository, slices, action, updates, targetLibraryId, reason] {
            CollectionBatchTotals totals;
            for (const auto& slice : slices) {
                CollectionCopyBatchOptions options;
                options.criteria = Json{{"libraryCatalogIds", slice}};
                options.updates = updates;
                options.reason = reason;
                options.targetLibraryId = targetLibraryId;
                totals.add(repository->batchCopyAction(action, {}, options));
            }
            return totals;
        },
        [this, transfer](CollectionBatchTotals totals) {
            _batchBusy = false;
            _selectedIds.clear();
            const auto& t = texts();
            showMessage(batchText(transfer ? t.transferredCounts : t.updatedCounts,
                                  {{"affected", std::to_string(totals.affected)}, {"skipped", std::to_string(totals.skipped)}}));
            loadItems(true, true);
        },
        [this, transfer](std::exception_ptr failure) {
            _batchBusy = false;
            const std::string message = describeFailure(failure);
            SupportLogger::log(std::string(transfer ? "Collection copy transfer batch UI failed: " : "Collection batch update UI failed: ") +
                               message);
            const auto& t = texts();
            showMessage(batchText(transfer ? t.transferFailed : t.updateFailed, {{"error", message}}), AppNotificationType::error);
            // Earlier slices may have changed copies.
            loadItems(true, true);
        });
}

void CollectionsPage::fetchSelectedCovers() {
    auto repository = _services.items;
    if (!repository || _selectedIds.empty() || _batchBusy) return;
    _batchBusy = true;
    rebuild();
    const auto ids = _selectedIds;
    QPointer<CollectionsPage> self(this);
    const std::string progressPattern(texts().coverProgress);
    auto progress = [self, progressPattern](int done, int total) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, progressPattern, done, total] {
                if (!self || !self->_batchBusy) return;
                self->_message = batchText(progressPattern, {{"done", std::to_string(done)}, {"total", std::to_string(total)}});
                self->rebuild();
            },
            Qt::QueuedConnection);
    };
    runInBackground(
        this, [repository, ids, progress] { return repository->batchFetchCovers(ids, progress); },
        [this](CollectionCoverFetchResult result) {
            _batchBusy = false;
            showMessage(batchText(texts().coversDone, {{"updated", std::to_string(result.updated)},
                                                       {"notFound", std::to_string(result.notFound)},
                                                       {"missingIsbn", std::to_string(result.missingIsbn)}}));
            loadItems(true, true);
        },
        [this](std::exception_ptr failure) {
            _batchBusy = false;
            SupportLogger::error("CollectionsPage", "batchFetchCovers", failureLogText(failure));
            showMessage(LocalizationScope::text(texts().coversFailed), AppNotificationType::error);
        });
}

void CollectionsPage::deleteSelected() {
    auto repository = _services.items;
    if (!repository || _selectedIds.empty() || _batchBusy) return;
    const std::vector<std::string> ids = _selectedIds;
    if (const auto owners = collectionOtherLibraryDeleteOwnerNames(_items.rows(), ids)) {
        const auto parts = std::count(owners->begin(), owners->end(), ',') + 1;
        SupportLogger::action("CollectionsPage", "deleteBlockedByOwningLibrary",
                              "selected=" + std::to_string(ids.size()) + " owningLibraries=" + std::to_string(parts));
        showMessage(batchText(texts().deleteBlockedByOwner, {{"names", *owners}}), AppNotificationType::error);
        return;
    }
    CollectionBatchDeleteDialog dialog(ids.size(), [repository, ids](const CollectionBatchDeleteDialog::Progress& onProgress) {
        return repository->batchDeleteWithFallback(ids, onProgress);
    }, this);
    QPointer<CollectionsPage> self(this);
    if (dialog.exec() != QDialog::Accepted || !self || !dialog.result()) return;
    const CollectionBatchDeleteResult& result = *dialog.result();
    CollectionDeleteSummary summary;
    summary.deleted = result.deleted;
    summary.skipped = result.skipped;
    summary.unavailableSkipped = result.unavailableSkipped();
    summary.failedCount = result.failedIds.size();
    summary.failureMessage = result.message;
    const auto outcome = collectionDeleteOutcome(summary, ids.size(), texts());
    const auto reconciled =
        reconcileCollectionDelete(_items.totalCount(), result.deleted, result.deletedIds, result.failedIds, result.skippedIds);
    _selectedIds = reconciled.retainedSelection;
    _items.removeRows(reconciled.deletedIds, reconciled.remainingTotal);
    showMessage(QString::fromStdString(outcome.message), outcome.error ? AppNotificationType::error : AppNotificationType::success);
    loadItems(true, true);
}

}  // namespace shelvora
