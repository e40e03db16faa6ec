#include "features/circulation_manager/presentation/circulation_manager_page.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/localization/circulation_desk_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/services/interfaces/member_service.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/width_watch.h"
#include "core/domain/circulation/circulation_overdue_policy.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/desk_queue_rules.h"
#include "features/circulation_manager/domain/return_queue_helpers.h"
#include "features/circulation_manager/presentation/circulation_history_view.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/circulation_manager/presentation/desk_member_card.h"
#include "features/circulation_manager/presentation/desk_policy_preview_panel.h"
#include "features/circulation_manager/presentation/desk_queue_cards.h"
#include "features/circulation_manager/presentation/desk_queue_table.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
#include "features/circulation_manager/presentation/desk_settings_dialog.h"
#include "features/circulation_manager/presentation/desk_sounds.h"
#include "features/circulation_manager/presentation/desk_summary_tiles.h"
#include "features/circulation_manager/presentation/desk_widgets.h"
#include "features/dashboard/domain/navigation_catalogue.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "platform/qt_document_printer.h"

namespace shelvora {
namespace {

QString deskPageText(std::string_view text) { return LocalizationScope::text(text); }
const CirculationDeskTexts& deskPageTexts() { return circulationDeskTexts(LocalizationScope::current()); }

constexpr int kDeskFeedbackMilliseconds = 12000;

}  // namespace

CirculationManagerPage::CirculationManagerPage(AppConfig& config, std::string initialView, Options options,
                                               QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)), _currentView(std::move(initialView)) {
    setObjectName(QStringLiteral("circulation-manager-page"));
    _policy = std::make_shared<CirculationOverduePolicy>(_config.timezone().empty() ? "UTC" : _config.timezone());
    _sounds = _options.sounds ? _options.sounds : std::make_shared<SystemDeskSounds>();
    if (!_options.printer) _options.printer = std::make_shared<QtDocumentPrinter>(this);
    _feedbackTimer = new QTimer(this);
    _feedbackTimer->setSingleShot(true);
    connect(_feedbackTimer, &QTimer::timeout, this, [this] {
        _feedbackMessage.clear();
        refreshFeedback();
    });
    SupportLogger::action(kLogSource, "open", _currentView);
    build();
    refreshDesk();
    QTimer::singleShot(0, this, [this] {
        loadDeskPreferences();
        loadSummary();
        showView(_currentView);
    });
}

CirculationManagerPage::~CirculationManagerPage() = default;

std::string CirculationManagerPage::tenantId() const { return _config.tenantId().value_or("local-organization"); }

std::shared_ptr<CirculationService> CirculationManagerPage::circulation() const {
    if (_options.circulation) return _options.circulation();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->circulation() : nullptr;
}

std::shared_ptr<MemberService> CirculationManagerPage::members() const {
    if (_options.members) return _options.members();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->members() : nullptr;
}

DeskRowLook CirculationManagerPage::rowLook() const {
    return DeskRowLook(deskPageTexts(), _config.currencySymbol(), _config.dateTimeFormat(), _policy);
}

void CirculationManagerPage::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainPageHeaderOptions header;
    header.onBack = [this] {
        if (_options.onBack) _options.onBack();
    };
    header.onLibraryChanged = [this] { handleDeskContextChanged(); };
    header.scanDeskMode = true;
    header.deskMode = _preferences.mode();
    header.onDeskModeChanged = [this](const std::string& mode) { changeDeskMode(mode); };
    header.onDeskSettings = [this] { showCirculationSettings("common"); };
    header.showDeskSettings = true;
    header.onGuide = [this] { openGuide(); };
    header.library = _options.library;
    _header = new MainPageHeader(_config, std::move(header), this);
    layout->addWidget(_header);
    // The record views are no desk: no desk mode, settings or guide in their header.
    MainPageHeaderOptions plain;
    plain.onBack = [this] {
        if (_options.onBack) _options.onBack();
    };
    plain.onLibraryChanged = [this] { handleDeskContextChanged(); };
    plain.library = _options.library;
    _recordsHeader = new MainPageHeader(_config, std::move(plain), this);
    _recordsHeader->hide();
    layout->addWidget(_recordsHeader);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    // The desk scrolls up and down only: its panels take the window's width and rearrange
    // themselves below their breakpoints, instead of holding the desk at its wide arrangement.
    body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    _feedback = new QLabel(body);
    _feedback->setObjectName(QStringLiteral("desk-feedback"));
    _feedback->setWordWrap(true);
    _feedback->setStyleSheet(QStringLiteral("QLabel { background: #FFEBEE; border: 1px solid #EF9A9A; color: #C62828; "
                                            "border-radius: 12px; padding: 10px; font-weight: 700; }"));
    _feedback->hide();
    column->addWidget(_feedback);

    _tiles = new DeskSummaryTiles(body);
    column->addWidget(_tiles);

    auto* memberPanel = desk_widgets::surface(body);
    auto* memberColumn = new QVBoxLayout(memberPanel);
    memberColumn->setContentsMargins(14, 10, 14, 10);
    memberColumn->setSpacing(8);
    DeskLookupBox::Actions memberActions;
    memberActions.onSubmit = [this](const QString&) { lookupMember(); };
    memberActions.onEdited = [this] { _memberBox->setMessage({}); };
    memberActions.onSettings = [this] { showCirculationSettings("memberScan"); };
    memberActions.onCamera = [this] { scanWithCamera(true); };
    _memberBox = new DeskLookupBox(QStringLiteral("desk-member-lookup"), memberActions, memberPanel);
    memberColumn->addWidget(_memberBox);
    _memberCard = new DeskMemberCard([this] { clearMember(); }, memberPanel);
    memberColumn->addWidget(_memberCard);
    column->addWidget(memberPanel);

    auto* itemSurface = desk_widgets::surface(body);
    auto* itemColumn = new QVBoxLayout(itemSurface);
    itemColumn->setContentsMargins(14, 10, 14, 10);
    itemColumn->setSpacing(8);
    DeskLookupBox::Actions itemActions;
    itemActions.onSubmit = [this](const QString&) { lookupCopy(); };
    itemActions.onEdited = [this] { _itemBox->setMessage({}); };
    itemActions.onSettings = [this] { showCirculationSettings("itemScan"); };
    itemActions.onCamera = [this] { scanWithCamera(false); };
    itemActions.onEmptySubmit = [this] { runDeskAction(); };
    _itemBox = new DeskLookupBox(QStringLiteral("desk-item-lookup"), itemActions, itemSurface);
    itemColumn->addWidget(_itemBox);
    _itemPanel = new QWidget(itemSurface);
    _itemPanel->setObjectName(QStringLiteral("desk-item-panel"));
    new QHBoxLayout(_itemPanel);
    itemColumn->addWidget(_itemPanel);
    DeskQueueTable::Actions queueActions;
    queueActions.onTick = [this](std::size_t index, bool on) {
        if (index >= _deskQueue.size()) return;
        _deskQueue[index]["returnSelected"] = on;
        QTimer::singleShot(0, this, [this] { refreshQueue(); });
    };
    queueActions.onSelectAll = [this](bool on) {
        _deskQueue = desk_queue::tickAll(std::move(_deskQueue), _preferences.mode(), on);
        QTimer::singleShot(0, this, [this] { refreshQueue(); });
    };
    queueActions.onCondition = [this](std::size_t index, const std::string& condition) {
        if (index < _deskQueue.size()) _deskQueue[index]["returnCondition"] = condition;
    };
    queueActions.onRemove = [this](std::size_t index) {
        QTimer::singleShot(0, this, [this, index] { removeQueueEntry(index); });
    };
    _queueCards = new DeskQueueCards(queueActions, itemSurface);
    _queueCards->hide();
    _queueTable = new DeskQueueTable(std::move(queueActions), itemSurface);
    itemColumn->addWidget(_queueTable);
    itemColumn->addWidget(_queueCards);
    _policyPanel = new DeskPolicyPreviewPanel(itemSurface);
    itemColumn->addWidget(_policyPanel);
    // Only a new width re-fits the queue: the switch itself changes the surface's height.
    WidthWatch::follow(itemSurface, [this, itemColumn, lastWidth = -1](int width) mutable {
        if (width == lastWidth) return;
        lastWidth = width;
        const QMargins margins = itemColumn->contentsMargins();
        fitQueueToWidth(width - margins.left() - margins.right());
    });
    auto* actionBar = new QHBoxLayout;
    actionBar->addStretch(1);
    _clearButton = new QPushButton(itemSurface);
    _clearButton->setObjectName(QStringLiteral("desk-clear-queue"));
    _clearButton->setFlat(true);
    connect(_clearButton, &QPushButton::clicked, this, [this] { clearDeskQueue(); });
    actionBar->addWidget(_clearButton);
    _actionButton = new QPushButton(itemSurface);
    _actionButton->setObjectName(QStringLiteral("desk-action"));
    _actionButton->setDefault(false);
    connect(_actionButton, &QPushButton::clicked, this, [this] { runDeskAction(); });
    actionBar->addWidget(_actionButton);
    // Above the queue, so the action stays in sight beside the scan box however long the queue grows.
    itemColumn->insertLayout(itemColumn->indexOf(_queueTable), actionBar);
    _deskNote = new QLabel(itemSurface);
    _deskNote->setObjectName(QStringLiteral("desk-success-note"));
    _deskNote->setStyleSheet(QStringLiteral("QLabel { color: #2E7D32; font-weight: 700; }"));
    _deskNote->hide();
    itemColumn->addWidget(_deskNote);
    column->addWidget(itemSurface);
    column->addStretch(1);

    scroll->setWidget(body);
    layout->addWidget(buildViews(scroll), 1);
    retranslate();
}

void CirculationManagerPage::retranslate() {
    const auto& texts = deskPageTexts();
    const std::string& mode = _preferences.mode();
    const bool loansMode = mode == "return" || mode == "renew";
    _memberBox->setTexts(deskPageText(texts.memberLookup), deskPageText(loansMode ? texts.memberHintOptional : texts.memberHint),
                         deskPageText(texts.lookupSettings), deskPageText(texts.scanTitle));
    _itemBox->setTexts(deskPageText(texts.itemLookup), deskPageText(mode == "return" ? texts.itemHintReturn : texts.itemHint),
                       deskPageText(texts.lookupSettings), deskPageText(texts.scanTitle));
}

void CirculationManagerPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && _memberBox) {
        retranslate();
        retranslateViews();
        refreshDesk();
    }
}

// Draws the member card, the shown item and the summary from the state.
void CirculationManagerPage::refreshDesk() {
    const DeskRowLook look = rowLook();
    DeskMemberCard::Context context;
    context.preferences = &_preferences;
    context.look = &look;
    context.currencySymbol = _config.currencySymbol();
    context.today = DateFormatter::today(_config.timezone());
    if (_resetMemberTab && _memberCard->tabs()) _memberCard->tabs()->setCurrentIndex(0);
    _memberCard->show(_selectedMember ? &*_selectedMember : nullptr, context);
    if (_resetMemberTab && _memberCard->tabs()) _memberCard->tabs()->setCurrentIndex(0);
    _resetMemberTab = false;

    auto* row = static_cast<QHBoxLayout*>(_itemPanel->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the tree at once (a clicked button of the old content may still be running).
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    _itemPanel->setVisible(_shownItem.has_value());
    if (_shownItem) {
        const auto status = look.status(*_shownItem, false);
        if (_preferences.isOn("showItemCover")) row->addWidget(desk_widgets::itemCover(*_shownItem, false));
        auto* text = new QLabel;
        text->setObjectName(QStringLiteral("desk-item-summary"));
        const std::string title = desk_status::firstText(*_shownItem, {"title", "catalogTitle"});
        const std::string accession = desk_status::firstText(*_shownItem, {"accessionNumber", "barcode"});
        QString summary = QStringLiteral("<b>%1</b><br>%2").arg(QString::fromStdString(title.empty() ? "-" : title).toHtmlEscaped(),
                                                                QString::fromStdString(accession.empty() ? "-" : accession).toHtmlEscaped());
        // A copy on loan says to whom and until when, so a refusal to lend it again explains itself.
        if (status.issued) {
            const auto& texts = circulationDeskTexts(LocalizationScope::current());
            const std::string borrower = desk_status::firstText(*_shownItem, {"borrowerName", "borrowerVisibleMemberId"});
            summary += QStringLiteral("<br>%1 %2 · %3").arg(LocalizationScope::text(texts.issuedTo),
                                                             QString::fromStdString(borrower.empty() ? "-" : borrower).toHtmlEscaped(),
                                                             status.tooltip.toHtmlEscaped());
        }
        text->setText(summary);
        row->addWidget(text, 1);
        // A refused copy never wears the green "OK" of a loan in good standing: the chip names why
        // it was refused, in the danger colour.
        QLabel* chip = _shownItemRefused
                           ? desk_widgets::statusChip(status.issued ? status.subLabel : status.label, QColor(0xD32F2F))
                           : desk_widgets::statusChip(status.label, status.chip);
        chip->setObjectName(QStringLiteral("desk-item-status-chip"));
        row->addWidget(chip);
    }
    _tiles->setSummary(_summary, _config.currencySymbol());
    refreshFeedback();
    refreshQueue();
}

void CirculationManagerPage::showFeedback(const QString& message, bool error) {
    _feedbackTimer->stop();
    _feedbackMessage = message;
    _feedbackIsError = error;
    _feedbackTimer->start(kDeskFeedbackMilliseconds);
    refreshFeedback();
}

// At the desk only errors reach the banner; a success is shown under the item panel.
void CirculationManagerPage::refreshFeedback() {
    const bool shown = !_feedbackMessage.isEmpty();
    _feedback->setText(_feedbackMessage);
    _feedback->setVisible(shown && _feedbackIsError);
    _deskNote->setText(_feedbackMessage);
    _deskNote->setVisible(shown && !_feedbackIsError);
}

void CirculationManagerPage::changeDeskMode(const std::string& mode) {
    _preferences.setMode(mode);
    ++_deskGeneration;
    _itemScans.clear();
    ++_itemScanEpoch;
    _deskQueue.clear();
    if (_preferences.mode() == "return" && _selectedMember) _deskQueue = activeReturnLoans(*_selectedMember);
    _renewEligibility.reset();
    _header->setDeskMode(_preferences.mode());
    retranslate();
    saveDeskPreferences();
    refreshDesk();
    // The card and the return rows show the member's loans as they are now.
    if (_selectedMember) refreshSelectedDeskMember();
}

void CirculationManagerPage::handleDeskContextChanged() {
    _selectedMember.reset();
    _shownItem.reset();
    _deskQueue.clear();
    _admissions.clear();
    ++_deskGeneration;
    _renewEligibility.reset();
    _memberRequests.invalidate();
    _itemScans.clear();
    ++_itemScanEpoch;
    _resetMemberTab = true;
    refreshDesk();
    loadDeskPreferences();
    loadSummary();
    if (_currentView != "desk") showView(_currentView);
}

void CirculationManagerPage::openGuide() {
    const QUrl guide(QString::fromStdString(navigationHelpUrl("guide")));
    if (!QDesktopServices::openUrl(guide)) {
        SupportLogger::error(kLogSource, "open circulation guide", "the browser did not open");
        showFeedback(deskPageText(deskPageTexts().unableToOpenGuide), true);
    }
}

void CirculationManagerPage::loadSummary() {
    auto service = circulation();
    const std::string tenant = tenantId();
    const std::string library = _config.activeLibraryId().value_or("");
    runInBackground(
        this,
        [service, tenant, library] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->getSummary(tenant, library);
        },
        [this](Json summary) {
            _summary = std::move(summary);
            _summaryLoaded = true;
            _tiles->setSummary(_summary, _config.currencySymbol());
            if (_historyView) _historyView->setSummary(_summary, _config.currencySymbol());
        },
        [](std::exception_ptr failure) { SupportLogger::error(kLogSource, "loadSummary", failureLogText(failure)); });
}

void CirculationManagerPage::loadDeskPreferences() {
    const std::string userKey = _config.currentUserKey();
    if (userKey.empty()) return;
    auto service = circulation();
    const std::string tenant = tenantId();
    BackgroundOptions options;
    options.sequence = &_preferenceLoads;
    runInBackground(
        this,
        [service, tenant, userKey] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->getDeskPreferences(tenant, userKey);
        },
        [this](std::optional<Json> stored) {
            if (stored) _preferences.apply(*stored);
            _preferencesLoaded = true;
            _header->setDeskMode(_preferences.mode());
            retranslate();
            refreshDesk();
        },
        [this](std::exception_ptr failure) {
            _preferencesLoaded = true;
            SupportLogger::error(kLogSource, "load desk preferences", failureLogText(failure));
        },
        options);
}

void CirculationManagerPage::saveDeskPreferences() {
    if (_config.currentUserKey().empty()) return;
    if (auto record = _saves.offer(_preferences.toRecord())) startSave(std::move(*record));
}

// One save at a time; when it ends, the newest record offered meanwhile is saved next.
void CirculationManagerPage::startSave(Json record) {
    auto service = circulation();
    const std::string tenant = tenantId();
    const std::string userKey = _config.currentUserKey();
    const auto next = [this] {
        if (auto waiting = _saves.finished()) startSave(std::move(*waiting));
    };
    runInBackground(
        this,
        [service, record = std::move(record), tenant, userKey] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            service->saveDeskPreferences(record, tenant, userKey);
        },
        [next] {
            SupportLogger::action(kLogSource, "save desk preferences");
            next();
        },
        [this, next](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "save desk preferences", failureLogText(failure));
            showFeedback(deskPageText(deskPageTexts().unableToSaveSettings), true);
            next();
        });
}

void CirculationManagerPage::updateSetting(const std::string& key, bool on) {
    _preferences.set(key, on);
    refreshDesk();
    saveDeskPreferences();
}

void CirculationManagerPage::updateTextSetting(const std::string& key, const std::string& value) {
    if (value.empty()) return;
    _preferences.setText(key, value);
    saveDeskPreferences();
}

void CirculationManagerPage::resetSettings() {
    _preferences.reset();
    refreshDesk();
    saveDeskPreferences();
}

void CirculationManagerPage::showCirculationSettings(const std::string& group) {
    DeskSettingsDialog::Actions actions;
    actions.onSwitch = [this](const std::string& key, bool on) { updateSetting(key, on); };
    actions.onText = [this](const std::string& key, const std::string& value) { updateTextSetting(key, value); };
    actions.onReset = [this] { resetSettings(); };
    auto* dialog = new DeskSettingsDialog(group, _preferences, std::move(actions), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void CirculationManagerPage::playClick(bool wanted) {
    if (wanted && _sounds) _sounds->click();
}

void CirculationManagerPage::playAlert(bool wanted) {
    if (wanted && _sounds) _sounds->alert();
}

void CirculationManagerPage::focusItemBox() {
    QTimer::singleShot(0, this, [this] { _itemBox->field()->setFocus(); });
}

}  // namespace shelvora

#include "moc_circulation_manager_page.cpp"
