#include "features/settings/presentation/notifications/notification_management_page.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <stdexcept>

#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/section_refresh.h"
#include "core/widgets/width_watch.h"
#include "core/widgets/workspace_section_tabs.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/dashboard/presentation/shell_header_icons.h"
#include "features/settings/presentation/notifications/notification_gateways_section.h"
#include "features/settings/presentation/notifications/notification_history_view.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"
#include "features/settings/presentation/notifications/notification_usage_section.h"
#include "features/settings/presentation/notifications/notification_rules_section.h"
#include "features/settings/presentation/notifications/notification_templates_section.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {
namespace {

using namespace notification_management;

constexpr const char* kNotificationPageLogSource = "NotificationManagement";
constexpr int kRailWidth = 210;
constexpr const char* kSectionGlyphs[5] = {"✉", "⇄", "⚙", "▥", "⟲"};

}  // namespace

struct NotificationManagementPage::Loaded {
    std::string tenantId;
    Map overview;
    std::vector<Map> rules;
    std::optional<std::string> libraryId;
};

NotificationManagementPage::NotificationManagementPage(AppConfig& config, NotificationManagementPageOptions options,
                                                       QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("notification-management-page"));
    build();
    QTimer::singleShot(0, this, [this] { load(); });
}

NotificationManagementPage::~NotificationManagementPage() = default;

bool NotificationManagementPage::isCloud() const { return _config.mode() == AppMode::Cloud; }

std::shared_ptr<LibraryService> NotificationManagementPage::libraryService() const {
    if (_options.library) return _options.library();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->library() : nullptr;
}

std::shared_ptr<NotificationManagementService> NotificationManagementPage::notificationService() const {
    if (_options.notifications) return _options.notifications();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->notifications() : nullptr;
}

const NotificationManagementPage::Map& NotificationManagementPage::overview() const {
    static const Map empty = Map::object();
    return _overview ? *_overview : empty;
}

void NotificationManagementPage::setTemplateChannel(const std::string& channel) {
    _templateChannel = channel;
    rebuildSection();
}

void NotificationManagementPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPageHeaderOptions header;
    header.onBack = _options.onBack;
    header.library = _options.library;
    // The rules shown belong to one library: a library picked here loads its rules.
    header.onLibraryChanged = [this] { load(); };
    outer->addWidget(new MainPageHeader(_config, std::move(header), this));

    auto* column = new QVBoxLayout();
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    outer->addLayout(column, 1);

    auto* headerCard = makeSettingsCard(this, "notification-header");
    auto* headerRow = new QHBoxLayout(headerCard);
    headerRow->setContentsMargins(18, 14, 18, 14);
    auto* titleRow = new QWidget(headerCard);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(12);
    QLabel* bellTile = makeSettingsIconTile(titleRow, QString(), 44);
    bellTile->setPixmap(ShellHeaderIcons::bell(24, QColor::fromRgba(AppColors::brandTeal)));
    titleLayout->addWidget(bellTile);
    _title = new QLabel(titleRow);
    _title->setObjectName(QStringLiteral("notification-title"));
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    _title->setStyleSheet(QStringLiteral("font-weight: 800;"));
    titleLayout->addWidget(_title, 1);
    _refresh = new SectionRefreshButton(QString(), [this] { load(); }, true, headerCard);
    _refresh->setObjectName(QStringLiteral("notification-refresh"));
    headerRow->addWidget(new SectionRefreshLayout(titleRow, _refresh, headerCard));
    column->addWidget(headerCard);

    _body = new QStackedWidget(this);
    column->addWidget(_body, 1);

    _progress = new QWidget(_body);
    auto* progressLayout = new QVBoxLayout(_progress);
    progressLayout->addStretch(1);
    progressLayout->addWidget(new BusySpinner(36, QColor::fromRgba(AppColors::brandTeal), _progress), 0, Qt::AlignHCenter);
    progressLayout->addStretch(1);
    _body->addWidget(_progress);

    // The failure view: one panel, at most 560 wide, centred.
    _failure = new QWidget(_body);
    auto* failureOuter = new QVBoxLayout(_failure);
    failureOuter->addStretch(1);
    auto* failurePanel = makeSettingsCard(_failure, "notification-failure");
    failurePanel->setMaximumWidth(560);
    auto* failureColumn = new QVBoxLayout(failurePanel);
    failureColumn->setContentsMargins(24, 28, 24, 28);
    failureColumn->setSpacing(12);
    auto* alert = new QLabel(QStringLiteral("⚠"), failurePanel);
    alert->setAlignment(Qt::AlignCenter);
    alert->setStyleSheet(QStringLiteral("color: #EF4444; font-size: 30px;"));
    _failureText = new QLabel(failurePanel);
    _failureText->setObjectName(QStringLiteral("notification-failure-text"));
    _failureText->setAlignment(Qt::AlignCenter);
    _failureText->setWordWrap(true);
    _failureText->setStyleSheet(QStringLiteral("color: #EF4444;"));
    _failureRefresh = new QPushButton(failurePanel);
    _failureRefresh->setObjectName(QStringLiteral("notification-failure-refresh"));
    AppTheme::setButtonVariant(_failureRefresh, ButtonVariant::Primary);
    connect(_failureRefresh, &QPushButton::clicked, this, [this] { load(); });
    failureColumn->addWidget(alert);
    failureColumn->addWidget(_failureText);
    failureColumn->addWidget(_failureRefresh, 0, Qt::AlignHCenter);
    failureOuter->addWidget(failurePanel, 0, Qt::AlignHCenter);
    failureOuter->addStretch(2);
    _body->addWidget(_failure);

    // The sections: a rail beside the section from 900 wide, else a row of tabs above it.
    _workspace = new QWidget(_body);
    _workspaceLayout = new QBoxLayout(QBoxLayout::LeftToRight, _workspace);
    _workspaceLayout->setContentsMargins(0, 0, 0, 0);
    _workspaceLayout->setSpacing(16);
    _rail = makeSettingsCard(_workspace, "notification-rail");
    _rail->setFixedWidth(kRailWidth);
    auto* railColumn = new QVBoxLayout(_rail);
    railColumn->setContentsMargins(10, 12, 10, 12);
    railColumn->setSpacing(4);
    for (int index = 0; index < 5; ++index) {
        auto* button = new QPushButton(_rail);
        button->setObjectName(QStringLiteral("notification-section-%1").arg(index));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(44);
        connect(button, &QPushButton::clicked, this, [this, index] { selectSection(index); });
        railColumn->addWidget(button);
        _sectionButtons.push_back(button);
    }
    railColumn->addStretch(1);
    _tabs = new WorkspaceSectionTabs(QString(), {}, QStringLiteral("0"), [this](const QString& value) {
        selectSection(value.toInt());
    }, _workspace);
    _tabs->setObjectName(QStringLiteral("notification-tabs"));
    _sectionHolder = new QWidget(_workspace);
    _sectionHolderLayout = new QVBoxLayout(_sectionHolder);
    _sectionHolderLayout->setContentsMargins(0, 0, 0, 0);
    _workspaceLayout->addWidget(_rail);
    _workspaceLayout->addWidget(_tabs);
    _workspaceLayout->addWidget(_sectionHolder, 1);
    _body->addWidget(_workspace);
    WidthWatch::follow(_workspace, [this](int) { arrangeWorkspace(); });

    retranslate();
    arrangeWorkspace();
    showBody();
}

void NotificationManagementPage::retranslate() {
    const NotificationManagementTexts& t = notificationTexts();
    _title->setText(notificationText(t.title));
    _refresh->setText(notificationText(t.refresh));
    _failureText->setText(notificationText(t.loadFailed));
    _failureRefresh->setText(QStringLiteral("⟳  ") + notificationText(t.refresh));
    std::vector<AppSelectItem<QString>> tabs;
    for (int index = 0; index < 5; ++index) {
        const QString label = notificationText(t.sections[index]);
        _sectionButtons[index]->setText(QString::fromUtf8(kSectionGlyphs[index]) + QStringLiteral("   ") + label);
        _sectionButtons[index]->setAccessibleName(label);
        tabs.push_back({QString::number(index), QString::fromUtf8(kSectionGlyphs[index]) + QStringLiteral("\n") + label});
    }
    _tabs->setItems(std::move(tabs));
    _tabs->setValue(QString::number(_section));
    _tabs->setAccessibleName(notificationText(t.title));
    restyleRail();
}

void NotificationManagementPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (showsSections()) rebuildSection();
    }
    QWidget::changeEvent(event);
}

void NotificationManagementPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeWorkspace();
}

void NotificationManagementPage::arrangeWorkspace() {
    const bool rail = _workspace->width() >= kRailBreakpoint;
    if (rail == _railShown && _rail->isVisible() == rail) return;
    _railShown = rail;
    _workspaceLayout->setDirection(rail ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _rail->setVisible(rail);
    _tabs->setVisible(!rail);
}

void NotificationManagementPage::restyleRail() {
    const bool dark = AppTheme::isDarkActive();
    const auto& colours = AppColors::forTheme(dark);
    for (int index = 0; index < static_cast<int>(_sectionButtons.size()); ++index) {
        QPushButton* button = _sectionButtons[index];
        const bool selected = index == _section;
        button->setChecked(selected);
        const QColor text = selected ? QColor::fromRgba(AppColors::brandTeal) : QColor::fromRgba(colours.text);
        const QColor back = selected ? AppColors::withOpacity(AppColors::brandTeal, dark ? 0.20 : 0.12) : QColor(Qt::transparent);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: %1; padding: 8px 12px; border: none; border-radius: 10px;"
                                             " background: %2; color: %3; font-weight: %4; }"
                                             " QPushButton:hover { background: %5; }")
                                  .arg(layoutDirection() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left"),
                                       back.name(QColor::HexArgb), text.name(), selected ? QStringLiteral("800") : QStringLiteral("600"),
                                       AppColors::withOpacity(AppColors::brandTeal, selected ? (dark ? 0.24 : 0.16) : 0.06)
                                           .name(QColor::HexArgb)));
    }
}

QPushButton* NotificationManagementPage::sectionButton(int section) const {
    return section >= 0 && section < static_cast<int>(_sectionButtons.size()) ? _sectionButtons[section] : nullptr;
}

bool NotificationManagementPage::showsFailure() const { return _body->currentWidget() == _failure; }
bool NotificationManagementPage::showsSections() const { return _body->currentWidget() == _workspace; }

NotificationTemplatesSection* NotificationManagementPage::templatesSection() const {
    return qobject_cast<NotificationTemplatesSection*>(_sectionView.data());
}

NotificationRulesSection* NotificationManagementPage::rulesSection() const {
    return qobject_cast<NotificationRulesSection*>(_sectionView.data());
}

NotificationGatewaysSection* NotificationManagementPage::gatewaysSection() const {
    return qobject_cast<NotificationGatewaysSection*>(_sectionView.data());
}

NotificationUsageSection* NotificationManagementPage::usageSection() const {
    return qobject_cast<NotificationUsageSection*>(_sectionView.data());
}

NotificationHistoryView* NotificationManagementPage::historySection() const {
    return qobject_cast<NotificationHistoryView*>(_sectionView.data());
}

QWidget* NotificationManagementPage::historyView() {
    // A new view at every rebuild: it starts from its defaults and reads the library active now.
    NotificationHistoryInputs inputs;
    inputs.service = notificationService();
    inputs.tenantId = _tenantId.value_or("");
    inputs.libraryId = _config.activeLibraryId();
    inputs.events = listAt(overview(), "events");
    inputs.datePattern = _config.dateTimeFormat();
    inputs.timePattern = _config.timeFormat();
    inputs.timezone = _config.timezone();
    return new NotificationHistoryView(std::move(inputs), _sectionHolder);
}

QString NotificationManagementPage::sectionMessage() const { return _sectionMessage ? _sectionMessage->text() : QString(); }

void NotificationManagementPage::selectSection(int section) {
    if (section < 0 || section > History) return;
    if (section == _section) return;
    _section = section;
    _tabs->setValue(QString::number(section));
    restyleRail();
    if (showsSections()) rebuildSection();
}

void NotificationManagementPage::showBody() {
    _refresh->setLoading(_loading);
    if (_loading || _failed) {
        // The sections are not kept while a load runs: they are built anew from its answer.
        delete _sectionView.data();
        _sectionMessage = nullptr;
    }
    if (_loading) {
        _body->setCurrentWidget(_progress);
    } else if (_failed || !_overview || !_tenantId) {
        _body->setCurrentWidget(_failure);
    } else {
        _body->setCurrentWidget(_workspace);
        rebuildSection();
    }
}

QWidget* NotificationManagementPage::sectionMessageView(QWidget* parent, const QString& text) {
    auto* panel = makeSettingsCard(parent, "notification-section-message");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* label = new QLabel(text, panel);
    label->setObjectName(QStringLiteral("notification-section-message-text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    AppTheme::setTextRole(label, TextRole::BodyMedium);
    layout->addWidget(label);
    _sectionMessage = label;
    return panel;
}

void NotificationManagementPage::rebuildSection() {
    // Each section is built anew from the page state; none keeps state of its own.
    if (_sectionView) {
        _sectionView->hide();
        _sectionView->deleteLater();
    }
    _sectionMessage = nullptr;
    const NotificationManagementTexts& t = notificationTexts();
    QWidget* view = nullptr;
    switch (_section) {
        case Templates: view = new NotificationTemplatesSection(*this, _sectionHolder); break;
        case EventsAndRules: view = new NotificationRulesSection(*this, _sectionHolder); break;
        case Gateways: view = new NotificationGatewaysSection(*this, _sectionHolder); break;
        case Usage:
            view = _config.hasPermission("notifications.usage.view")
                       ? static_cast<QWidget*>(new NotificationUsageSection(*this, _sectionHolder))
                       : sectionMessageView(_sectionHolder, notificationText(t.sectionDenied));
            break;
        case History:
            view = _config.hasPermission("notifications.history.view")
                       ? historyView()
                       : sectionMessageView(_sectionHolder, notificationText(t.sectionDenied));
            break;
        default: view = sectionMessageView(_sectionHolder, QString()); break;
    }
    _sectionView = view;
    _sectionHolderLayout->addWidget(view, 1);
}

void NotificationManagementPage::load() {
    _loading = true;
    _failed = false;
    ++_loadCount;
    showBody();
    auto library = libraryService();
    auto notifications = notificationService();
    AppConfig* config = &_config;
    // The rules are merged for the library active now and saved for that library later.
    const std::optional<std::string> libraryId = _config.activeLibraryId();
    runInBackground(
        this,
        [library, notifications, config, libraryId] {
            if (!library || !notifications) throw std::runtime_error("no notification service");
            std::vector<std::string> ids;
            for (const Tenant& tenant : library->getTenants()) ids.push_back(tenant.id);
            Loaded loaded;
            loaded.tenantId = config->tenantIdForCurrentMode(ids);
            loaded.overview = notifications->overview(loaded.tenantId);
            loaded.rules = mergeRules(listAt(loaded.overview, "rules"), libraryId);
            loaded.libraryId = libraryId;
            return loaded;
        },
        [this](Loaded loaded) {
            _tenantId = std::move(loaded.tenantId);
            _overview = std::move(loaded.overview);
            _rules = std::move(loaded.rules);
            _savedRuleFingerprint = ruleFingerprint(_rules);
            _rulesLibraryId = std::move(loaded.libraryId);
            _loading = false;
            showBody();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kNotificationPageLogSource, "load communication center", failureDetail(failure));
            _failed = true;
            _loading = false;
            showBody();
        },
        BackgroundOptions{&_loads});
}

void NotificationManagementPage::saveRules() {
    if (_savingRules || !_tenantId) return;
    _savingRules = true;
    if (auto* rules = rulesSection()) rules->refresh();
    auto notifications = notificationService();
    const std::string tenantId = *_tenantId;
    const std::vector<Map> rules = _rules;
    const std::optional<std::string> libraryId = _rulesLibraryId;
    SupportLogger::action(kNotificationPageLogSource, "save rules", libraryId ? "library=" + *libraryId : std::string("organization"));
    runInBackground(
        this,
        [notifications, tenantId, rules, libraryId] {
            if (!notifications) throw std::runtime_error("no notification service");
            return notifications->saveRules(tenantId, rules, libraryId);
        },
        [this](const Map&) {
            _savingRules = false;
            load();
        },
        [this](std::exception_ptr failure) {
            _savingRules = false;
            showNotificationFailure(this, failure);
            if (auto* rules = rulesSection()) rules->refresh();
        });
}

}  // namespace shelvora

#include "moc_notification_management_page.cpp"
