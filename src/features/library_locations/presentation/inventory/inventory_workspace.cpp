#include "features/library_locations/presentation/inventory/inventory_workspace.h"

#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/config/app_config.h"
#include "core/localization/inventory_texts.h"
#include "core/localization/print_progress_texts.h"
#include "core/utils/clock.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/document_print_note.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/library_locations/domain/inventory_rules.h"
#include "features/library_locations/presentation/inventory/inventory_report_pdf.h"
#include "features/library_locations/presentation/inventory/inventory_start_dialog.h"
#include "features/library_locations/presentation/location_dialogs.h"
#include "platform/qt_document_printer.h"

namespace shelvora {
namespace {

using Json = InventoryWorkspace::Json;

const InventoryTexts& workspaceTexts() { return inventoryTexts(LocalizationScope::current().language()); }
QString workspaceText(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace

InventoryWorkspaceServices InventoryWorkspaceServices::forAppConfig(AppConfig& config) {
    AppConfig* app = &config;
    InventoryWorkspaceServices services;
    services.repository = [app] {
        return std::make_shared<LibraryLocationRepository>(LibraryLocationRepository::forAppConfig(*app));
    };
    services.organizationId = [app] { return shelfOrganizationId(*app); };
    services.libraryId = [app] { return app->activeLibraryId().value_or(""); };
    services.datePattern = [app] { return app->dateTimeFormat(); };
    services.timezone = [app] { return app->timezone(); };
    services.printer = std::make_shared<QtDocumentPrinter>();
    return services;
}

InventoryWorkspace::InventoryWorkspace(InventoryWorkspaceServices services, std::vector<Json> locations,
                                       std::optional<Json> session, QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _locations(std::move(locations)),
      _hasSession(session.has_value()) {
    if (!_services.clock) _services.clock = std::shared_ptr<const Clock>(&systemClockInstance(), [](const Clock*) {});
    if (!_services.printer) _services.printer = std::make_shared<QtDocumentPrinter>(this);
    if (!_services.chooseStart) {
        _services.chooseStart = [](QWidget* owner, const std::vector<Json>& shelves, const QString& name,
                                   InventoryStartSave save) {
            InventoryStartDialog dialog(shelves, name, owner, std::move(save));
            dialog.exec();
        };
    }
    if (!_services.confirm) {
        _services.confirm = [](QWidget* owner, const QString& title, const QString& text, const QString& yes) {
            QMessageBox box(owner);
            box.setObjectName(QStringLiteral("inventory-confirm"));
            box.setWindowTitle(title);
            box.setText(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()));
            box.setInformativeText(text);
            box.addButton(workspaceText(workspaceTexts().cancel), QMessageBox::RejectRole);
            QAbstractButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
            box.exec();
            return box.clickedButton() == accept;
        };
    }
    if (!_services.openCheck) {
        _services.openCheck = [services = _services](QWidget* owner, const Json& opened,
                                                     const std::vector<Json>& shelves, InventoryOpenAction action) {
            InventoryCheckDialog dialog(services, shelves, opened, owner);
            if (action != InventoryOpenAction::Verify) {
                dialog.workspace()->printOnceLoaded(action == InventoryOpenAction::Checklist);
            }
            // Full screen as it opens: a dialog already shown would not become modal in exec().
            dialog.setWindowState(dialog.windowState() | Qt::WindowFullScreen);
            dialog.exec();
        };
    }
    if (_hasSession) {
        _session = session->is_object() ? *session : Json::object();
        const auto codes = inventory::sessionLocationCodes(_session);
        _shelf = codes.empty() ? std::string() : codes.front();
        buildView();
    } else {
        buildList();
    }
    refresh();
    QPointer<InventoryWorkspace> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->loadSessions();
    });
}

InventoryWorkspace::~InventoryWorkspace() = default;

std::string InventoryWorkspace::organization() const {
    return _services.organizationId ? _services.organizationId() : std::string();
}

std::string InventoryWorkspace::library() const { return _services.libraryId ? _services.libraryId() : std::string(); }

void InventoryWorkspace::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        rebuildTexts();
        refresh();
    }
}

void InventoryWorkspace::refresh() {
    if (!_content) return;
    if (!_hasSession) {
        refreshList();
        return;
    }
    refreshView();
    if (_itemsBuiltBusy != _busy || _itemsOutdated) rebuildItems();
}

void InventoryWorkspace::rebuildTexts() {
    if (!_content) return;
    const QString typed = _scanField ? _scanField->text() : QString();
    _content->hide();
    _content->deleteLater();
    _content = nullptr;
    _table = nullptr;
    _tableArea = nullptr;
    _itemsArea = nullptr;
    _itemsHost = nullptr;
    _scanField = nullptr;
    if (_hasSession) {
        buildView();
        _scanField->setText(typed);
    } else {
        buildList();
    }
}

// --- Steps --------------------------------------------------------------------------------------

void InventoryWorkspace::step(Work work, Done done, bool queue, Failed failed) {
    prepareStep([work = std::move(work)]() mutable { return std::move(work); }, std::move(done), queue,
                std::move(failed));
}

void InventoryWorkspace::prepareStep(std::function<Work()> prepare, Done done, bool queue, Failed failed) {
    QPointer<InventoryWorkspace> self(this);
    auto run = [self, prepare = std::move(prepare), done = std::move(done), failed = std::move(failed)]() mutable {
        if (!self) return;
        runInBackground(
            self.data(), prepare(),
            [self, done](Json answer) {
                if (!self) return;
                try {
                    done(std::move(answer));
                } catch (...) {
                    self->fail(std::current_exception());
                }
                self->endStep();
            },
            [self, failed](std::exception_ptr error) {
                if (!self) return;
                if (!failed || !failed(error)) self->fail(error);
                self->endStep();
            });
    };
    if (_busy) {
        if (queue) _waiting.push_back(std::move(run));
        return;
    }
    beginStep(std::move(run));
}

void InventoryWorkspace::beginStep(std::function<void()> run) {
    const bool wasBusy = _busy;
    _busy = true;
    // The call starts on its worker first: making the tiles anew for the busy state overlaps it.
    run();
    if (!wasBusy) refresh();
}

void InventoryWorkspace::endStep() {
    if (!_waiting.empty()) {
        auto next = std::move(_waiting.front());
        _waiting.pop_front();
        next();
        return;
    }
    _busy = false;
    refresh();
    if (_printOnceLoaded && _detailLoaded) {
        const bool checklist = *_printOnceLoaded;
        _printOnceLoaded.reset();
        print(checklist);
        return;
    }
    // Scans of a burst left the reload to the last one; when that one failed, the view still
    // shows the counts from before the burst.
    if (_detailStale) {
        _detailStale = false;
        loadDetail(1);
    }
}

QString InventoryWorkspace::failureText(std::exception_ptr error) {
    QString message = shelfFailureText(error);
    if (message.isEmpty()) message = QString::fromStdString(describeFailure(error));
    return message;
}

void InventoryWorkspace::fail(std::exception_ptr error) {
    notify(failureText(error), static_cast<int>(AppNotificationType::error));
}

void InventoryWorkspace::notifyPrintFailed() {
    notify(LocalizationScope::text(printProgressTexts(LocalizationScope::current().language()).failed),
           static_cast<int>(AppNotificationType::error));
}

void InventoryWorkspace::notify(const QString& message, int type) {
    showAppNotification(this, message, static_cast<AppNotificationType>(type));
}

// --- Sessions list ------------------------------------------------------------------------------

void InventoryWorkspace::loadSessions() {
    const std::string org = organization();
    const std::string lib = library();
    if (org.empty() || lib.empty() || !_services.repository) return;
    if (_hasSession) {
        loadDetail(_detailPage);
        return;
    }
    auto repository = _services.repository();
    const long long page = _listPage;
    const std::string status = _status;
    step([repository, org, lib, page, status] { return repository->inventorySessionPage(org, lib, page, status); },
         [this](Json answer) {
             _sessions = inventory::objectsIn(answer, "sessions");
             _listPages = std::max<long long>(1, inventory::readPagination(answer).pages);
             rebuildSessionsTable();
         });
}

void InventoryWorkspace::setStatusFilter(const std::string& status) {
    if (_busy || _hasSession) return;
    _status = status == "completed" ? "completed" : "active";
    _listPage = 1;
    refresh();
    loadSessions();
}

void InventoryWorkspace::goToSessionPage(long long page) {
    if (_busy || _hasSession) return;
    _listPage = std::clamp<long long>(page, 1, std::max<long long>(_listPages, 1));
    loadSessions();
}

void InventoryWorkspace::start() {
    if (_hasSession || !_services.repository) return;
    auto repository = _services.repository();
    const std::string org = organization();
    const std::string lib = library();
    QPointer<InventoryWorkspace> self(this);
    step(
        [repository, org, lib] {
            Json list = Json::array();
            for (auto& location : repository->list(org, lib)) list.push_back(std::move(location));
            return list;
        },
        [self, org, lib](Json list) {
            // The dialog opens once the load has ended, so the list is not busy behind it.
            QTimer::singleShot(0, self, [self, list = std::move(list), org, lib] {
                if (!self) return;
                std::vector<Json> shelves;
                for (const auto& location : list) shelves.push_back(location);
                const QString name = workspaceText(workspaceTexts().defaultName) + QStringLiteral(" - ") +
                                     QString::fromStdString(self->today());
                self->_started.reset();
                self->_services.chooseStart(self, shelves, name,
                                            [self, org, lib](const InventoryStartChoice& choice, InPlaceSave::Reply reply) {
                                                if (!self) {
                                                    reply(std::string());
                                                    return;
                                                }
                                                self->startChosen(choice, org, lib, std::move(reply));
                                            });
                if (!self || !self->_started) return;
                const Json session = *self->_started;
                self->_started.reset();
                self->_status = "active";
                self->_listPage = 1;
                self->openCheck(session);
            });
        });
}

void InventoryWorkspace::startChosen(const InventoryStartChoice& choice, const std::string& organization,
                                     const std::string& library, InPlaceSave::Reply reply) {
    const InventoryStartChoice chosen{trim(choice.name), choice.codes, choice.allLocations};
    if (chosen.name.empty() || !_services.repository) {
        reply(std::string());
        return;
    }
    auto repository = _services.repository();
    QPointer<InventoryWorkspace> self(this);
    // Queued: a list load still running must not drop the start the dialog waits on.
    step(
        [repository, chosen, organization, library] {
            return repository->createInventorySession(chosen.allLocations, library, chosen.codes, chosen.name,
                                                      organization);
        },
        [self, reply](Json session) {
            if (session.is_object()) self->_started = session;
            reply(std::nullopt);
        },
        true,
        [reply](std::exception_ptr error) {
            reply(failureText(error).toStdString());
            return true;
        });
}

void InventoryWorkspace::openCheck(const Json& session, InventoryOpenAction action) {
    if (_busy || !_services.openCheck) return;
    QPointer<InventoryWorkspace> self(this);
    _services.openCheck(this, session, _locations, action);
    if (self) loadSessions();
}

// --- Verification view --------------------------------------------------------------------------

void InventoryWorkspace::takeDetail(const Json& answer, std::optional<long long> page) {
    if (page) _detailPage = *page;
    if (answer.contains("session") && answer["session"].is_object()) _session = answer["session"];
    _summary = answer.contains("summary") && answer["summary"].is_object() ? answer["summary"] : _session;
    _items = inventory::objectsIn(answer, "items");
    const inventory::PageReading reading = inventory::readPagination(answer);
    _detailPage = reading.page;
    _detailPages = std::max<long long>(1, reading.pages);
    _detailLoaded = true;
    refresh();
    rebuildMetrics();
    // Inside the last step of a run the tiles are made once, when the step ends and the busy
    // state goes; making them here too would double the wait after a scan.
    if (_busy && _waiting.empty() && _itemsBuiltBusy) {
        _itemsOutdated = true;
    } else {
        rebuildItems();
    }
}

std::optional<InventoryWorkspace::CheckCalls> InventoryWorkspace::checkCalls() const {
    if (!_hasSession || !_services.repository) return std::nullopt;
    auto repository = _services.repository();
    if (!repository) return std::nullopt;
    return CheckCalls{std::move(repository), organization(), library(), inventory::text(_session, "id")};
}

std::string InventoryWorkspace::today() const {
    return DateFormatter::formatDateTime(_services.clock->now(), _services.datePattern ? _services.datePattern() : "d/m/Y",
                                         _services.timezone ? _services.timezone() : "UTC");
}

void InventoryWorkspace::loadDetail(std::optional<long long> page) {
    const auto calls = checkCalls();
    if (!calls) return;
    if (page) _detailPage = *page;
    const std::string shelf = _shelf;
    const std::string filter = _filter;
    const long long current = _detailPage;
    step([calls = *calls, shelf, filter, current] { return calls.detail(shelf, current, filter); },
         [this](Json answer) { takeDetail(answer, std::nullopt); });
}

void InventoryWorkspace::chooseShelf(const std::string& code) {
    if (_busy || !_hasSession) {
        if (_shelfField) refresh();
        return;
    }
    _shelf = code;
    loadDetail(1);
}

void InventoryWorkspace::setResultFilter(const std::string& key) {
    if (_busy || !_hasSession) return;
    _filter = std::string(key);
    refresh();
    loadDetail(1);
}

void InventoryWorkspace::scan(std::optional<std::string> identifier, const std::string& method) {
    if (!_hasSession) return;
    const bool fromField = !identifier.has_value();
    const std::string code = trim(fromField ? (_scanField ? _scanField->text().toStdString() : "") : *identifier);
    if (code.empty()) return;
    // The field is free for the next scan at once: a reader typing its next code must not add it
    // to this one.
    if (fromField) _scanField->clear();
    const auto calls = checkCalls();
    if (!calls) return;
    const std::string shelf = _shelf;
    QPointer<InventoryWorkspace> self(this);
    // Whether this scan reloads the view is decided when it is sent: a scan with others waiting
    // behind it leaves the reload to the last of them.
    prepareStep(
        [self, calls = *calls, shelf, code, method]() -> Work {
            const bool reload = self->_waiting.empty();
            const std::string filter = self->_filter;
            return [calls, shelf, code, method, reload, filter] {
                Json out{{"scan", calls.repository->scanInventory(code, calls.library, method, shelf, calls.session,
                                                                  calls.organization)}};
                if (reload) out["detail"] = calls.detail(shelf, 1, filter);
                return out;
            };
        },
        [self](Json out) {
            if (out.contains("detail")) {
                self->_detailStale = false;
                self->takeDetail(out["detail"], 1);
            } else {
                self->_detailStale = true;
            }
            const Json answer = out["scan"];
            const InventoryTexts& t = workspaceTexts();
            if (answer.is_object() && answer.value("duplicate", Json()) == Json(true)) {
                self->notify(workspaceText(t.duplicateScan), static_cast<int>(AppNotificationType::warning));
            } else {
                const Json item = answer.is_object() && answer.contains("item") ? answer["item"] : Json::object();
                const std::string result = inventory::text(item, "result");
                self->notify(workspaceText(inventory::resultLabel(t, result.empty() ? "found" : result)),
                             static_cast<int>(AppNotificationType::success));
            }
            if (self->_scanField) self->_scanField->setFocus();
        },
        true,
        [self, fromField, code](std::exception_ptr) {
            if (fromField && self->_scanField && self->_scanField->text().isEmpty()) {
                self->_scanField->setText(QString::fromStdString(code));
            }
            return false;
        });
}

void InventoryWorkspace::resolve(const Json& item, const std::string& action) {
    if (!_hasSession) return;
    const InventoryTexts& t = workspaceTexts();
    QPointer<InventoryWorkspace> self(this);
    if (!_services.confirm(this, workspaceText(t.actions), workspaceText(t.resolveQuestion), workspaceText(t.ok))) {
        return;
    }
    const auto calls = self ? checkCalls() : std::nullopt;
    if (!calls) return;
    const std::string itemId = inventory::text(item, "id");
    // The page, shelf and filter are those shown when the resolution is sent.
    prepareStep(
        [self, calls = *calls, itemId, action]() -> Work {
            const std::string shelf = self->_shelf;
            const std::string filter = self->_filter;
            const long long page = self->_detailPage;
            return [calls, itemId, action, shelf, filter, page] {
                calls.repository->resolveInventory(action, itemId, calls.library, calls.session, calls.organization);
                return calls.detail(shelf, page, filter);
            };
        },
        [self](Json detail) { self->takeDetail(detail, std::nullopt); }, true, {});
}

void InventoryWorkspace::complete() {
    if (!_hasSession || _busy) return;
    const InventoryTexts& t = workspaceTexts();
    QPointer<InventoryWorkspace> self(this);
    if (!_services.confirm(this, workspaceText(t.completeCheck), workspaceText(t.completeQuestion),
                           workspaceText(t.completeSession))) {
        return;
    }
    const auto calls = self ? checkCalls() : std::nullopt;
    if (!calls) return;
    const std::string shelf = _shelf;
    const std::string filter = _filter;
    step(
        [calls = *calls, shelf, filter] {
            Json out{{"session", calls.repository->completeInventory(calls.library, calls.session, calls.organization)}};
            out["detail"] = calls.detail(shelf, 1, filter);
            return out;
        },
        [self](Json out) {
            if (out["session"].is_object()) self->_session = out["session"];
            self->takeDetail(out["detail"], 1);
            self->notify(workspaceText(workspaceTexts().sessionCompleted), static_cast<int>(AppNotificationType::success));
        });
}

void InventoryWorkspace::printOnceLoaded(bool checklist) {
    if (!_hasSession) return;
    if (!_busy && _detailLoaded) {
        print(checklist);
        return;
    }
    _printOnceLoaded = checklist;
}

void InventoryWorkspace::print(bool checklist) {
    const auto calls = _busy ? std::nullopt : checkCalls();
    if (!calls) return;
    const std::string shelf = checklist ? _shelf : std::string();
    const Json session = _session;
    const AppLanguage language = LocalizationScope::current().language();
    const std::string date = today();
    auto job = std::make_shared<PrintJob>();
    auto printer = _services.printer;
    step(
        [calls = *calls, shelf, session, language, date, checklist, job] {
            const std::vector<Json> items =
                inventory::collectItems([&](long long page) { return calls.detail(shelf, page, "all", 100); });
            const inventory::PrintedReport report =
                inventory::printedReport(inventoryTexts(language), session, items, checklist, shelf, date);
            *job = inventoryReportPrintJob(report, language == AppLanguage::Arabic);
            return Json();
        },
        [this, job, printer](Json) {
            if (!printer) return;
            try {
                printDocumentWithNote(this, *printer, std::move(*job), std::nullopt,
                                      [this](DocumentPrintEnd end, const std::string&) {
                                          if (end == DocumentPrintEnd::Failed) notifyPrintFailed();
                                      });
            } catch (const std::exception& error) {
                SupportLogger::error("InventoryWorkspace", "print", error.what());
                notifyPrintFailed();
            }
        });
}

}  // namespace shelvora

#include "moc_inventory_workspace.cpp"
