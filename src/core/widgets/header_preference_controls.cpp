#include "core/widgets/header_preference_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <iterator>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/services/theme_preference_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/after_restyle.h"
#include "core/widgets/app_dropdown_item_surface.h"
#include "core/widgets/async_task.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"

namespace shelvora {

namespace {

using LocalizationScope::text;

struct ThemeEntry {
    ThemeMode mode;
    std::string_view (AppLocalizations::*label)() const;
    QPixmap (*icon)(int, const QColor&);
};

const ThemeEntry kThemeEntries[] = {
    {ThemeMode::Light, &AppLocalizations::controls_themeLight, &ControlIcons::sun},
    {ThemeMode::Dark, &AppLocalizations::controls_themeDark, &ControlIcons::moon},
    {ThemeMode::System, &AppLocalizations::controls_themeSystem, &ControlIcons::monitor},
};

// The same in every interface language: each language by its own name.
const std::pair<const char*, const char*> kLanguages[] = {{"en", "English"}, {"bn", "বাংলা"}, {"ar", "العربية"}};

// A menu entry drawn on the drop-down surface; highlighted while the menu's keyboard or pointer
// rests on it, and chosen by a click (the menu handles Enter itself).
class MenuEntry : public AppDropdownItemSurface {
public:
    MenuEntry(QWidget* row, bool selected, bool divider, QMenu* menu, QWidgetAction* action)
        : AppDropdownItemSurface(row, selected, divider), _menu(menu), _action(action) {
        setMouseTracking(true);
        setMinimumWidth(200);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (_menu->activeAction() == _action) {
            QPainter painter(this);
            painter.fillRect(rect(), AppColors::withOpacity(AppColors::brandTeal, AppTheme::isDarkActive() ? 0.14 : 0.08));
        }
        AppDropdownItemSurface::paintEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        _menu->close();
        _action->trigger();
    }

private:
    QMenu* _menu;
    QWidgetAction* _action;
};

QWidgetAction* addEntry(QMenu* menu, const QString& name, QWidget* row, bool selected, bool divider) {
    auto* action = new QWidgetAction(menu);
    auto* entry = new MenuEntry(row, selected, divider, menu, action);
    entry->setObjectName(name);
    action->setDefaultWidget(entry);
    action->setText(row->accessibleName());
    action->setCheckable(true);
    action->setChecked(selected);
    menu->addAction(action);
    QObject::connect(menu, &QMenu::hovered, entry, [entry] { entry->update(); });
    return action;
}

// An entry's row: an optional icon, the label (bold when selected) and a check mark on the
// selected entry.
QWidget* menuRow(const QPixmap& icon, const QString& label, bool selected, const QColor& labelColour) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel(row);
        iconLabel->setPixmap(icon);
        layout->addWidget(iconLabel);
    }
    auto* text = new QLabel(label, row);
    text->setFont(AppTheme::textFont(14, selected ? QFont::Bold : QFont::Medium));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(labelColour.name()));
    layout->addWidget(text, 1);
    auto* check = new QLabel(row);
    check->setFixedSize(18, 18);
    if (selected) check->setPixmap(ControlIcons::check(18, QColor::fromRgba(AppColors::brandTeal)));
    layout->addWidget(check);
    row->setAccessibleName(label);
    return row;
}

QToolButton* headerButton(int size, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setFixedSize(size, size);
    button->setIconSize(QSize(20, 20));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: %1px; padding: 0; } "
                                         "QToolButton::menu-indicator { image: none; width: 0; }")
                              .arg(size / 2));
    return button;
}

}  // namespace

HeaderPreferenceControls::HeaderPreferenceControls(AppConfig& config, PreferencesProvider preferences,
                                                   AppConfigNotifier* notifier, bool compact, QWidget* parent)
    : QWidget(parent), _config(config), _preferences(std::move(preferences)), _compact(compact) {
    setObjectName(QStringLiteral("headerPreferenceControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const int size = compact ? 38 : 42;
    _themeButton = headerButton(size, this);
    _themeButton->setObjectName(QStringLiteral("header-theme-button"));
    _languageButton = headerButton(size, this);
    _languageButton->setObjectName(QStringLiteral("header-language-button"));
    row->addWidget(_themeButton);
    row->addWidget(_languageButton);
    _themeMenu = new QMenu(this);
    _themeMenu->setObjectName(QStringLiteral("header-theme-menu"));
    _languageMenu = new QMenu(this);
    _languageMenu->setObjectName(QStringLiteral("header-language-menu"));
    _themeButton->setMenu(_themeMenu);
    _languageButton->setMenu(_languageMenu);
    connect(_themeMenu, &QMenu::aboutToShow, this, &HeaderPreferenceControls::rebuildMenus);
    connect(_languageMenu, &QMenu::aboutToShow, this, &HeaderPreferenceControls::rebuildMenus);
    if (notifier) connect(notifier, &AppConfigNotifier::changed, this, &HeaderPreferenceControls::configChanged);
    rebuildMenus();
    configChanged();
}

HeaderPreferenceControls::~HeaderPreferenceControls() = default;

void HeaderPreferenceControls::configChanged() {
    refreshButtons();
    rebuildMenus();
    restoreTheme();
}

void HeaderPreferenceControls::restoreTheme() {
    if (!_preferences) return;
    // Only the scope is read here; the restore itself reads the store on a worker.
    const std::string scope = ThemePreferenceService::scopeOf(_config);
    if (_restoredScope == scope) return;
    _restoredScope = scope;
    QTimer::singleShot(0, this, [this] {
        runInBackground(
            this, [config = &_config, preferences = _preferences] { ThemePreferenceService(*config, preferences()).restore(); },
            [] {}, {}, BackgroundOptions{.pool = _pool});
    });
}

void HeaderPreferenceControls::selectTheme(ThemeMode mode) {
    if (_saving || mode == _config.themeMode()) return;
    _saving = true;
    _themeButton->setEnabled(false);
    _spinner = new ButtonIconSpinner(_themeButton, QColor::fromRgba(AppColors::brandTeal));
    auto finish = [this] {
        _saving = false;
        delete _spinner.data();
        _themeButton->setEnabled(true);
        refreshButtons();
    };
    runInBackground(
        this,
        [config = &_config, preferences = _preferences, mode] {
            UserPreferenceBackend& store = preferences();
            ThemePreferenceService(*config, store).save(mode);
        },
        finish,
        [this, finish](std::exception_ptr failure) {
            SupportLogger::error("HeaderPreferenceControls", "save theme preference", failureLogText(failure));
            finish();
            showAppNotification(this, text(LocalizationScope::current().controls_preferenceSaveFailed()),
                                AppNotificationType::error);
        },
        BackgroundOptions{.pool = _pool});
}

void HeaderPreferenceControls::selectLanguage(const std::string& code) {
    // Also for the current language: the same steps run again.
    runInBackground(this, [config = &_config, code] { config->setLanguage(code); }, [] {}, {},
                    BackgroundOptions{.pool = _pool});
}

void HeaderPreferenceControls::refreshButtons() {
    const AppLocalizations& texts = LocalizationScope::current();
    _themeButton->setToolTip(text(texts.controls_theme()));
    _themeButton->setAccessibleName(text(texts.controls_theme()));
    _languageButton->setToolTip(text(texts.controls_selectLanguage()));
    _languageButton->setAccessibleName(text(texts.controls_selectLanguage()));
    const bool dark = AppTheme::isDarkActive();
    _styledDark = dark;
    const QColor colour = QColor::fromRgba(AppColors::forTheme(dark).text);
    if (!_saving) {
        // System shows its own mark; otherwise the mode a click would switch to.
        const ThemeMode mode = _config.themeMode();
        const QPixmap icon = mode == ThemeMode::System ? ControlIcons::monitor(20, colour)
                             : dark                    ? ControlIcons::sun(20, colour)
                                                       : ControlIcons::moon(20, colour);
        _themeButton->setIcon(ControlIcons::icon(icon));
    }
    _languageButton->setIcon(ControlIcons::icon(ControlIcons::translate(20, colour)));
}

void HeaderPreferenceControls::rebuildMenus() {
    const AppLocalizations& texts = LocalizationScope::current();
    const bool dark = AppTheme::isDarkActive();
    const QColor textColour = QColor::fromRgba(AppColors::forTheme(dark).text);
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);

    _themeMenu->clear();
    const ThemeMode current = _config.themeMode();
    const int themeCount = static_cast<int>(std::size(kThemeEntries));
    for (int i = 0; i < themeCount; ++i) {
        const ThemeEntry& entry = kThemeEntries[i];
        const bool selected = entry.mode == current;
        QWidget* row = menuRow(entry.icon(18, selected ? teal : textColour), text((texts.*entry.label)()), selected,
                               selected ? teal : textColour);
        const QString name = QStringLiteral("header-theme-option-") + QString::fromUtf8(themeModeName(entry.mode).data());
        QWidgetAction* action = addEntry(_themeMenu, name, row, selected, i < themeCount - 1);
        connect(action, &QAction::triggered, this, [this, mode = entry.mode] { selectTheme(mode); });
    }

    _languageMenu->clear();
    const std::string language = _config.language();
    for (const auto& [code, name] : kLanguages) {
        const bool selected = language == code;
        QWidget* row = menuRow(QPixmap(), QString::fromUtf8(name), selected, textColour);
        QWidgetAction* action = addEntry(_languageMenu, QStringLiteral("header-language-option-") + QLatin1String(code), row,
                                         selected, std::string_view(code) != "ar");
        connect(action, &QAction::triggered, this, [this, code = std::string(code)] { selectLanguage(code); });
    }
}

void HeaderPreferenceControls::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const bool themeChanged = event->type() == QEvent::PaletteChange && _styledDark != AppTheme::isDarkActive();
    if (event->type() != QEvent::LanguageChange && !themeChanged) return;
    // The menus' entries are replaced after the application's restyle walk, never under it.
    runAfterRestyle(this, "menus", [this] {
        refreshButtons();
        rebuildMenus();
    });
}

}  // namespace shelvora

#include "moc_header_preference_controls.cpp"
