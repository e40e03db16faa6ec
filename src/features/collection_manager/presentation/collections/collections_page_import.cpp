// The collections page's import: opening the collection import dialog and running its rows.
#include <QCoreApplication>
#include <QPointer>

#include "core/errors/errors.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/presentation/collection_import/collection_import_job_calls.h"
#include "features/collection_manager/domain/collection_import_run.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"
#include "features/collection_manager/presentation/collections/collections_page.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

void CollectionsPage::importCollections() {
    if (!_services.items || !_services.openImport) return;
    if (_libraries.empty()) {
        QPointer<CollectionsPage> self(this);
        // Still none afterwards: the dialog gets the placeholder library.
        loadLibraries([self] {
            if (self && self->isVisible()) self->importCollectionsWithLibraries();
        });
        return;
    }
    importCollectionsWithLibraries();
}

void CollectionsPage::importCollectionsWithLibraries() {
    if (!_importAttempt) _importAttempt = std::make_shared<CollectionImportAttemptSlot>();
    _importAttempt->clear();
    CollectionImportRequest request;
    request.materialTypes = _catalogingTypes;
    request.libraries = dialogLibraries();
    request.initialMaterialTypeKey = _defaultTypeKey;
    request.repository = _services.items;
    request.entryPreferences = _entryPreferences;
    request.globalAccessionMode = _accessionMode;
    request.periodicalMode = false;
    if (_services.datePattern) request.datePattern = _services.datePattern();
    QPointer<CollectionsPage> self(this);
    request.onImportRows = [self](CollectionImportRunRequest run) {
        if (!self) {
            run.done(std::nullopt, std::make_exception_ptr(StateError("Collection repository is not ready.")));
            return;
        }
        self->runCollectionImportRows(std::move(run));
    };
    auto slot = _importAttempt;
    _services.openImport(this, std::move(request));
    slot->clear();
}

void CollectionsPage::runCollectionImportRows(CollectionImportRunRequest request) {
    auto items = _services.items;
    if (!items) {
        request.done(std::nullopt, std::make_exception_ptr(StateError("Collection repository is not ready.")));
        return;
    }
    if (!_importAttempt) _importAttempt = std::make_shared<CollectionImportAttemptSlot>();
    auto slot = _importAttempt;
    auto onProgress = std::make_shared<std::function<void(const CollectionImportProgress&)>>(request.onProgress);
    CollectionImportRunHooks hooks;
    hooks.source = "CollectionsPage";
    hooks.onProgress = [onProgress](const CollectionImportProgress& progress) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [onProgress, progress] {
                if (*onProgress) (*onProgress)(progress);
            },
            Qt::QueuedConnection);
    };
    auto rows = std::make_shared<const CollectionImportRunRows>(std::move(request.rows));
    auto done = std::make_shared<decltype(request.done)>(std::move(request.done));
    const long long total = static_cast<long long>(rows->size());
    runInBackground(
        this,
        [rows, calls = collectionImportJobCalls(items), slot, hooks] {
            return shelvora::runCollectionImportRows(*rows, calls, *slot, hooks, LocalizationScope::current());
        },
        [this, done, onProgress, total](CollectionImportRunOutcome outcome) {
            if (outcome.failureMessage) {
                loadItems(true, true);
                (*done)(std::nullopt, std::make_exception_ptr(StateError(*outcome.failureMessage)));
                return;
            }
            const auto& summary = outcome.summary;
            const long long imported = collectionImportIntValue(summary.value("imported", Json()));
            const long long duplicates = collectionImportIntValue(summary.value("duplicates", Json()));
            const auto notice = collectionImportCompletionNotice(
                duplicates, imported, collectionImportScreenTexts(LocalizationScope::current()));
            showMessage(QString::fromStdString(notice.message),
                        notice.warning ? AppNotificationType::warning : AppNotificationType::success);
            CollectionImportProgress completed = CollectionImportProgress::start(total, "completed");
            completed.queued = total;
            completed.processed = std::clamp(collectionImportIntValue(summary.value("processed", Json())), 0LL, total);
            completed.imported = imported;
            completed.duplicates = duplicates;
            completed.failed = collectionImportIntValue(summary.value("failed", Json()));
            completed.completed = true;
            if (*onProgress) (*onProgress)(completed);
            loadItems(true, true);
            logCollectionImportStage("final table refresh", 0, static_cast<long long>(_items.rows().size()),
                                     "totalRows=" + std::to_string(_items.effectiveTotal()));
            (*done)(summary, nullptr);
        },
        [done](std::exception_ptr failure) { (*done)(std::nullopt, failure); });
}

}  // namespace shelvora
