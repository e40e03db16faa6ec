#include "features/collection_manager/presentation/collections/collections_page.h"

#include <QDateTime>
#include <QPointer>

#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collection_label_list.h"
#include "features/collection_manager/domain/collections_page_texts.h"

namespace shelvora {

namespace {

constexpr const char* kLabelListOrganizationFallback = "local-organization";
constexpr const char* kLabelListDescription = "Created from selected collection rows.";

struct PreparedLabelList {
    std::string listId;
    std::size_t copies = 0;
};

}  // namespace

void CollectionsPage::createLabelListFromSelection() { createLabelListForCollectionIds(_selectedIds); }

void CollectionsPage::createLabelListForCollectionIds(const std::vector<std::string>& rawIds) {
    const std::vector<std::string> ids = distinctTrimmed(rawIds);
    auto repository = _services.items;
    auto createList = _services.createLabelList;
    if (!repository || !createList || ids.empty() || _batchBusy) return;
    _batchBusy = true;
    rebuild();
    const auto& t = texts();
    std::string organization = _services.labelOrganization ? trim(_services.labelOrganization()) : std::string();
    if (organization.empty()) organization = kLabelListOrganizationFallback;
    const std::string stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    const std::string name = fillCollectionsText(t.labelListName, {{"stamp", stamp}});
    const std::string noCopies(t.noCopiesForLabels);
    runInBackground(
        this,
        [repository, createList, ids, organization, name, noCopies] {
            CollectionCopyBatchOptions options;
            options.criteria = nlohmann::ordered_json{{"libraryCatalogIds", ids}};
            const auto copyIds = copyIdsFromBatchResult(repository->batchCopyAction("label_print", {}, options));
            if (copyIds.empty()) throw StateError(noCopies);
            const auto created = createList(organization, name, kLabelListDescription, "collections", copyIds);
            return PreparedLabelList{labelListIdFromResult(created), copyIds.size()};
        },
        [this](PreparedLabelList prepared) {
            showMessage(QString::fromStdString(
                pluralText(LocalizationScope::current().language(), texts().labelListPrepared,
                           static_cast<long long>(prepared.copies))));
            // The page counts as busy until the librarian leaves the workspace.
            if (_services.openLabelPrinting) {
                QPointer<CollectionsPage> self(this);
                _services.openLabelPrinting(this, prepared.listId);
                if (!self) return;
            }
            _batchBusy = false;
            rebuild();
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::log("Collection label list UI failed: " + message);
            _batchBusy = false;
            showMessage(QString::fromStdString(fillCollectionsText(texts().labelListFailed, {{"error", message}})),
                        AppNotificationType::error);
        });
}

}  // namespace shelvora
