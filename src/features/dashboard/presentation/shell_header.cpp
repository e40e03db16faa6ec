#include "features/dashboard/presentation/shell_header.h"

#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "core/config/app_config.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/session_role.h"
#include "core/utils/text.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/hover_image_preview.h"
#include "core/widgets/library_selection_menu_item.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/session_role_icon.h"
#include "features/dashboard/domain/notification_inbox_state.h"
#include "features/dashboard/domain/organization_context.h"
#include "features/dashboard/domain/profile_form.h"
#include "features/dashboard/presentation/shell_header_icons.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {

namespace {

QColor headerText() { return QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).text); }
QColor headerMuted() { return QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText); }

QToolButton* headerIconButton(QWidget* parent, const char* name, int size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(size, size);
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The 30-pixel rounded tile with the library's initial ("M" for a blank name).
QLabel* libraryBadge(const std::string& name) {
    auto* badge = new QLabel;
    const QString trimmed = QString::fromStdString(name).trimmed();
    badge->setText(trimmed.isEmpty() ? QStringLiteral("M") : trimmed.left(1).toUpper());
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(30, 30);
    badge->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:8px;font-weight:700;")
                             .arg(AppColors::withOpacity(AppColors::brandTeal, 0.16).name(QColor::HexArgb),
                                  QColor::fromRgba(AppColors::brandTeal).name()));
    return badge;
}

// A block of a menu that is not chosen: text and widgets only.
void addMenuBlock(QMenu* menu, QWidget* block) {
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(block);
    action->setEnabled(false);
    menu->addAction(action);
}

}  // namespace

std::string shellRoleLabel(const AppConfig& config) {
    const std::string named = trim(config.sessionRoleName().value_or(""));
    if (!named.empty()) return named;
    const auto& shellTexts = LocalizationScope::current().dashboardShell();
    const std::string roleKey = toLowerAscii(trim(config.sessionRole().value_or("")));
    return roleKey == "system_admin" ? std::string(shellTexts.systemAdmin)
           : roleKey == "admin"      ? std::string(shellTexts.admin)
                                     : displaySessionRole(config.sessionRole());
}

ShellHeader::ShellHeader(AppConfig& config, ShellHeaderForm form, ShellHeaderActions actions, QWidget* parent)
    : QWidget(parent), _config(config), _form(form), _actions(std::move(actions)) {
    setObjectName(form == ShellHeaderForm::Dashboard ? QStringLiteral("dashboardHeader")
                                                      : QStringLiteral("mainPageHeader"));
    setFixedHeight(kHeight);
    _windowWatch = new WindowWidthWatch(*this, [this](int width) { arrangeFor(width); });
    build();
    arrangeFor(1280);
}

void ShellHeader::build() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, 1);
    _row = new QWidget(this);
    outer->addWidget(_row);
    _rowLayout = new QHBoxLayout(_row);
    _rowLayout->setContentsMargins(0, 0, 0, 0);
    _rowLayout->setSpacing(0);

    _menuButton = headerIconButton(_row, "dashboard-menu-button", 42);
    connect(_menuButton, &QToolButton::clicked, this, [this] {
        if (_actions.onMenu) _actions.onMenu();
    });
    _backButton = headerIconButton(_row, "main-page-back-button", 42);
    connect(_backButton, &QToolButton::clicked, this, [this] {
        if (_actions.onBack) _actions.onBack();
    });

    _selector = new QToolButton(_row);
    _selector->setObjectName(_form == ShellHeaderForm::Dashboard ? QStringLiteral("dashboard-library-selector-trigger")
                                                                 : QStringLiteral("main-library-selector-trigger"));
    _selector->setFixedHeight(52);
    // A tool button keeps its own (empty) size hint; off desktop the selector takes the row's
    // free width instead, so the names are not cut with room to spare.
    _selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _selector->setPopupMode(QToolButton::InstantPopup);
    _selector->setFocusPolicy(Qt::StrongFocus);
    auto* selectorLayout = new QHBoxLayout(_selector);
    selectorLayout->setContentsMargins(12, 6, 10, 6);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    _tenantName = new QLabel(_selector);
    _tenantName->setObjectName(QStringLiteral("header-tenant-name"));
    _tenantName->setFont(AppTheme::textFont(15, QFont::Bold));
    _libraryName = new QLabel(_selector);
    _libraryName->setObjectName(QStringLiteral("header-library-name"));
    _libraryName->setFont(AppTheme::textFont(11, QFont::DemiBold));
    names->addWidget(_tenantName);
    names->addWidget(_libraryName);
    selectorLayout->addLayout(names, 1);
    _chevron = new QLabel(_selector);
    _chevron->setObjectName(_form == ShellHeaderForm::Dashboard ? QStringLiteral("dashboard-library-selector-chevron")
                                                                : QStringLiteral("main-library-selector-chevron"));
    selectorLayout->addWidget(_chevron);
    for (QLabel* label : {_tenantName, _libraryName, _chevron}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    _selector->installEventFilter(this);
    for (QLabel* label : {_tenantName, _libraryName}) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _libraryMenu = new QMenu(_selector);
    _libraryMenu->setObjectName(QStringLiteral("library-selector-menu"));
    _selector->setMenu(_libraryMenu);
    connect(_libraryMenu, &QMenu::aboutToShow, this, [this] {
        fillLibraryMenu();
        if (_actions.onLibraryMenuOpen) _actions.onLibraryMenuOpen(true);
    });
    connect(_libraryMenu, &QMenu::aboutToHide, this, [this] {
        if (_actions.onLibraryMenuOpen) _actions.onLibraryMenuOpen(false);
    });

    _bell = headerIconButton(_row, "notification-bell", 42);
    _bell->setPopupMode(QToolButton::InstantPopup);
    _badge = new QLabel(_bell);
    _badge->setObjectName(QStringLiteral("notification-badge"));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setFont(AppTheme::textFont(10, QFont::Bold));
    _badge->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:8px;padding:0 4px;")
                              .arg(QColor::fromRgba(AppColors::brandTeal).name()));
    _badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    _inboxMenu = new QMenu(_bell);
    _inboxMenu->setObjectName(QStringLiteral("notification-inbox-menu"));
    _bell->setMenu(_inboxMenu);
    connect(_inboxMenu, &QMenu::aboutToShow, this, [this] {
        fillInboxMenu();
        if (_actions.onInboxOpened) _actions.onInboxOpened();
    });

    _profile = new QToolButton(_row);
    _profile->setObjectName(QStringLiteral("profile-menu-trigger"));
    _profile->setPopupMode(QToolButton::InstantPopup);
    _profile->setAutoRaise(true);
    _profile->setFixedHeight(46);
    auto* profileLayout = new QHBoxLayout(_profile);
    profileLayout->setContentsMargins(2, 2, 4, 2);
    profileLayout->setSpacing(6);
    _avatar = new QLabel(_profile);
    _avatar->setObjectName(QStringLiteral("header-profile-avatar"));
    _avatar->setFixedSize(38, 38);
    _avatar->setAlignment(Qt::AlignCenter);
    _rolePill = new QLabel(_profile);
    _rolePill->setObjectName(QStringLiteral("profile-role-pill"));
    _rolePill->setMaximumWidth(112);
    profileLayout->addWidget(_avatar);
    profileLayout->addWidget(_rolePill);
    for (QLabel* label : {_avatar, _rolePill}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    _profileMenu = new QMenu(_profile);
    _profileMenu->setObjectName(QStringLiteral("profile-menu"));
    _profile->setMenu(_profileMenu);
    connect(_profileMenu, &QMenu::aboutToShow, this, [this] { fillProfileMenu(); });

    refresh();
}

void ShellHeader::rebuildPreferences() {
    if (_preferences && _preferencesCompact == _layout.compact) return;
    delete _preferences;
    _preferencesCompact = _layout.compact;
    _preferences = new HeaderPreferenceControls(_config, _actions.preferences, _actions.notifier, _layout.compact, _row);
    _preferences->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShellHeader::arrangeFor(int windowWidth) {
    if (windowWidth == _windowWidth && _preferences) return;
    _windowWidth = windowWidth;
    _layout = shellHeaderLayout(_form, windowWidth);
    rebuildPreferences();

    while (_rowLayout->count() > 0) delete _rowLayout->takeAt(0);
    const bool dashboard = _form == ShellHeaderForm::Dashboard;
    _menuButton->setVisible(dashboard && _layout.showMenuButton);
    _backButton->setVisible(!dashboard);
    if (dashboard && _layout.showMenuButton) {
        _rowLayout->addWidget(_menuButton);
        _rowLayout->addSpacing(8);
    }
    if (!dashboard) {
        _rowLayout->addWidget(_backButton);
        _rowLayout->addSpacing(_layout.backGap);
    }
    if (_mark) {
        _mark->setVisible(_layout.showOrganizationMark);
        if (_layout.showOrganizationMark) {
            _rowLayout->addWidget(_mark);
            _rowLayout->addSpacing(8);
        }
    }
    if (_layout.selectorWidth > 0) {
        _selector->setFixedWidth(_layout.selectorWidth);
        _rowLayout->addWidget(_selector);
    } else {
        _selector->setMinimumWidth(96);
        _selector->setMaximumWidth(QWIDGETSIZE_MAX);
        _rowLayout->addWidget(_selector, 1);
    }
    _rowLayout->addSpacing(_layout.gap);
    if (_layout.flexibleSpace) _rowLayout->addStretch(1);
    _rowLayout->addWidget(_bell);
    _rowLayout->addSpacing(_layout.gap);
    _rowLayout->addWidget(_preferences);
    _rowLayout->addSpacing(_layout.gap);
    _rowLayout->addWidget(_profile);
    _row->setMinimumWidth(_layout.scrollWidth);
    _libraryMenu->setFixedWidth(_layout.selectorMenuWidth);
    refreshProfileTrigger();
}

void ShellHeader::setState(const ShellHeaderState& state) {
    const bool logoChanged = state.logoFile != _state.logoFile || !_mark ||
                             state.tenant.name != _state.tenant.name || state.tenant.logoUrl != _state.tenant.logoUrl;
    _state = state;
    if (logoChanged) refreshLogo();
    refresh();
}

void ShellHeader::refreshLogo() {
    const ShellHeaderTexts texts = ShellHeaderTexts::current();
    QPixmap image;
    if (_state.logoFile) image.load(QString::fromStdString(_state.logoFile->string()));
    auto* tile = new QLabel;
    tile->setObjectName(QStringLiteral("organization-logo-tile"));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:12px;")
                            .arg(AppColors::withOpacity(AppColors::brandTeal, 0.14).name(QColor::HexArgb)));
    if (!image.isNull()) {
        tile->setPixmap(image.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        tile->setPixmap(ShellHeaderIcons::library(24, QColor::fromRgba(AppColors::brandTeal)));
    }
    auto* mark = new HoverImagePreview(image, tile, {.previewSize = 220, .cornerRadius = 20}, _row);
    mark->setObjectName(QStringLiteral("organization-mark"));
    mark->setFixedSize(44, 44);
    mark->setToolTip(QString::fromStdString(_state.tenant.name));
    delete _mark;
    _mark = mark;
    const int width = _windowWidth;
    _windowWidth = -1;
    arrangeFor(width < 0 ? 1280 : width);
    (void)texts;
}

QString ShellHeader::displayName() const {
    const std::string session = _config.sessionName().value_or("");
    if (!session.empty()) return QString::fromStdString(session);
    // A staff member without a name is shown by e-mail, never as the administrator.
    if (isStaffSession(_config)) return QString::fromStdString(_config.sessionEmail().value_or(""));
    const std::string admin = _config.adminName();
    if (!admin.empty()) return QString::fromStdString(admin);
    return ShellHeaderTexts::current().admin;
}

void ShellHeader::refreshProfileTrigger() {
    const ShellHeaderTexts texts = ShellHeaderTexts::current();
    const std::string role = shellRoleLabel(_config);
    QPixmap picture;
    const std::string image = _config.sessionProfileImage().value_or("");
    if (!image.empty() && !isWebAddress(image) && QFileInfo::exists(QString::fromStdString(image))) {
        picture.load(QString::fromStdString(image));
    }
    if (!picture.isNull()) {
        QPixmap round(38, 38);
        round.fill(Qt::transparent);
        QPainter painter(&round);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addEllipse(0, 0, 38, 38);
        painter.setClipPath(clip);
        painter.drawPixmap(0, 0, picture.scaled(38, 38, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        painter.end();
        _avatar->setPixmap(round);
        _avatar->setStyleSheet(QString());
    } else {
        const QString trimmed = displayName().trimmed();
        _avatar->setPixmap(QPixmap());
        _avatar->setText(trimmed.isEmpty() ? QStringLiteral("A") : trimmed.left(1).toUpper());
        _avatar->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:19px;font-weight:700;font-size:16px;")
                                   .arg(QColor::fromRgba(AppColors::brandTeal).name()));
    }
    const bool pill = _layout.showRolePill && !role.empty();
    _rolePill->setVisible(pill);
    _rolePill->setText(pill ? QString::fromStdString(role) + QStringLiteral("  ▾") : QString());
    _rolePill->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(headerText().name()));
    // The trigger is as wide as what it shows: the avatar, and on desktop the role pill.
    _rolePill->adjustSize();
    _profile->setFixedWidth(2 + 38 + 4 + (pill ? 6 + std::min(112, _rolePill->sizeHint().width()) : 0));
    _profile->setToolTip(role.empty() ? texts.profile : texts.profileWithRole.arg(QString::fromStdString(role)));
    _profile->setAccessibleName(_profile->toolTip());
}

void ShellHeader::refresh() {
    const ShellHeaderTexts texts = ShellHeaderTexts::current();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _menuButton->setIcon(QIcon(ShellHeaderIcons::menu(22, headerText())));
    _menuButton->setToolTip(texts.openMenu);
    _backButton->setIcon(QIcon(ShellHeaderIcons::back(22, headerText(), rtl)));
    _backButton->setToolTip(texts.back);
    _backButton->setAccessibleName(texts.back);

    _tenantName->setProperty("fullText", QString::fromStdString(_state.tenant.name));
    _libraryName->setProperty("fullText", QString::fromStdString(_state.activeLibrary.name).toUpper());
    elideSelectorNames();
    _libraryName->setStyleSheet(QStringLiteral("color:%1;").arg(headerMuted().name()));
    QPixmap chevron = ControlIcons::chevronDown(16, headerMuted());
    if (_state.libraryMenuOpen) chevron = chevron.transformed(QTransform().rotate(180));
    _chevron->setPixmap(chevron);
    _selector->setEnabled(!_state.libraries.empty());
    _selector->setToolTip(texts.selectLibrary);
    _selector->setAccessibleName(texts.selectLibrary);
    _selector->setStyleSheet(
        _state.libraryMenuOpen
            ? QStringLiteral("QToolButton{border:1.5px solid %1;border-radius:14px;}QToolButton::menu-indicator{image:none;}")
                  .arg(QColor::fromRgba(AppColors::brandTeal).name())
            : QStringLiteral("QToolButton{border:1px solid transparent;border-radius:14px;}QToolButton::menu-indicator{image:none;}"));

    _bell->setIcon(QIcon(ShellHeaderIcons::bell(22, headerText())));
    _bell->setToolTip(texts.notifications);
    _bell->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"));
    _profile->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"));
    const std::string badgeText = inboxBadgeText(_state.unread);
    _badge->setVisible(!badgeText.empty());
    _badge->setText(QString::fromStdString(badgeText));
    _badge->setAccessibleName(texts.unreadNotifications.arg(_state.unread));
    _badge->adjustSize();
    _badge->setMinimumWidth(16);
    const int badgeWidth = std::max(16, _badge->sizeHint().width());
    _badge->setGeometry(rtl ? 3 : _bell->width() - badgeWidth - 3, 3, badgeWidth, 16);
    _bell->setAccessibleName(badgeText.empty() ? texts.notifications
                                               : texts.notifications + QStringLiteral(", ") + _badge->accessibleName());
    refreshProfileTrigger();
}

void ShellHeader::elideSelectorNames() {
    // The names keep one line each, cut with an ellipsis to the selector's width.
    const int textWidth = std::max(40, _selector->width() - 48);
    for (QLabel* label : {_tenantName, _libraryName}) {
        const QString full = label->property("fullText").toString();
        label->setText(elidedInReadingOrder(QFontMetrics(label->font()), full, textWidth));
    }
}

bool ShellHeader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _selector && event->type() == QEvent::Resize) elideSelectorNames();
    return QWidget::eventFilter(watched, event);
}

void ShellHeader::fillLibraryMenu() {
    _libraryMenu->clear();
    for (const auto& library : _state.libraries) {
        auto* item = new LibrarySelectionMenuItem(QString::fromStdString(library.id), QString::fromStdString(library.name),
                                                  library.id == _state.activeLibrary.id, libraryBadge(library.name));
        item->setMinimumHeight(48);
        auto* action = new QWidgetAction(_libraryMenu);
        action->setDefaultWidget(item);
        action->setData(QString::fromStdString(library.id));
        connect(action, &QAction::triggered, this, [this, id = library.id] {
            if (_actions.onSelectLibrary) _actions.onSelectLibrary(id);
        });
        _libraryMenu->addAction(action);
    }
}

void ShellHeader::fillInboxMenu() {
    const ShellHeaderTexts texts = ShellHeaderTexts::current();
    _inboxMenu->clear();
    auto* heading = new QLabel(texts.notifications);
    heading->setObjectName(QStringLiteral("inbox-heading"));
    heading->setFont(AppTheme::textFont(15, QFont::Bold));
    heading->setFixedWidth(280);
    heading->setContentsMargins(14, 10, 14, 6);
    addMenuBlock(_inboxMenu, heading);

    const auto& items = _state.inboxItems;
    if (items.empty() && _state.inboxLoading) {
        auto* loading = new QLabel(texts.loadingNotifications);
        loading->setObjectName(QStringLiteral("inbox-loading"));
        loading->setContentsMargins(14, 8, 14, 10);
        addMenuBlock(_inboxMenu, loading);
        return;
    }
    if (items.empty() && _state.inboxError) {
        auto* retry = _inboxMenu->addAction(QIcon(ControlIcons::warningTriangle(18, QColor::fromRgba(AppColors::error))),
                                            texts.notificationsLoadFailed + QStringLiteral("  ") + texts.retry);
        retry->setObjectName(QStringLiteral("inbox-retry"));
        connect(retry, &QAction::triggered, this, [this] {
            if (_actions.onInboxRetry) _actions.onInboxRetry();
        });
        return;
    }
    if (items.empty()) {
        auto* none = new QLabel(texts.noNewNotifications);
        none->setObjectName(QStringLiteral("inbox-empty"));
        none->setContentsMargins(14, 8, 14, 10);
        addMenuBlock(_inboxMenu, none);
        return;
    }
    const std::size_t shown = std::min<std::size_t>(items.size(), 5);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& item = items[i];
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("inbox-item"));
        block->setFixedWidth(280);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(14, 8, 14, 8);
        column->setSpacing(3);
        if (i > 0) block->setStyleSheet(QStringLiteral("#inbox-item{border-top:1px solid %1;}")
                                            .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name()));
        const QString title = item.title.empty() ? texts.notificationActivity : QString::fromStdString(item.title);
        auto* titleLabel = new QLabel(title);
        titleLabel->setFont(AppTheme::textFont(13, QFont::Bold));
        column->addWidget(titleLabel);
        if (!item.body.empty()) {
            auto* body = new QLabel(QString::fromStdString(item.body));
            body->setWordWrap(true);
            body->setMaximumHeight(QFontMetrics(body->font()).lineSpacing() * 2 + 2);
            body->setFont(AppTheme::textFont(12));
            column->addWidget(body);
        }
        auto* line = new QHBoxLayout;
        auto* member = new QLabel(item.memberName.empty() ? texts.system : QString::fromStdString(item.memberName));
        member->setStyleSheet(QStringLiteral("color:%1;").arg(headerMuted().name()));
        line->addWidget(member, 1);
        if (item.time) {
            auto* when = new QLabel(formatInboxTime(_config, *item.time));
            when->setStyleSheet(QStringLiteral("color:%1;").arg(headerMuted().name()));
            line->addWidget(when);
        }
        column->addLayout(line);
        block->setAccessibleName(title);
        addMenuBlock(_inboxMenu, block);
    }
}

void ShellHeader::fillProfileMenu() {
    const ShellHeaderTexts texts = ShellHeaderTexts::current();
    _profileMenu->clear();
    const std::string role = shellRoleLabel(_config);
    QString second = QString::fromStdString(
        profileSessionValue(_config, _config.sessionDesignation(), _config.adminDesignation()));
    if (second.isEmpty()) second = QString::fromStdString(role);
    if (second.isEmpty()) second = texts.profile;

    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("profile-summary"));
    block->setFixedWidth(210);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(14, 10, 14, 8);
    column->setSpacing(2);
    auto* name = new QLabel(displayName());
    name->setObjectName(QStringLiteral("profile-display-name"));
    name->setFont(AppTheme::textFont(14, QFont::Bold));
    column->addWidget(name);
    auto* secondLine = new QLabel(second);
    secondLine->setStyleSheet(QStringLiteral("color:%1;").arg(headerMuted().name()));
    column->addWidget(secondLine);
    if (!role.empty()) {
        auto* roleRow = new QHBoxLayout;
        roleRow->setSpacing(6);
        roleRow->addWidget(new SessionRoleIcon(_config.sessionRole(), 13));
        roleRow->addWidget(new QLabel(texts.roleLine.arg(QString::fromStdString(role))), 1);
        column->addLayout(roleRow);
    }
    addMenuBlock(_profileMenu, block);
    _profileMenu->addSeparator();
    auto* edit = _profileMenu->addAction(QIcon(ShellHeaderIcons::person(18, headerText())), texts.editProfile);
    edit->setObjectName(QStringLiteral("profile-menu-edit"));
    edit->setData(QStringLiteral("profile"));
    connect(edit, &QAction::triggered, this, [this] {
        if (_actions.onEditProfile) _actions.onEditProfile();
    });
    auto* logout = _profileMenu->addAction(QIcon(ShellHeaderIcons::logout(18, QColor::fromRgba(AppColors::error))),
                                           texts.logout);
    logout->setObjectName(QStringLiteral("profile-menu-logout"));
    logout->setData(QStringLiteral("logout"));
    connect(logout, &QAction::triggered, this, [this] {
        if (_actions.onLogout) _actions.onLogout();
    });
}

void ShellHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _windowWatch->follow();
}

void ShellHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::LayoutDirectionChange) {
        refresh();
    }
}

void ShellHeader::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    paintHeaderBar(*this);
}

}  // namespace shelvora

#include "moc_shell_header.cpp"
