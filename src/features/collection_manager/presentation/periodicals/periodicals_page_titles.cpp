// The periodicals page's titles: add, edit, view, the spreadsheet and MARC imports, and the CSV
// export of the ticked rows.
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QPointer>

#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/presentation/collection_import/collection_import_job_calls.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/marc_import_texts.h"
#include "features/collection_manager/domain/periodical_import_run.h"
#include "features/collection_manager/domain/periodical_receiving_texts.h"
#include "features/collection_manager/domain/periodical_schedule.h"
#include "features/collection_manager/domain/periodical_titles.h"
#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page_copies.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

const PeriodicalReceivingTexts& titleTexts() { return periodicalReceivingTexts(LocalizationScope::current()); }

// Runs `work` on the page's thread later, while the page lives.
void onPeriodicalsPage(const QPointer<PeriodicalsPage>& page, std::function<void(PeriodicalsPage&)> work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [page, work = std::move(work)] {
            if (page) work(*page);
        },
        Qt::QueuedConnection);
}

periodicals::PeriodicalArrivalStamp stampNow() {
    // In UTC by the store's clock, like every arrival.
    return {formatUtcIsoTimeMillis(currentStoreClock().now()), periodicalNowMicros()};
}


}  // namespace

// ---- Add, edit, view ----

void PeriodicalsPage::openAddTitle() {
    if (!can("collections.create")) return;
    withLibraries([this] {
        auto repository = _services.items;
        const std::string todayIso = todayText();
        CollectionAddItemDialog::Options options;
        for (const auto& type : _periodicalTypes) {
            options.materialTypes.push_back(periodicals::withPeriodicalIssueDateDefault(type, todayIso));
        }
        options.initialMaterialTypeKey = periodicals::defaultPeriodicalTypeKey(_periodicalTypes);
        for (const auto& library : effectiveLibraries()) options.libraries.push_back({library.id, library.name});
        const std::string active = trim(_services.activeLibraryId ? _services.activeLibraryId() : "");
        if (!active.empty()) options.activeLibraryId = active;
        options.entryPreferences = _entryPreferences;
        QPointer<PeriodicalsPage> self(this);
        options.saveEntryPreferences = [self](const Json& preferences) {
            onPeriodicalsPage(self, [preferences](PeriodicalsPage& page) { page.saveEntryPreferences(preferences); });
        };
        options.globalAccessionMode = _accessionMode;
        options.globalAccessionRevision = _accessionRevision;
        if (auto accession = _services.accession) {
            options.saveAccessionMode = [accession](const std::string& mode, std::int64_t revision) {
                return std::optional<CollectionAccessionModeState>(accession->saveState(mode, revision));
            };
            options.loadAccessionMode = [accession] { return accession->loadState(); };
        }
        options.canManageAccessionSettings = can("organization.update");
        options.title = LocalizationScope::text(titleTexts().addTitle);
        const CalendarDate day = today();
        options.save = [self, repository, day](const Json& payload) -> Json {
            if (!repository) throw refusalError(RefusalCode::collection_store_not_ready);
            try {
                Json stored = repository->create(periodicals::periodicalPayloadWithIssueSummary(payload, day, stampNow()));
                onPeriodicalsPage(self, [](PeriodicalsPage& page) {
                    page.showStatus(LocalizationScope::text(titleTexts().itemAdded));
                    page.loadRows(true, true);
                });
                return stored;
            } catch (const std::exception& error) {
                SupportLogger::error("PeriodicalsPage", "savePeriodicalTitle", error.what());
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
            CollectionCatalogRequest request{sessionRowFromPersisted(stored), self->_periodicalTypes, false, self->_services.items};
            self->_services.openCatalog(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : self.data(),
                                        request);
        };
        options.onAddCopiesToExistingItem = [self](const Json& stored) {
            if (self) self->openIssueHistory(sessionRowFromPersisted(stored));
        };
        options.makeDiscovery = _services.makeDiscovery;
        CollectionAddItemDialog dialog(std::move(options), this);
        dialog.exec();
    });
}

void PeriodicalsPage::openEditTitle(const SessionCollectionRow& row) {
    if (!_services.openCatalog || !can("collections.update")) return;
    QPointer<PeriodicalsPage> self(this);
    const auto saved = _services.openCatalog(this, {row, _periodicalTypes, true, _services.items});
    if (!self || !saved) return;
    replaceRow(*saved);
    // An edit is an update, not an addition, and says so.
    showStatus(LocalizationScope::text(collectionsPageTexts(LocalizationScope::current()).catalogUpdated));
    loadRows(true, true);
}

void PeriodicalsPage::openView360(const SessionCollectionRow& row) {
    SupportLogger::action("PeriodicalsPage", "view360");
    if (_services.openCatalog) _services.openCatalog(this, {row, _periodicalTypes, false, _services.items});
}

// ---- Imports ----

void PeriodicalsPage::openImport() {
    if (_importing || !_services.items || !_services.openImport || !can("collections.import")) return;
    _importing = true;
    _importButton->setEnabled(false);
    QPointer<PeriodicalsPage> self(this);
    withLibraries([self] {
        if (!self) return;
        CollectionImportRequest request;
        request.materialTypes = self->_periodicalTypes;
        request.libraries = self->effectiveLibraries();
        request.initialMaterialTypeKey = periodicals::defaultPeriodicalTypeKey(self->_periodicalTypes);
        request.repository = self->_services.items;
        request.entryPreferences = self->_entryPreferences;
        request.globalAccessionMode = self->_accessionMode;
        request.periodicalMode = true;
        if (self->_services.datePattern) request.datePattern = self->_services.datePattern();
        request.onImportRows = [self](CollectionImportRunRequest run) {
            if (!self) {
                run.done(std::nullopt, std::make_exception_ptr(StateError("Collection repository is not ready.")));
                return;
            }
            self->runImportRows(std::move(run));
        };
        self->_services.openImport(self, std::move(request));
        if (!self) return;
        self->_importing = false;
        self->_importButton->setEnabled(true);
    });
}

void PeriodicalsPage::runImportRows(CollectionImportRunRequest request) {
    auto items = _services.items;
    if (!items) {
        request.done(std::nullopt, std::make_exception_ptr(StateError("Collection repository is not ready.")));
        return;
    }
    auto onProgress = std::make_shared<std::function<void(const CollectionImportProgress&)>>(request.onProgress);
    periodicals::PeriodicalImportRunHooks hooks;
    hooks.onProgress = [onProgress](const CollectionImportProgress& progress) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [onProgress, progress] {
                if (*onProgress) (*onProgress)(progress);
            },
            Qt::QueuedConnection);
    };
    const AppLocalizations* language = &LocalizationScope::current();
    hooks.failureMessage = [items, language](long long failed, const std::string& jobId) {
        return collectionImportFailureMessage(failed, jobId, *language, "PeriodicalsPage",
                                              [items](const std::string& id) { return items->fetchImportJobRows(id); });
    };
    auto rows = std::make_shared<const CollectionImportRunRows>(std::move(request.rows));
    auto done = std::make_shared<decltype(request.done)>(std::move(request.done));
    const CalendarDate day = today();
    const std::string fileName = request.fileName;
    const long long fileSize = request.fileSize;
    runInBackground(
        this,
        [rows, calls = collectionImportJobCalls(items), hooks, day, fileName, fileSize] {
            return periodicals::runPeriodicalImportRows(fileName, fileSize, *rows, day, stampNow(), calls, hooks);
        },
        [this, done](periodicals::PeriodicalImportRunOutcome outcome) {
            loadRows(true, true);
            if (outcome.failureMessage) {
                (*done)(std::nullopt, std::make_exception_ptr(StateError(*outcome.failureMessage)));
                return;
            }
            (*done)(outcome.summary, nullptr);
        },
        [this, done](std::exception_ptr failure) {
            loadRows(true, true);
            (*done)(std::nullopt, failure);
        });
}

void PeriodicalsPage::openMarcImport() {
    if (!_services.openMarcImport) return;
    if (!can("collections.import")) {
        SupportLogger::action("MarcImport", "permission_denied");
        showStatus(LocalizationScope::text(titleTexts().noImportPermission), true);
        return;
    }
    QPointer<PeriodicalsPage> self(this);
    withLibraries([self] {
        if (self && self->_services.openMarcImport(self, self->_periodicalTypes, self->effectiveLibraries()) && self) {
            self->refresh();
        }
    });
}

// ---- Export ----

void PeriodicalsPage::exportSelected() { exportRows(selectedLoadedRows()); }

void PeriodicalsPage::exportRows(const std::vector<SessionCollectionRow>& rows) {
    if (rows.empty()) return;
    const auto& t = titleTexts();
    const CalendarDate day = today();
    std::vector<std::vector<std::string>> lines;
    lines.push_back({std::string(t.columnPeriodicals), std::string(t.columnPublicationType), std::string(t.columnCopies),
                     std::string(t.columnLibrary), std::string(t.columnShelf), std::string(t.columnStatus)});
    for (const auto& row : rows) {
        lines.push_back({row.title, row.type.empty() ? row.typeKey : row.type,
                         std::to_string(periodicals::periodicalCurrentIssueCount(row, day)), row.libraryAccess,
                         row.currentShelfLocation, row.status});
    }
    const std::string text = periodicals::periodicalsExportCsv(lines);
    const std::string title(t.exportPeriodicals);
    std::string path;
    if (_services.chooseSavePath) {
        path = _services.chooseSavePath(this, title, "periodicals-export.csv", "csv");
    } else {
        path = QFileDialog::getSaveFileName(this, QString::fromStdString(title), QStringLiteral("periodicals-export.csv"),
                                            QStringLiteral("CSV (*.csv)"))
                   .toStdString();
    }
    if (path.empty()) return;
    QFile file(QString::fromStdString(path));
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
                         file.flush();
    const QString error = file.errorString();
    file.close();
    if (!written) {
        // A file that could not be written is said so, never reported as exported.
        SupportLogger::error("PeriodicalsPage", "exportPeriodicals", error.toStdString());
        showStatus(LocalizationScope::text(t.exportFailed) + error, true);
        return;
    }
    showStatus(QString::fromStdString(rows.size() == 1 ? fillCollectionsText(t.exportedOne, {{"title", rows.front().title}})
                                                       : fillCollectionsText(t.exportedMany, {{"count", std::to_string(rows.size())}})));
}

}  // namespace shelvora
