#include "features/collection_manager/presentation/print_labels/print_labels_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

#include "core/printing/document_printer.h"
#include "core/services/diagnostic_id.h"
#include "core/printing/labels/label_alignment_test_pdf.h"
#include "core/services/interfaces/print_label_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/app_notification_message.h"
#include "core/widgets/async_task.h"
#include "core/widgets/document_print_note.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "core/domain/print_labels/printer_profile.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"
#include "features/collection_manager/presentation/print_labels/label_templates_tab.h"
#include "features/collection_manager/presentation/print_labels/page_layout_tab.h"
#include "features/collection_manager/presentation/print_labels/print_labels_generate_tab.h"
#include "features/collection_manager/presentation/print_labels/printer_profiles_tab.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"

namespace shelvora {
namespace {

using print_labels::Json;

std::string labelServiceName(const std::shared_ptr<PrintLabelService>& service) {
    if (!service) return "none";
    const std::string name = typeid(*service).name();
    if (name.find("Cloud") != std::string::npos) return "CloudPrintLabelService";
    if (name.find("Sqlite") != std::string::npos) return "SqlitePrintLabelService";
    return name;
}

std::vector<print_labels::SystemPrinter> listLabelPrinters(DocumentPrinter& printer) {
    std::vector<print_labels::SystemPrinter> listed;
    for (const PrinterTarget& target : printer.printers()) {
        listed.push_back({target.address().toStdString(), target.shownName().toStdString(), target.isDefault,
                          target.available});
    }
    return print_labels::sortedSystemPrinters(std::move(listed));
}

struct LoadedLabelWorkspace {
    print_labels::LabelWorkspace workspace;
    std::vector<Json> presets;
};

}  // namespace

PrintLabelsPage::PrintLabelsPage(PrintLabelsPageServices services, std::optional<std::string> initialListId,
                                 QWidget* parent)
    : QWidget(parent),
      _services(std::move(services)),
      _state(print_labels::initialPrintLabelsState(initialListId, _services.now())) {
    setObjectName(QStringLiteral("PrintLabelsPage"));
    buildShell();
    render();
    QPointer<PrintLabelsPage> self(this);
    // The workspace loads once the page has been shown; the printers are listed at once.
    QMetaObject::invokeMethod(this, [self] {
        if (self) self->load();
    }, Qt::QueuedConnection);
    loadSystemPrinters();
}

PrintLabelsPage::~PrintLabelsPage() {
    // A print still painting is dropped rather than left to finish for a page that is gone.
    _printStop.request_stop();
}

std::shared_ptr<PrintLabelService> PrintLabelsPage::labels() const {
    return _services.labels ? _services.labels() : nullptr;
}

std::string PrintLabelsPage::tenant() const {
    const std::string id = _services.tenantId ? trim(_services.tenantId()) : std::string();
    return id.empty() ? std::string(print_labels::kLocalOrganization) : id;
}

std::string PrintLabelsPage::user() const { return _services.userKey ? _services.userKey() : std::string(); }

std::string PrintLabelsPage::mode() const { return _services.modeName ? _services.modeName() : std::string("local"); }

bool PrintLabelsPage::allowed(std::string_view permission) const {
    return !_services.hasPermission || _services.hasPermission(permission);
}

bool PrintLabelsPage::canGenerate() const { return allowed("print_labels.generate"); }

QPushButton* PrintLabelsPage::tabButton(int index) const {
    return index >= 0 && index < static_cast<int>(_tabs.size()) ? _tabs[index] : nullptr;
}

void PrintLabelsPage::buildShell() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (_services.makeHeader) {
        if (QWidget* header = _services.makeHeader(this)) outer->addWidget(header);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("print-labels-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    const auto& t = printLabelsTexts();
    auto* header = new QFrame(body);
    header->setObjectName(QStringLiteral("printLabelHeaderCard"));
    print_labels_style::decorateCard(header);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    headerRow->setSpacing(12);
    headerRow->addWidget(print_labels_style::iconTile(QStringLiteral("▦"), QColor::fromRgb(print_labels_style::kAccent), header));
    headerRow->addWidget(print_labels_style::titleLabel(printLabelsText(t.headerTitle), 20, header));
    headerRow->addStretch(1);
    auto* actions = new QWidget(header);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    actionRow->addStretch(1);
    _refresh = new QPushButton(QStringLiteral("⟳  ") + printLabelsText(t.refresh), actions);
    _refresh->setObjectName(QStringLiteral("print-labels-refresh"));
    print_labels_style::styleOutlinedButton(_refresh);
    connect(_refresh, &QPushButton::clicked, this, [this] { load(true); });
    actionRow->addWidget(_refresh);
    const std::string_view names[] = {t.tabGenerate, t.tabTemplates, t.tabLayout, t.tabPrinters};
    const char* glyphs[] = {"✦", "▤", "▦", "⎙"};
    for (int index = 0; index < 4; ++index) {
        auto* tab = new QPushButton(QString::fromUtf8(glyphs[index]) + QStringLiteral("  ") + printLabelsText(names[index]), actions);
        tab->setObjectName(QStringLiteral("print-labels-tab-%1").arg(index));
        connect(tab, &QPushButton::clicked, this, [this, index] { setActiveTab(index); });
        actionRow->addWidget(tab);
        _tabs.push_back(tab);
    }
    auto* actionScroll = new QScrollArea(header);
    actionScroll->setFrameShape(QFrame::NoFrame);
    actionScroll->setWidget(actions);
    actionScroll->setWidgetResizable(true);
    actionScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    actionScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    actionScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    actionScroll->setMaximumWidth(actions->sizeHint().width() + 4);
    actionScroll->setMinimumHeight(actions->sizeHint().height() + 2);
    headerRow->addWidget(actionScroll, 5);
    column->addWidget(header);

    _noticeHost = new QVBoxLayout;
    _noticeHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_noticeHost);
    column->addSpacing(16);
    _tabHost = new QVBoxLayout;
    _tabHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_tabHost, 1);
    column->addStretch(0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
}

void PrintLabelsPage::render() {
    for (int index = 0; index < static_cast<int>(_tabs.size()); ++index) {
        const int shown = _activeTab >= 0 && _activeTab <= 2 ? _activeTab : 3;
        print_labels_style::styleTabButton(_tabs[index], index == shown);
    }
    _refresh->setEnabled(!_loading);
    _refresh->setText((_loading ? QStringLiteral("…  ") : QStringLiteral("⟳  ")) + printLabelsText(printLabelsTexts().refresh));
    renderNotice();

    if (_activeTab == 0) {
        if (!_generateTab) {
            if (_tabView) _tabView->deleteLater();
            _tabView = nullptr;
            PrintLabelsGenerateTab::Actions actions;
            actions.lists.openList = [this](const std::string& id) { openList(id); };
            actions.lists.tickList = [this](const std::string& id, bool ticked) { tickList(id, ticked); };
            actions.lists.tickLists = [this](const std::vector<std::string>& ids, bool ticked) { tickLists(ids, ticked); };
            actions.selectTemplate = [this](const std::string& id) { selectTemplate(id); };
            actions.setPreviewMode = [this](const std::string& mode) { setPreviewMode(mode); };
            actions.refreshSamples = [this] { refreshPreviewSamples(false); };
            actions.openGuide = [this] { openGuide(); };
            actions.createList = [this] { openCreateLabelListSource(); };
            actions.generate = [this] { openGenerateLabelsDialog(); };
            actions.lists.renameList = [this](const Json& row) { renameLabelList(row); };
            actions.lists.deleteList = [this](const Json& row) { deleteLabelList(row); };
            actions.lists.deleteSelected = [this] { deleteSelectedLabelLists(); };
            _generateTab = new PrintLabelsGenerateTab(std::move(actions), this);
            _tabHost->addWidget(_generateTab);
        }
        PrintLabelsGenerateTab::View view;
        view.state = &_state;
        view.busy = _busy;
        view.refreshingSamples = _refreshingSamples;
        view.canGenerate = canGenerate();
        if (_services.timezone) view.dates.timezone = _services.timezone();
        if (_services.datePattern) view.dates.datePattern = _services.datePattern();
        _generateTab->show(view);
        return;
    }
    if (_generateTab) {
        _generateTab->deleteLater();
        _generateTab = nullptr;
    }
    if (_tabView) _tabView->deleteLater();
    _tabView = buildManagerTab();
    _tabHost->addWidget(_tabView);
}

QWidget* PrintLabelsPage::buildManagerTab() {
    if (_activeTab == 1) {
        LabelTemplatesTab::View view;
        view.templates = _state.templates;
        view.filter = _state.templateStatusFilter;
        view.selectedId = _state.selectedTemplateId;
        view.busy = _busy;
        view.canCreate = allowed("print_labels.create");
        view.canUpdate = allowed("print_labels.update");
        LabelTemplatesTab::Actions actions;
        actions.setFilter = [this](const std::string& filter) { setTemplateStatusFilter(filter); };
        actions.choose = [this](const Json& row) { selectTemplate(print_labels::labelTextAt(row, "id")); };
        actions.copyAndModify = [this](const Json& row) { openTemplateEditor(row, true); };
        actions.edit = [this](const Json& row) { openTemplateEditor(row, false); };
        actions.duplicate = [this](const Json& row) { duplicateTemplate(row); };
        actions.setDefault = [this](const Json& row) { setDefaultTemplate(row); };
        actions.archive = [this](const Json& row) { archiveTemplate(row); };
        actions.restore = [this](const Json& row) { restoreTemplate(row); };
        actions.exportFile = [this](const Json& row) { exportTemplate(row); };
        actions.importFile = [this] { importTemplate(); };
        return new LabelTemplatesTab(std::move(view), std::move(actions), this);
    }
    if (_activeTab == 2) {
        PageLayoutTab::View view;
        view.currentLayout = print_labels::currentPageLayout(_state);
        view.presets = _state.layoutPresets;
        view.savedTemplates = _state.settings.value("page_layout_templates", Json::array());
        view.defaultTemplateId = print_labels::labelTextAt(_state.settings, "default_page_layout_template_id");
        view.busy = _busy;
        view.canManage = allowed("print_labels.settings");
        PageLayoutTab::Actions actions;
        actions.create = [this] { openLayoutTemplateEditor(nullptr, false); };
        actions.importFile = [this] { importLayoutTemplate(); };
        actions.use = [this](const Json& row) { applyLayoutTemplate(row); };
        actions.copyAndModify = [this](const Json& row) { openLayoutTemplateEditor(&row, true); };
        actions.edit = [this](const Json& row) { openLayoutTemplateEditor(&row, false); };
        actions.setDefault = [this](const Json& row) { setDefaultLayoutTemplate(row); };
        actions.exportFile = [this](const Json& row) { exportLayoutTemplate(row); };
        actions.remove = [this](const Json& row) { deleteLayoutTemplate(row); };
        return new PageLayoutTab(std::move(view), std::move(actions), this);
    }
    PrinterProfilesTab::View view;
    view.profiles = _state.printerProfiles;
    view.busy = _busy;
    view.printer = _selectedPrinter;
    view.loadingPrinters = _loadingPrinters;
    PrinterProfilesTab::Actions actions;
    actions.pickPrinter = [this] { pickSystemPrinter(); };
    actions.newProfile = [this] { openPrinterProfileEditor(nullptr, false); };
    actions.importFile = [this] { importPrinterProfile(); };
    actions.edit = [this](const Json& row) { openPrinterProfileEditor(&row, false); };
    actions.copyAndModify = [this](const Json& row) { openPrinterProfileEditor(&row, true); };
    actions.alignmentTest = [this](const Json& row) { printAlignmentTest(&row); };
    actions.exportFile = [this](const Json& row) { exportPrinterProfile(row); };
    actions.setDefault = [this](const Json& row) { setDefaultPrinterProfile(row); };
    actions.remove = [this](const Json& row) { deletePrinterProfile(row); };
    return new PrinterProfilesTab(std::move(view), std::move(actions), this);
}

LabelTemplatesTab* PrintLabelsPage::templatesTab() const { return qobject_cast<LabelTemplatesTab*>(_tabView); }

PageLayoutTab* PrintLabelsPage::layoutTab() const { return qobject_cast<PageLayoutTab*>(_tabView); }

PrinterProfilesTab* PrintLabelsPage::printersTab() const { return qobject_cast<PrinterProfilesTab*>(_tabView); }

void PrintLabelsPage::renderNotice() {
    if (!_notice) {
        if (_inlineNotice) {
            _inlineNotice->deleteLater();
            _inlineNotice = nullptr;
        }
        return;
    }
    AppNotificationMessageOptions options;
    options.message = *_notice;
    options.type = _noticeType;
    options.closeTooltip = printLabelsText(printLabelsTexts().closeNotice);
    options.closeButtonName = QStringLiteral("print-labels-notice-close");
    const QString shown = *_notice;
    QPointer<PrintLabelsPage> self(this);
    options.onClose = [self, shown] {
        // A newer notice keeps its own time.
        if (self && self->_notice == shown) self->clearNotice();
    };
    if (!_inlineNotice) {
        _noticeHost->addSpacing(12);
        _inlineNotice = new AppNotificationMessage(std::move(options), this);
        _inlineNotice->setObjectName(QStringLiteral("print-labels-notice"));
        _noticeHost->addWidget(_inlineNotice);
    } else {
        _inlineNotice->setOptions(std::move(options));
    }
}

void PrintLabelsPage::showNotice(const QString& text, AppNotificationType type) {
    _notice = text;
    _noticeType = type;
    renderNotice();
}

void PrintLabelsPage::clearNotice() {
    _notice.reset();
    renderNotice();
    // The spacing of the notice goes with it.
    while (_noticeHost->count() > 0) delete _noticeHost->takeAt(0);
}

void PrintLabelsPage::setActiveTab(int index) {
    _activeTab = index;
    render();
}

void PrintLabelsPage::setBusy(bool busy) {
    _busy = busy;
    render();
}

void PrintLabelsPage::load(bool notify) {
    _loading = true;
    render();
    const std::string tenantId = tenant();
    const std::string userKey = user();
    const std::string modeName = mode();
    auto service = labels();
    SupportLogger::action(kLogSource, "load workspace",
                          "mode=" + modeName + " tenant=" + tenantId + " user=" + diagnosticId(userKey) +
                              " service=" + labelServiceName(service));
    auto presets = _services.loadLayoutPresets;
    runInBackground(
        this,
        [service, tenantId, userKey, modeName, presets, clock = _services.clock] {
            if (!service) throw std::runtime_error("The label service is not available.");
            LoadedLabelWorkspace loaded;
            loaded.workspace = print_labels::parseLabelWorkspace(service->getWorkspace(tenantId),
                                                                 (clock ? *clock : systemClockInstance()).now());
            try {
                std::vector<Json> scoped;
                for (const Json& row : service->getPrinterCalibrationProfiles(tenantId, userKey)) {
                    if (row.is_object()) scoped.push_back(row);
                }
                loaded.workspace.printerProfiles = std::move(scoped);
                SupportLogger::log(std::string(kLogSource) + ": getPrinterCalibrationProfiles SUCCESS | count=" +
                                   std::to_string(loaded.workspace.printerProfiles.size()));
            } catch (const std::exception& error) {
                SupportLogger::error(kLogSource, "load scoped printer profiles", error.what(),
                                     "mode=" + modeName + " tenant=" + tenantId + " user=" + diagnosticId(userKey));
            }
            if (presets) loaded.presets = presets();
            return loaded;
        },
        [this, notify](LoadedLabelWorkspace loaded) {
            print_labels::applyLabelWorkspace(_state, std::move(loaded.workspace), std::move(loaded.presets));
            render();
            // Samples first, then the active list's items.
            QPointer<PrintLabelsPage> self(this);
            auto service = labels();
            const std::string tenantId = tenant();
            runInBackground(
                this, [service, tenantId] { return service->refreshPreviewSampleData(tenantId); },
                [this, notify](Json answer) {
                    _state.previewSamples = print_labels::mergedPreviewSamples(answer);
                    loadListDetail();
                    if (notify) showNotice(printLabelsText(printLabelsTexts().workspaceRefreshed), AppNotificationType::success);
                    _loading = false;
                    ++_loads;
                    render();
                },
                [this, notify](std::exception_ptr failure) {
                    SupportLogger::error(kLogSource, "refresh preview samples", failureDetail(failure));
                    loadListDetail();
                    if (notify) showNotice(printLabelsText(printLabelsTexts().workspaceRefreshed), AppNotificationType::success);
                    _loading = false;
                    ++_loads;
                    render();
                });
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "load workspace", failureDetail(failure));
            showNotice(printLabelsText(printLabelsTexts().loadFailed), AppNotificationType::error);
            _loading = false;
            ++_loads;
            render();
        });
}

void PrintLabelsPage::loadListDetail() {
    if (!_state.activeListId || _state.activeListId->empty()) {
        _state.listItems = {print_labels::previewSampleForMode(_state.previewSamples, _state.previewMode)};
        render();
        return;
    }
    const std::string listId = *_state.activeListId;
    auto service = labels();
    runInBackground(
        this,
        [service, listId] {
            const Json detail = service->getLabelListDetail(listId);
            return print_labels::labelObjectEntries(detail.is_object() ? detail.value("items", Json::array()) : Json());
        },
        [this, listId](std::vector<Json> items) {
            // A later selection has its own load.
            if (_state.activeListId != listId) return;
            _state.listItems = std::move(items);
            render();
        },
        [this, listId](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "load list detail", failureDetail(failure), "list=" + listId);
            showNotice(printLabelsText(printLabelsTexts().listLoadFailed), AppNotificationType::error);
        });
}

void PrintLabelsPage::refreshPreviewSamples(bool quiet) {
    if (_refreshingSamples) return;
    _refreshingSamples = true;
    render();
    auto service = labels();
    const std::string tenantId = tenant();
    runInBackground(
        this,
        [service, tenantId] {
            if (!service) throw std::runtime_error("The label service is not available.");
            return service->refreshPreviewSampleData(tenantId);
        },
        [this, quiet](Json answer) {
            _state.previewSamples = print_labels::mergedPreviewSamples(answer);
            if (!_state.activeListId || _state.activeListId->empty()) {
                _state.listItems = {print_labels::previewSampleForMode(_state.previewSamples, _state.previewMode)};
            }
            if (!quiet) showNotice(printLabelsText(printLabelsTexts().samplesRefreshed), AppNotificationType::success);
            _refreshingSamples = false;
            render();
        },
        [this, quiet](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "refresh preview samples", failureDetail(failure));
            if (!quiet) showNotice(printLabelsText(printLabelsTexts().samplesRefreshFailed), AppNotificationType::warning);
            _refreshingSamples = false;
            render();
        });
}

void PrintLabelsPage::setPreviewMode(const std::string& mode) {
    _state.previewMode = mode;
    if (!_state.activeListId || _state.activeListId->empty()) {
        _state.listItems = {print_labels::previewSampleForMode(_state.previewSamples, mode)};
    }
    render();
}

void PrintLabelsPage::loadSystemPrinters() {
    if (_loadingPrinters || !_services.printer) return;
    _loadingPrinters = true;
    auto printer = _services.printer;
    runInBackground(
        this, [printer] { return listLabelPrinters(*printer); },
        [this](std::vector<SystemPrinter> listed) {
            _systemPrinters = listed;
            _selectedPrinter = print_labels::reconcileSelectedPrinter(_selectedPrinter, listed);
            _loadingPrinters = false;
            render();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "load system printers", failureDetail(failure));
            _loadingPrinters = false;
            render();
        });
}

void PrintLabelsPage::pickSystemPrinter(std::function<void()> done) {
    if (_loadingPrinters || !_services.printer) {
        if (done) done();
        return;
    }
    _loadingPrinters = true;
    render();
    auto printer = _services.printer;
    const bool relist = _systemPrinters.empty();
    auto finish = [this, done] {
        _loadingPrinters = false;
        render();
        if (done) done();
    };
    auto choose = [this, finish](std::vector<SystemPrinter> listed) {
        _systemPrinters = std::move(listed);
        try {
            std::optional<SystemPrinter> chosen;
            if (_services.dialogs.pickPrinter) {
                chosen = _services.dialogs.pickPrinter(this, _systemPrinters, _selectedPrinter);
            } else {
                chosen = pickSystemPrinterDialog(this, _systemPrinters, _selectedPrinter);
            }
            if (chosen) _selectedPrinter = chosen;
        } catch (const std::exception& error) {
            SupportLogger::error(kLogSource, "pick system printer", error.what());
            showNotice(printLabelsText(printLabelsTexts().printerPickFailed), AppNotificationType::error);
        }
        finish();
    };
    if (!relist) {
        choose(_systemPrinters);
        return;
    }
    runInBackground(
        this, [printer] { return listLabelPrinters(*printer); }, choose,
        [this, finish](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "pick system printer", failureDetail(failure));
            showNotice(printLabelsText(printLabelsTexts().printerPickFailed), AppNotificationType::error);
            finish();
        });
}

void PrintLabelsPage::printAlignmentTest(const Json* profile) {
    const std::string profileId = profile ? trim(print_labels::labelTextAt(*profile, "id")) : std::string();
    try {
        if (!_services.printer) throw std::runtime_error("Printing is not available.");
        const auto format = print_labels::printerProfilePageFormat(profile);
        const auto sheet = labels::buildLabelAlignmentTestPdf(format, profile);
        PrintJob job;
        job.name = QStringLiteral("Label Alignment Test");
        job.format = {format.widthPt / print_labels::kPointsPerMm, format.heightPt / print_labels::kPointsPerMm};
        job.pdf = sheet.bytes;
        const std::optional<Json> kept = profile ? std::optional<Json>(*profile) : std::nullopt;
        job.paint = [format, kept](QPagedPaintDevice& device, const pdf::PageFormat&) {
            labels::paintLabelAlignmentTest(device, format, kept ? &*kept : nullptr);
        };
        QPointer<PrintLabelsPage> self(this);
        printDocumentWithNote(this, *_services.printer, std::move(job), chosenPrinterTarget(),
                              [self, profileId](DocumentPrintEnd end, const std::string& failure) {
                                  if (!self) return;
                                  if (end == DocumentPrintEnd::Printed) {
                                      self->showNotice(QStringLiteral("Alignment test is ready."),
                                                       AppNotificationType::success);
                                  } else if (end == DocumentPrintEnd::Failed) {
                                      SupportLogger::error(kLogSource, "print alignment test", failure,
                                                           "profile=" + (profileId.empty() ? std::string("default")
                                                                                           : profileId));
                                      self->showNotice(QStringLiteral("Unable to print alignment test."),
                                                       AppNotificationType::error);
                                  }
                              });
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, "print alignment test", error.what(),
                             "profile=" + (profileId.empty() ? std::string("default") : profileId));
        showNotice(QStringLiteral("Unable to print alignment test."), AppNotificationType::error);
    }
}

std::optional<PrinterTarget> PrintLabelsPage::chosenPrinterTarget() const {
    if (!_selectedPrinter) return std::nullopt;
    PrinterTarget target;
    target.id = QString::fromStdString(_selectedPrinter->id);
    target.name = QString::fromStdString(_selectedPrinter->name);
    return target;
}

void PrintLabelsPage::openList(const std::string& id) {
    print_labels::openLabelList(_state, id);
    render();
    loadListDetail();
}

void PrintLabelsPage::tickList(const std::string& id, bool ticked) {
    print_labels::tickLabelList(_state, id, ticked);
    render();
    loadListDetail();
}

void PrintLabelsPage::tickLists(const std::vector<std::string>& ids, bool ticked) {
    print_labels::tickLabelLists(_state, ids, ticked);
    render();
    loadListDetail();
}

void PrintLabelsPage::selectTemplate(const std::string& id) {
    _state.selectedTemplateId = id;
    render();
}

void PrintLabelsPage::openGuide() {
    bool opened = false;
    try {
        opened = !_services.guideUrl.isEmpty() && _services.openUrl && _services.openUrl(_services.guideUrl);
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, "open guide", error.what());
    }
    if (!opened) showNotice(printLabelsText(printLabelsTexts().guideFailed), AppNotificationType::error);
}

}  // namespace shelvora

#include "moc_print_labels_page.cpp"
