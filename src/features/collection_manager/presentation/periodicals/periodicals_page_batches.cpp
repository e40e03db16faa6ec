// The periodicals page's batch actions over the ticked titles: select all matching, label list,
// transfer, update and delete.
#include <QDateTime>
#include <QPointer>

#include <map>

#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collection_batch_delete_outcome.h"
#include "features/collection_manager/domain/collection_batch_slices.h"
#include "features/collection_manager/domain/collection_label_list.h"
#include "features/collection_manager/domain/collection_mutation_state.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/periodical_receiving_texts.h"
#include "features/collection_manager/domain/periodical_titles.h"
#include "features/collection_manager/domain/periodicals_page_rules.h"
#include "features/collection_manager/presentation/periodicals/periodical_batch_dialogs.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

const PeriodicalReceivingTexts& pageBatchTexts() { return periodicalReceivingTexts(LocalizationScope::current()); }

// Ids a select-all request asks for.
constexpr int kSelectAllPageSize = 5000;

struct SelectAllPage {
    std::vector<std::string> ids;
    long long total = 0;
};

// The failure texts of a sliced copy batch that reached the store's copy limit (English in every
// language, like the other batch failures).
constexpr const char* kCopyLimitReached =
    "The store reached its limit of 5000 copies for one request, so some copies of the selected titles may remain "
    "unchanged. Select fewer titles and try again.";

}  // namespace

// ---- Select all matching ----

void PeriodicalsPage::selectAllFiltered() {
    auto repository = _services.items;
    const long long target = _items.totalCount() > 0 ? _items.totalCount() : static_cast<long long>(_items.rows().size());
    if (!repository || target <= 0 || static_cast<long long>(_selectedIds.size()) >= target || _selectingAll) return;
    _selectingAll = true;
    _selectAllCategory = _query.category;
    _selectAllQuery = _query;
    _selectAllIds.clear();
    _selectAllSeen.clear();
    _selectAllTarget = target;
    _selectAllOffset = 0;
    rebuild();
    requestSelectAllPage();
}

void PeriodicalsPage::requestSelectAllPage() {
    auto repository = _services.items;
    const periodicals::PeriodicalsQuery query = _selectAllQuery;
    CollectionListFilters filters;
    filters.category = _selectAllCategory;
    filters.libraryId = periodicals::periodicalEffectiveLibraryId(
        query.libraryFilter, _services.activeLibraryId ? _services.activeLibraryId() : std::string());
    filters.materialType = query.materialType;
    filters.materialTypeKeys = periodicalKeys();
    filters.materialTypeMode = "include";
    filters.search = query.search;
    filters.searchField = query.searchField == "title" ? "title" : "all";
    filters.smartList = query.smartList;
    filters.status = query.status;
    const int offset = _selectAllOffset;
    runInBackground(
        this,
        [repository, filters, offset, query] {
            const auto page = repository->listIds(filters, offset, query.sortKey, query.sortAscending);
            SelectAllPage answer;
            answer.total = page.total;
            for (const auto& item : page.items) {
                const std::string id = item.is_object() && item.contains("id") && item["id"].is_string()
                                           ? trim(item["id"].get<std::string>())
                                           : item.is_object() && item.contains("id") && item["id"].is_number()
                                                 ? item["id"].dump()
                                                 : std::string();
                if (!id.empty()) answer.ids.push_back(id);
            }
            return answer;
        },
        [this](SelectAllPage page) {
            // Any change of the query since the start drops the run; the selection stays.
            if (!(_query == _selectAllQuery) || _query.category != _selectAllCategory) {
                _selectingAll = false;
                rebuild();
                return;
            }
            const long long pageTotal = page.total > 0 ? page.total : _selectAllTarget;
            for (auto& id : page.ids) {
                if (_selectAllSeen.insert(id).second) _selectAllIds.push_back(id);
            }
            _selectAllOffset += kSelectAllPageSize;
            if (_selectAllOffset < pageTotal) {
                _selectAllTarget = pageTotal;
                requestSelectAllPage();
                return;
            }
            _selectedIds = std::set<std::string>(_selectAllIds.begin(), _selectAllIds.end());
            _selectingAll = false;
            rebuild();
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::log("Periodicals select all filtered failed: " + message);
            _selectingAll = false;
            showStatus(QString::fromStdString("Unable to select all matching items: " + message), true);
            rebuild();
        });
}

// ---- Label list ----

void PeriodicalsPage::createLabelListForSelection() {
    auto repository = _services.items;
    auto createList = _services.createLabelList;
    if (!repository || !createList || _selectedIds.empty() || _batchBusy) return;
    _batchBusy = true;
    rebuild();
    const std::vector<std::string> ids(_selectedIds.begin(), _selectedIds.end());
    std::map<std::string, long long> known;
    for (const auto& row : _items.rows()) known[row.id] = row.copies;
    const auto slices = periodicals::periodicalBatchSlices(ids, known);
    std::string organization = _services.labelOrganization ? trim(_services.labelOrganization()) : std::string();
    if (organization.empty()) organization = "local-organization";
    const std::string name =
        "Periodical labels " + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm")).toStdString();
    const std::string noCopies(pageBatchTexts().noCopiesForLabels);
    struct Prepared {
        std::string listId;
        std::size_t copies = 0;
    };
    runInBackground(
        this,
        [repository, createList, slices, organization, name, noCopies] {
            std::vector<std::string> copyIds;
            std::set<std::string> seen;
            for (const auto& slice : slices) {
                CollectionCopyBatchOptions options;
                options.criteria = Json{{"libraryCatalogIds", slice}, {"limit", periodicals::kPeriodicalBatchCopyLimit}};
                const Json answer = repository->batchCopyAction("label_print", {}, options);
                if (periodicals::periodicalBatchReachedLimit(answer)) throw StateError(kCopyLimitReached);
                for (auto& id : copyIdsFromBatchResult(answer)) {
                    if (seen.insert(id).second) copyIds.push_back(std::move(id));
                }
            }
            if (copyIds.empty()) throw StateError(noCopies);
            const Json created = createList(organization, name, "Created from selected periodical rows.", "periodicals", copyIds);
            return Prepared{labelListIdFromResult(created), copyIds.size()};
        },
        [this](Prepared prepared) {
            showStatus(QString::fromStdString(
                pluralText(LocalizationScope::current().language(), pageBatchTexts().labelListPrepared,
                           static_cast<long long>(prepared.copies))));
            if (_services.openLabelPrinting) {
                QPointer<PeriodicalsPage> self(this);
                _services.openLabelPrinting(this, prepared.listId);
                if (!self) return;
            }
            _batchBusy = false;
            rebuild();
        },
        [this](std::exception_ptr failure) {
            _batchBusy = false;
            showStatus(LocalizationScope::text(pageBatchTexts().labelListFailed) + QStringLiteral(" ") +
                           QString::fromStdString(describeFailure(failure)),
                       true);
            rebuild();
        });
}

// ---- Transfer and update ----

void PeriodicalsPage::transferCopiesForSelection() {
    if (!_services.items || _selectedIds.empty() || _batchBusy) return;
    withLibraries([this] {
        PeriodicalBatchTransferDialog dialog(_libraries, this);
        QPointer<PeriodicalsPage> self(this);
        if (dialog.exec() != QDialog::Accepted || !self || dialog.libraryId().empty()) return;
        runCopyBatch("transfer", Json::object(), dialog.libraryId(), "batch_transfer_from_periodicals");
    });
}

void PeriodicalsPage::batchUpdateSelected() {
    if (!_services.items || _selectedIds.empty() || _batchBusy) return;
    PeriodicalBatchUpdateDialog dialog(this);
    QPointer<PeriodicalsPage> self(this);
    if (dialog.exec() != QDialog::Accepted || !self) return;
    const Json updates = dialog.updates();
    if (updates.empty()) return;
    runCopyBatch("update", updates, {}, "batch_update_from_periodicals");
}

void PeriodicalsPage::runCopyBatch(const std::string& action, const Json& updates, const std::string& targetLibraryId,
                                   const std::string& reason) {
    auto repository = _services.items;
    if (!repository || _selectedIds.empty() || _batchBusy) return;
    _batchBusy = true;
    rebuild();
    const std::vector<std::string> ids(_selectedIds.begin(), _selectedIds.end());
    std::map<std::string, long long> known;
    for (const auto& row : _items.rows()) known[row.id] = row.copies;
    // The store reaches 1,000 copies a request by criteria unless asked for more (5,000 at
    // most), so the titles go in slices whose copies stay within that, and an answer that
    // reaches it says copies may remain.
    const auto slices = periodicals::periodicalBatchSlices(ids, known);
    const bool transfer = action == "transfer";
    runInBackground(
        this,
        [repository, slices, action, updates, targetLibraryId, reason] {
            CollectionBatchTotals totals;
            for (const auto& slice : slices) {
                CollectionCopyBatchOptions options;
                options.criteria = Json{{"libraryCatalogIds", slice}, {"limit", periodicals::kPeriodicalBatchCopyLimit}};
                options.updates = updates;
                options.reason = reason;
                options.targetLibraryId = targetLibraryId;
                const Json answer = repository->batchCopyAction(action, {}, options);
                totals.add(answer);
                if (periodicals::periodicalBatchReachedLimit(answer)) throw StateError(kCopyLimitReached);
            }
            return totals;
        },
        [this, transfer, titles = ids.size()](CollectionBatchTotals totals) {
            _batchBusy = false;
            _selectedIds.clear();
            // English in every language.
            std::string message = transfer ? "Transferred " + std::to_string(totals.affected) + " copies."
                                           : "Updated " + std::to_string(titles) + " selected periodical titles: " +
                                                 std::to_string(totals.affected) + " copies changed.";
            if (totals.skipped > 0) message += " " + std::to_string(totals.skipped) + " copies skipped.";
            showStatus(QString::fromStdString(message));
            loadRows(true, true);
        },
        [this, transfer](std::exception_ptr failure) {
            _batchBusy = false;
            const std::string message = describeFailure(failure);
            SupportLogger::log(std::string(transfer ? "Periodicals batch transfer failed: " : "Periodicals batch update failed: ") +
                               message);
            showStatus(QString::fromStdString((transfer ? "Unable to transfer copies: " : "Unable to update selected items: ") +
                                              message),
                       true);
            // Earlier slices may have changed copies.
            loadRows(true, true);
        });
}

// ---- Delete ----

void PeriodicalsPage::deleteSelectedPeriodicals() {
    auto repository = _services.items;
    if (!repository || _selectedIds.empty() || _batchBusy) return;
    const std::vector<std::string> ids(_selectedIds.begin(), _selectedIds.end());
    PeriodicalBatchDeleteDialog dialog(
        ids.size(),
        [repository, ids](const PeriodicalBatchDeleteDialog::Progress& onProgress) {
            return repository->batchDeleteWithFallback(ids, onProgress);
        },
        this);
    QPointer<PeriodicalsPage> self(this);
    if (dialog.exec() != QDialog::Accepted || !self || !dialog.result()) return;
    const CollectionBatchDeleteResult& result = *dialog.result();
    const auto& t = pageBatchTexts();
    const auto reconciled =
        reconcileCollectionDelete(_items.totalCount(), result.deleted, result.deletedIds, result.failedIds, result.skippedIds);
    _selectedIds = std::set<std::string>(reconciled.retainedSelection.begin(), reconciled.retainedSelection.end());
    _items.removeRows(reconciled.deletedIds, reconciled.remainingTotal);
    const bool failed = !result.failedIds.empty();
    std::string message;
    if (failed || result.skipped > 0) {
        message = fillCollectionsText(t.deletedSummary, {{"deleted", std::to_string(result.deleted)},
                                                         {"skipped", std::to_string(result.skipped)}});
        if (result.unavailableSkipped() > 0) {
            message += " " + fillCollectionsText(t.unavailableNote, {{"count", std::to_string(result.unavailableSkipped())}});
        }
        if (failed) {
            message += " " + std::string(t.someNotDeleted) + (result.message ? *result.message : std::string(t.actionFailed));
        }
    } else {
        message = std::string(ids.size() == 1 ? t.deletedOne : t.deletedMany);
    }
    showStatus(QString::fromStdString(message), failed);
    loadRows(true, true);
}

}  // namespace shelvora
