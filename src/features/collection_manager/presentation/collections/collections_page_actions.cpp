#include "features/collection_manager/presentation/collections/collections_page.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collection_batch_slices.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"
#include "features/collection_manager/presentation/copies/collection_copies_opener.h"
#include "features/collection_manager/presentation/collections/collections_copy_callbacks.h"
#include "features/startup/presentation/startup_failure_text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

QString actionText(std::string_view text) { return LocalizationScope::text(text); }

// Runs `work` on the UI thread of `page` while it exists (from any thread).
void onCollectionsPage(QPointer<CollectionsPage> page, std::function<void(CollectionsPage&)> work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [page, work = std::move(work)] {
            if (page) work(*page);
        },
        Qt::QueuedConnection);
}

}  // namespace

std::vector<Library> CollectionsPage::dialogLibraries() const {
    if (!_libraries.empty()) return _libraries;
    // Before the libraries have arrived the active library stands in for them.
    const std::string active = trim(_services.activeLibraryId ? _services.activeLibraryId() : "");
    if (active.empty()) return {};
    Library library;
    library.id = active;
    library.name = trim(_services.establishmentName ? _services.establishmentName() : "");
    if (library.name.empty()) library.name = std::string(texts().mainLibrary);
    library.isMain = true;
    return {library};
}

TableActionItems CollectionsPage::rowActions(const SessionCollectionRow& row) {
    const auto& t = texts();
    TableActionItems items;
    auto item = [&](std::string_view label, CollectionRowAction action) {
        return TableActionItem{actionText(label), {}, [this, row, action] { handleRowAction(row, action); }};
    };
    if (_services.openCatalog) {
        items.push_back(item(t.view360, CollectionRowAction::view360));
        if (canEditCatalog()) items.push_back(item(t.editCatalog, CollectionRowAction::editCatalog));
    }
    items.push_back(item(t.addCopy, CollectionRowAction::addCopy));
    if (_services.createLabelList) items.push_back(item(t.printLabels, CollectionRowAction::printLabels));
    if (_services.openAuditHistory && _services.hasPermission && _services.hasPermission("audit_logs.view")) {
        items.push_back(item(t.viewHistory, CollectionRowAction::auditLog));
    }
    return items;
}

void CollectionsPage::handleRowAction(const SessionCollectionRow& row, CollectionRowAction action) {
    QPointer<CollectionsPage> self(this);
    switch (action) {
        case CollectionRowAction::copies:
        case CollectionRowAction::addCopy: {
            if (!_services.openCopies) {
                showMessage(actionText(texts().copiesUnavailable), AppNotificationType::info);
                return;
            }
            CollectionCopiesRequest request;
            request.row = row;
            request.libraries = dialogLibraries();
            request.materialTypes = _allTypes;
            request.accessionMode = _accessionMode;
            request.accessionRevision = _accessionRevision;
            request.accessionModes = _services.accession;
            request.canManageAccessionSettings =
                _services.hasPermission && _services.hasPermission("organization.update");
            if (_services.datePattern) request.dateFormat = _services.datePattern();
            request.canDeleteCopies = _services.hasPermission && _services.hasPermission("collections.update") &&
                                      _services.hasPermission("collections.delete");
            request.shelfCodes = _services.shelfCodes;
            request.organizationId = _services.shelfOrganization ? _services.shelfOrganization() : std::string();
            request.activeLibraryId = _services.activeLibraryId ? _services.activeLibraryId() : std::string();
            request.callbacks = collectionCopiesCallbacks(_services.items, _allTypes,
                                                          _services.activeLibraryId ? _services.activeLibraryId() : "");
            if (auto accession = _services.accession) {
                request.callbacks.saveGlobalAccessionMode = [accession](const std::string& mode, std::int64_t revision) {
                    return std::optional<CollectionAccessionModeState>(accession->saveState(mode, revision));
                };
            }
            const auto saved = _services.openCopies(this, request);
            if (self && saved) {
                _items.replaceRow(*saved);
                rebuild();
            }
            return;
        }
        case CollectionRowAction::view360:
            if (_services.openCatalog) _services.openCatalog(this, catalogRequest(row, false));
            return;
        case CollectionRowAction::editCatalog: {
            if (!_services.openCatalog || !canEditCatalog()) return;
            const auto saved = _services.openCatalog(this, catalogRequest(row, true));
            // An edit is an update, not an addition, and says so.
            if (self && saved) saveCatalogRow(*saved);
            return;
        }
        case CollectionRowAction::auditLog:
            if (_services.openAuditHistory && _services.hasPermission && _services.hasPermission("audit_logs.view")) {
                _services.openAuditHistory(this, row);
            }
            return;
        case CollectionRowAction::printLabels:
            createLabelListForCollectionIds({row.id});
            return;
    }
}

bool CollectionsPage::canEditCatalog() const {
    return _services.hasPermission && _services.hasPermission("collections.update");
}

CollectionCatalogRequest CollectionsPage::catalogRequest(const SessionCollectionRow& row, bool editable) const {
    // Every type, hidden or periodical ones too, so any record shows in its own form.
    return CollectionCatalogRequest{row, _allTypes, editable, _services.items};
}

void CollectionsPage::saveCatalogRow(const SessionCollectionRow& saved) {
    _items.replaceRow(saved);
    showMessage(actionText(texts().catalogUpdated));
}

void CollectionsPage::startExactReview(std::optional<std::string> scopeAtStart) {
    auto repository = _services.items;
    const std::string itemId = trim(_start.reviewItemId);
    if (!repository || itemId.empty() || !_services.openCatalog) return;
    const auto sameScope = [this, scopeAtStart] { return !_services.scopeKey || _services.scopeKey() == scopeAtStart; };
    if (!sameScope()) return;
    std::string library = trim(_start.reviewLibraryId);
    if (library.empty() && _services.activeLibraryId) library = trim(_services.activeLibraryId());
    auto failed = [this](std::exception_ptr failure) {
        SupportLogger::error("CollectionsPage", "exact_review", "Record review failed (" + failureTypeName(failure) + ")");
        showMessage(actionText(texts().reviewFailed), AppNotificationType::error);
    };
    runInBackground(
        this, [repository, itemId, library] { return repository->fetchExactCatalog(itemId, library); },
        [this, sameScope, failed](Json stored) {
            if (!sameScope()) return;
            try {
                const bool editable = _start.reviewEditable && canEditCatalog();
                QPointer<CollectionsPage> self(this);
                _services.openCatalog(this, catalogRequest(sessionRowFromPersisted(stored), editable));
                if (self) loadItems(true);
            } catch (...) {
                failed(std::current_exception());
            }
        },
        failed);
}

void CollectionsPage::openAddItem(const Json& initialDonation) {
    auto repository = _services.items;
    CollectionAddItemDialog::Options options;
    options.materialTypes = _catalogingTypes;
    options.initialMaterialTypeKey = _defaultTypeKey;
    for (const auto& library : dialogLibraries()) options.libraries.push_back({library.id, library.name});
    const std::string active = trim(_services.activeLibraryId ? _services.activeLibraryId() : "");
    if (!active.empty()) options.activeLibraryId = active;
    options.entryPreferences = _entryPreferences;
    options.copyContext = shelfCellContext(_services.shelfCodes,
                                           _services.shelfOrganization ? _services.shelfOrganization() : std::string(),
                                           active);
    QPointer<CollectionsPage> self(this);
    auto write = _services.writePreference;
    const std::string preferenceKey = collectionsEntryPreferencesKey(_preferenceOrganization.empty() ? "local-organization"
                                                                                                     : _preferenceOrganization);
    options.saveEntryPreferences = [self, write, preferenceKey](const Json& preferences) {
        onCollectionsPage(self, [preferences](CollectionsPage& page) { page._entryPreferences = preferences; });
        if (write) write(preferenceKey, preferences);
    };
    options.globalAccessionMode = _accessionMode;
    options.globalAccessionRevision = _accessionRevision;
    if (auto accession = _services.accession) {
        options.saveAccessionMode = [accession](const std::string& mode, std::int64_t revision) {
            return std::optional<CollectionAccessionModeState>(accession->saveState(mode, revision));
        };
        options.loadAccessionMode = [accession] { return accession->loadState(); };
    }
    options.canManageAccessionSettings = _services.hasPermission && _services.hasPermission("organization.update");
    options.save = [self, repository, types = _catalogingTypes, active](const Json& payload) -> Json {
        if (!repository) throw std::runtime_error(std::string(collectionsPageTextsEnglish().repositoryNotReady));
        try {
            // The store only ever receives stored files, never the path the librarian picked.
            Json stored = repository->create(newItemWithStoredFiles(*repository, payload, types, active));
            // The new record shows after a silent reload; a failed reload warns.
            onCollectionsPage(self, [](CollectionsPage& page) {
                page.showMessage(actionText(page.texts().itemAdded));
                page.loadItems(true, true);
            });
            return stored;
        } catch (const std::exception& error) {
            SupportLogger::log(std::string("Collection item save UI failed: ") + error.what());
            throw;
        }
    };
    if (repository) {
        options.previewNumbers = [repository](const AddItemCopyRows::PreviewRequest& request) {
            return repository->previewAccessionNumbers(request.libraryId, request.accessionSettings, request.values);
        };
    }
    options.onViewExistingItem = [self](const Json& stored) {
        if (!self || !self->_services.openCatalog) return;
        self->_services.openCatalog(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : self.data(),
                                    self->catalogRequest(sessionRowFromPersisted(stored), false));
    };
    options.onAddCopiesToExistingItem = [self](const Json& stored) {
        if (!self) return;
        self->handleRowAction(sessionRowFromPersisted(stored), CollectionRowAction::addCopy);
    };
    options.makeDiscovery = _services.makeDiscovery;
    if (initialDonation.is_object()) options.initialDonation = initialDonation;
    CollectionAddItemDialog dialog(std::move(options), this);
    dialog.exec();
}

}  // namespace shelvora
