#include "features/library_cards/presentation/library_cards_page.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/localization/library_card_page_texts.h"
#include "core/printing/library_card/card_image_cache.h"
#include "core/services/interfaces/library_card_service.h"
#include "core/services/interfaces/member_type_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/domain/preview_sample_refresh.h"
#include "features/library_cards/presentation/card_generate_dialog.h"
#include "features/library_cards/presentation/card_print_setup_panel.h"
#include "features/library_cards/presentation/library_cards_templates_tab.h"
#include "features/library_cards/presentation/library_cards_generate_tab.h"
#include "features/library_cards/presentation/preview/card_sample_printing.h"

namespace shelvora {

using library_cards::CardTemplate;
using library_cards::Json;

namespace {

QString pageText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string serviceClassName(const std::shared_ptr<LibraryCardService>& service) {
    if (!service) return "none";
    const std::string name = typeid(*service).name();
    if (name.find("Cloud") != std::string::npos) return "CloudLibraryCardService";
    if (name.find("Sqlite") != std::string::npos) return "SqliteLibraryCardService";
    return name;
}

}  // namespace

// What one page load brings back from its worker.
struct LibraryCardsPage::Loaded {
    std::vector<Json> cardLists;
    std::vector<CardTemplate> templates;
    std::vector<MemberType> memberTypes;
    library_cards::CardPrintPresets presets;
    Json settings = Json::object();
    Json previewSample;
    std::vector<Json> printerProfiles;
};

LibraryCardsPage::LibraryCardsPage(LibraryCardsPageServices services, QWidget* parent)
    : QWidget(parent),
      _services(std::move(services)),
      _pictures(std::make_shared<card_printing::CardImageCache>(_services.pictures)),
      _templates(library_cards::starterCardTemplates()),
      _mediaPresets(library_cards::builtInCardMediaPresets()),
      _calibrationPresets(library_cards::builtInCardCalibrationPresets()) {
    setObjectName(QStringLiteral("LibraryCardsPage"));
    _printSettings = library_cards::samplePrintSettingsFromSettings(Json::object(), _mediaPresets);
    CardSamplePrinter::Services sample;
    sample.printer = _services.printer;
    sample.encoder = _services.encoder;
    sample.pictures = _services.pictures;
    sample.fetchLogo = _services.fetchLogo;
    _samplePrinter = new CardSamplePrinter(std::move(sample), this);
    connect(_samplePrinter, &CardSamplePrinter::printingChanged, this, [this] { render(); });
    buildShell();
    render();
    QPointer<LibraryCardsPage> self(this);
    // The data loads once the page has been shown; the printers are listed at once.
    QMetaObject::invokeMethod(this, [self] {
        if (self) self->load();
    }, Qt::QueuedConnection);
    loadSystemPrinters();
}

LibraryCardsPage::~LibraryCardsPage() {
    _runStop.request_stop();
    _printCancel.request_stop();
}

std::shared_ptr<LibraryCardService> LibraryCardsPage::cardService() const {
    return _services.cards ? _services.cards() : nullptr;
}

std::string LibraryCardsPage::tenant() const {
    const std::string id = _services.tenantId ? trim(_services.tenantId()) : std::string();
    return id.empty() ? std::string(library_cards::kLocalOrganization) : id;
}

std::string LibraryCardsPage::user() const { return _services.userKey ? trim(_services.userKey()) : std::string(); }
bool LibraryCardsPage::canManageAll() const { return _services.canManageAll && _services.canManageAll(); }
std::string LibraryCardsPage::mode() const { return _services.modeName ? _services.modeName() : std::string("local"); }
library_cards::CardOrganization LibraryCardsPage::organization() const {
    return _services.organization ? _services.organization() : library_cards::CardOrganization{};
}
std::string LibraryCardsPage::timezone() const { return _services.timezone ? _services.timezone() : std::string("UTC"); }

AppLanguage LibraryCardsPage::language() const { return appLanguageFromCode(LocalizationScope::currentLanguage()); }

bool LibraryCardsPage::allowed(std::string_view permission) const {
    return !_services.hasPermission || _services.hasPermission(permission);
}

bool LibraryCardsPage::isPrintingPreviewSample() const { return _samplePrinter && _samplePrinter->printing(); }

std::vector<Json> LibraryCardsPage::filteredLists() const {
    return library_cards::filteredCardLists(_cardLists, _searchText.toStdString(), _sort);
}

std::vector<Json> LibraryCardsPage::selectedLists() const {
    return library_cards::selectedCardLists(_cardLists, _selectedListIds);
}

const CardTemplate* LibraryCardsPage::selectedTemplate() const {
    return library_cards::selectedTemplate(_templates, _selectedTemplateId);
}

CardGenerateDialog* LibraryCardsPage::generateDialog() const { return _generateDialog; }

QPushButton* LibraryCardsPage::tabButton(int index) const {
    return index >= 0 && index < static_cast<int>(_tabs.size()) ? _tabs[index] : nullptr;
}

void LibraryCardsPage::buildShell() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (_services.makeHeader) {
        if (QWidget* header = _services.makeHeader(this)) outer->addWidget(header);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("library-cards-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    const auto& t = libraryCardPageTexts(language());
    auto* header = new QFrame(body);
    header->setObjectName(QStringLiteral("libraryCardsHeader"));
    print_labels_style::decorateCard(header);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    headerRow->setSpacing(12);
    headerRow->addWidget(print_labels_style::iconTile(QStringLiteral("🪪"), QColor::fromRgb(print_labels_style::kAccent), header));
    auto* title = print_labels_style::titleLabel(pageText(t.pageTitle), 20, header);
    title->setObjectName(QStringLiteral("library-cards-title"));
    headerRow->addWidget(title, 2);
    auto* actions = new QWidget(header);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    actionRow->addStretch(1);
    _refresh = new QPushButton(QStringLiteral("⟳  ") + pageText(t.refresh), actions);
    _refresh->setObjectName(QStringLiteral("library-cards-refresh"));
    print_labels_style::styleOutlinedButton(_refresh);
    connect(_refresh, &QPushButton::clicked, this, [this] { load(); });
    actionRow->addWidget(_refresh);
    const std::string_view names[] = {t.tabGenerate, t.tabTemplates, t.tabPageLayout, t.tabPrinterSettings};
    const char* glyphs[] = {"✦", "▤", "▦", "⎙"};
    for (int index = 0; index < 4; ++index) {
        auto* tab = new QPushButton(QString::fromUtf8(glyphs[index]) + QStringLiteral("  ") + pageText(names[index]), actions);
        tab->setObjectName(QStringLiteral("library-cards-tab-%1").arg(index));
        connect(tab, &QPushButton::clicked, this, [this, index] { setActiveTab(index); });
        actionRow->addWidget(tab);
        _tabs.push_back(tab);
    }
    headerRow->addWidget(actions, 5);
    column->addWidget(header);

    _panels = new QStackedWidget(body);
    _panels->setObjectName(QStringLiteral("library-cards-panels"));
    _generateTab = new LibraryCardsGenerateTab(this, _panels);
    _panels->addWidget(_generateTab);
    _templatesTab = new LibraryCardsTemplatesTab(this, _panels);
    _panels->addWidget(_templatesTab);
    _pageLayoutPanel = new CardPrintSetupPanel(this, library_cards::CardPrintSettingsTab::Media, _panels);
    _panels->addWidget(_pageLayoutPanel);
    _printerPanel = new CardPrintSetupPanel(this, library_cards::CardPrintSettingsTab::Calibration, _panels);
    _panels->addWidget(_printerPanel);
    column->addWidget(_panels, 1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
}

void LibraryCardsPage::render() {
    for (int index = 0; index < static_cast<int>(_tabs.size()); ++index) {
        print_labels_style::styleTabButton(_tabs[index], index == _activeTab);
    }
    _panels->setCurrentIndex(std::clamp(_activeTab, 0, 3));
    // Only the shown tab is drawn; a tab is drawn afresh when it is shown.
    switch (_panels->currentIndex()) {
        case 0: _generateTab->render(); break;
        case 1: _templatesTab->render(); break;
        case 2: _pageLayoutPanel->render(); break;
        default: _printerPanel->render(); break;
    }
    emit stateChanged();
}

void LibraryCardsPage::setActiveTab(int index) {
    _activeTab = index;
    render();
}

void LibraryCardsPage::setBusy(bool busy) {
    _busy = busy;
    render();
}

void LibraryCardsPage::notify(std::string_view text, bool success) {
    showAppNotification(this, pageText(text), success ? AppNotificationType::success : AppNotificationType::error);
}

void LibraryCardsPage::runBusy(std::function<std::function<void()>()> work, std::function<void(std::exception_ptr)> failed) {
    setBusy(true);
    runInBackground(
        this, std::move(work),
        [this](std::function<void()> apply) {
            if (apply) apply();
            setBusy(false);
        },
        [this, failed = std::move(failed)](std::exception_ptr failure) {
            if (failed) failed(failure);
            setBusy(false);
        });
}

CardPrintSetupPanel* LibraryCardsPage::printSetupPanel(library_cards::CardPrintSettingsTab tab) const {
    return tab == library_cards::CardPrintSettingsTab::Media ? _pageLayoutPanel : _printerPanel;
}

void LibraryCardsPage::load() {
    const std::string tenantId = tenant();
    const std::string userKey = user();
    const std::string modeName = mode();
    const bool manageAll = canManageAll();
    auto service = cardService();
    auto memberTypes = _services.memberTypes ? _services.memberTypes() : nullptr;
    auto catalog = _services.presetCatalog;
    const std::string serviceName = serviceClassName(service);
    _loading = true;
    render();
    const std::string detail = "mode=" + modeName + " tenant=" + tenantId + " user=" +
                               library_cards::maskedUserKey(userKey) + " canManageAll=" + (manageAll ? "true" : "false") +
                               " service=" + serviceName;
    SupportLogger::action(kLogSource, "load card generation data", detail);
    const std::size_t selectedCount = _selectedListIds.size();
    const auto finished = [this] {
        _loading = false;
        ++_loads;
        render();
    };
    runInBackground(
        this,
        [=] {
            if (!service) throw std::runtime_error("The library card service is not available.");
            const std::string modeTenant = "mode=" + modeName + " tenant=" + tenantId;
            Loaded loaded;
            loaded.cardLists = service->getCardLists(tenantId, manageAll, userKey);
            SupportLogger::log(std::string(kLogSource) + ": getCardLists SUCCESS | count=" +
                               std::to_string(loaded.cardLists.size()));
            try {
                const auto rows = service->getTemplates(tenantId);
                loaded.templates = library_cards::templatesFromRecords(rows, [&](std::size_t index, const std::string& why) {
                    SupportLogger::error(kLogSource, "read stored card template", why,
                                         modeTenant + " row=" + std::to_string(index));
                });
                std::size_t active = 0;
                for (const auto& row : rows) {
                    if (!(row.is_object() && row.value("status", Json()) == "archived")) ++active;
                }
                SupportLogger::log(std::string(kLogSource) + ": getTemplates SUCCESS | count=" + std::to_string(active));
            } catch (const std::exception& error) {
                SupportLogger::error(kLogSource, "load card templates during generation load", error.what(),
                                     modeTenant + " service=" + serviceName);
                loaded.templates = library_cards::starterCardTemplates();
            }
            try {
                if (!memberTypes) throw std::runtime_error("The member type service is not available.");
                for (auto& type : memberTypes->getMemberTypes(tenantId).memberTypes) {
                    if (type.isActive()) loaded.memberTypes.push_back(std::move(type));
                }
                SupportLogger::log(std::string(kLogSource) + ": getMemberTypes SUCCESS | count=" +
                                   std::to_string(loaded.memberTypes.size()));
            } catch (const std::exception& error) {
                SupportLogger::error(kLogSource, "load member types for card designer fields", error.what(), modeTenant);
            }
            loaded.presets = library_cards::loadCardPrintPresets(catalog ? catalog() : std::nullopt, modeName, tenantId);
            try {
                Json settings = service->getSettings(tenantId);
                if (settings.is_object()) loaded.settings = std::move(settings);
                const auto sample = loaded.settings.find("preview_sample_data");
                if (sample != loaded.settings.end() && sample->is_object()) loaded.previewSample = *sample;
                SupportLogger::log(std::string(kLogSource) + ": getSettings SUCCESS | hasPreviewSample=" +
                                   (loaded.previewSample.is_object() ? "true" : "false"));
            } catch (const std::exception& error) {
                SupportLogger::error(kLogSource, "load library card settings", error.what(),
                                     modeTenant + " service=" + serviceName);
            }
            try {
                loaded.printerProfiles = service->getPrinterCalibrationProfiles(tenantId, userKey);
                SupportLogger::log(std::string(kLogSource) + ": getPrinterCalibrationProfiles SUCCESS | count=" +
                                   std::to_string(loaded.printerProfiles.size()));
            } catch (const std::exception& error) {
                SupportLogger::error(kLogSource, "load printer calibration profiles", error.what(),
                                     modeTenant + " user=" + library_cards::maskedUserKey(userKey) +
                                         " service=" + serviceName);
            }
            std::optional<std::string> defaultId;
            if (loaded.settings.contains("default_template_id")) {
                defaultId = library_cards::recordText(loaded.settings, "default_template_id");
            }
            loaded.templates = library_cards::applySelectedDefaultTemplate(std::move(loaded.templates), defaultId);
            return loaded;
        },
        [this, finished](Loaded loaded) {
            _cardLists = std::move(loaded.cardLists);
            _templates = std::move(loaded.templates);
            _selectedTemplateId = library_cards::selectionAfterLoad(_templates, _selectedTemplateId);
            _memberTypes = std::move(loaded.memberTypes);
            _previewSampleData = std::move(loaded.previewSample);
            _cardSettings = std::move(loaded.settings);
            _mediaPresets = std::move(loaded.presets.mediaPresets);
            _calibrationPresets = std::move(loaded.presets.calibrationPresets);
            _printSettings = library_cards::samplePrintSettingsFromSettings(_cardSettings, _mediaPresets);
            _printerProfiles = std::move(loaded.printerProfiles);
            _selectedListIds = library_cards::prunedSelection(_selectedListIds, _cardLists);
            finished();
            loadPreviewMembers();
        },
        [this, finished, detail, selectedCount](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "load card generation data", failureDetail(failure),
                                 detail + " selectedLists=" + std::to_string(selectedCount));
            showAppNotification(this, pageText(libraryCardPageTexts(language()).loadFailed), AppNotificationType::error);
            finished();
        },
        BackgroundOptions{.sequence = &_loadRequests});
}

void LibraryCardsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Back from a page opened over this one (the members page, where lists are made): read the
    // lists again, or a list made there stays missing here. A window restored needs no read.
    if (!event->spontaneous() && _loads > 0 && !_loading) load();
}

void LibraryCardsPage::setSearchText(const QString& text) {
    _searchText = text;
    render();
}

void LibraryCardsPage::sortBy(const std::string& column) {
    _sort = library_cards::sortToggled(_sort, column);
    render();
}

void LibraryCardsPage::showCreatedList(const std::string& id, const QString& notice) {
    _selectedListIds = {id};
    // The field clears the filter with it, so the two never disagree.
    _searchText.clear();
    if (_generateTab) _generateTab->searchField()->clear();
    _activeTab = 0;
    load();
    if (!notice.isEmpty()) showAppNotification(this, notice, AppNotificationType::success);
}

void LibraryCardsPage::toggleList(const std::string& id) {
    _selectedListIds = library_cards::toggledSelection(std::move(_selectedListIds), id);
    render();
    loadPreviewMembers();
}

void LibraryCardsPage::loadPreviewMembers() {
    const std::vector<std::string> ids = _selectedListIds;
    if (ids.empty()) {
        _previewRequests.invalidate();
        _previewMembers.clear();
        _loadingPreviewMembers = false;
        render();
        return;
    }
    _loadingPreviewMembers = true;
    render();
    auto service = cardService();
    const bool manageAll = canManageAll();
    const std::string userKey = user();
    const std::string joined = join(ids, ",");
    SupportLogger::action(kLogSource, "load preview members",
                          "mode=" + mode() + " tenant=" + tenant() + " user=" + library_cards::maskedUserKey(userKey) +
                              " canManageAll=" + (manageAll ? "true" : "false") + " lists=" + joined +
                              " service=" + serviceClassName(service));
    auto requestId = std::make_shared<std::uint64_t>(0);
    runInBackground(
        this,
        [service, ids, manageAll, userKey] {
            if (!service) throw std::runtime_error("The library card service is not available.");
            std::vector<Json> members;
            for (const auto& id : ids) {
                for (auto& member : library_cards::cardMembersFromDetail(service->getCardListDetail(id, manageAll, userKey))) {
                    members.push_back(std::move(member));
                }
            }
            return members;
        },
        [this, count = ids.size()](std::vector<Json> members) {
            SupportLogger::log(std::string(kLogSource) + ": load preview members SUCCESS | lists=" + std::to_string(count) +
                               " members=" + std::to_string(members.size()));
            _previewMembers = std::move(members);
            _loadingPreviewMembers = false;
            render();
        },
        [this, joined](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "load preview members", failureDetail(failure), "lists=" + joined);
            _previewMembers.clear();
            _loadingPreviewMembers = false;
            render();
        },
        BackgroundOptions{.sequence = &_previewRequests});
}

void LibraryCardsPage::deleteMemberList(const Json& list) {
    if (_busy) return;
    const std::string id = library_cards::recordText(list, "id");
    if (id.empty()) return;
    const auto& t = libraryCardPageTexts(language());
    const QString name = QString::fromStdString(library_cards::cardListName(list));
    const QString message = pageText(t.deleteMessage).replace(QStringLiteral("{name}"), name);
    QPointer<LibraryCardsPage> self(this);
    bool yes = false;
    if (_services.dialogs.confirmDelete) {
        yes = _services.dialogs.confirmDelete(this, pageText(t.deleteTitle), message);
    } else {
        PrintLabelConfirmRequest request{pageText(t.deleteTitle), message, pageText(t.deleteAction), true};
        yes = confirmPrintLabelAction(this, request);
    }
    if (!self || !yes) return;
    setBusy(true);
    auto service = cardService();
    const bool manageAll = canManageAll();
    const std::string userKey = user();
    runInBackground(
        this,
        [service, id, manageAll, userKey] {
            if (!service) throw std::runtime_error("The library card service is not available.");
            service->deleteCardList(id, manageAll, userKey);
        },
        [this, id] {
            std::vector<Json> kept;
            for (const auto& row : _cardLists) {
                if (library_cards::recordText(row, "id") != id) kept.push_back(row);
            }
            _cardLists = std::move(kept);
            std::erase(_selectedListIds, id);
            _busy = false;
            render();
            loadPreviewMembers();
            showAppNotification(this, pageText(libraryCardPageTexts(language()).listDeleted), AppNotificationType::success);
        },
        [this, id](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "delete member list", failureDetail(failure), "list=" + id);
            showAppNotification(this, pageText(libraryCardPageTexts(language()).listDeleteFailed), AppNotificationType::error);
            setBusy(false);
        });
}

void LibraryCardsPage::selectTemplate(const std::string& id) {
    _selectedTemplateId = id;
    render();
}

void LibraryCardsPage::setPreviewMode(library_cards::PreviewDataMode mode) {
    _previewMode = mode;
    render();
}

void LibraryCardsPage::setPreviewSide(library_cards::PreviewSide side) {
    _previewSide = side;
    render();
}

void LibraryCardsPage::refreshPreviewSampleData() {
    if (_refreshingPreviewSample) return;
    auto service = cardService();
    if (!service) return;
    _refreshingPreviewSample = true;
    render();
    const auto templates = _templates;
    const std::string tenantId = tenant();
    const AppLanguage lang = language();
    runInBackground(
        this, [service, templates, tenantId, lang] { return library_cards::refreshPreviewSampleData(*service, templates, tenantId, lang); },
        [this](ServiceResult<Json> result) {
            if (result.success && result.data) {
                _previewSampleData = *result.data;
                _cardSettings["preview_sample_data"] = *result.data;
            }
            _refreshingPreviewSample = false;
            render();
            if (result.message) {
                showAppNotification(this, QString::fromStdString(*result.message),
                                    result.success ? AppNotificationType::success : AppNotificationType::error);
            }
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "refresh preview sample data", failureDetail(failure));
            _refreshingPreviewSample = false;
            render();
        });
}

void LibraryCardsPage::printPreviewSample(const CardTemplate& cardTemplate, library_cards::PreviewSide side) {
    CardSamplePrintRequest request;
    request.cardTemplate = cardTemplate;
    request.side = side;
    request.mode = _previewMode;
    request.members = _previewMembers;
    request.sampleData = _previewSampleData;
    request.organization = organization();
    request.settings = _printSettings;
    if (_selectedPrinter) {
        PrinterTarget target;
        target.id = QString::fromStdString(_selectedPrinter->id);
        target.name = QString::fromStdString(_selectedPrinter->id);
        target.displayName = QString::fromStdString(_selectedPrinter->name);
        target.isDefault = _selectedPrinter->isDefault;
        target.available = _selectedPrinter->available;
        request.printer = target;
    }
    request.language = language();
    _samplePrinter->printPreviewSample(std::move(request));
}

void LibraryCardsPage::openMemberListCreator() {
    SupportLogger::action(kLogSource, "open member list creator");
    if (_services.openMembersPage) _services.openMembersPage();
}

std::optional<std::filesystem::path> LibraryCardsPage::chooseOutputFolder(QWidget* parent, const QString& title) {
    if (_services.dialogs.chooseFolder) return _services.dialogs.chooseFolder(parent, title);
    const QString folder = QFileDialog::getExistingDirectory(parent, title);
    if (folder.isEmpty()) return std::nullopt;
    return std::filesystem::path(folder.toStdU16String());
}

void LibraryCardsPage::openGuide() {
    if (_services.openUrl && !_services.guideUrl.isEmpty()) _services.openUrl(_services.guideUrl);
}

}  // namespace shelvora

#include "moc_library_cards_page.cpp"
