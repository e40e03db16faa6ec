#include "features/dashboard/presentation/scan_desk_header.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/library_selection_menu_item.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_elision.h"
#include "core/widgets/width_watch.h"
#include "features/dashboard/presentation/shell_header_icons.h"

namespace shelvora {

namespace {

QColor scanDeskText() { return QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).text); }
QColor scanDeskMuted() { return QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText); }

QToolButton* scanDeskButton(QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(20, 20));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace

const std::vector<std::string>& ScanDeskHeader::deskModes() {
    static const std::vector<std::string> kModes{"issue", "return", "renew", "reserve"};
    return kModes;
}

std::string ScanDeskHeader::deskModeKey(const std::string& mode) {
    return mode == "return" || mode == "renew" || mode == "reserve" ? mode : "issue";
}

ScanDeskHeader::ScanDeskHeader(Actions actions, QWidget* parent) : QWidget(parent), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("scanDeskHeader"));
    _windowWatch = new WindowWidthWatch(*this, [this](int width) { arrangeFor(width); });
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(12, 6, 12, 6);
    _back = scanDeskButton(this, "scan-desk-back");
    connect(_back, &QToolButton::clicked, this, [this] {
        if (_actions.onBack) _actions.onBack();
    });

    _selector = new QToolButton(this);
    _selector->setObjectName(QStringLiteral("scan-desk-library-selector-trigger"));
    _selector->setFixedHeight(52);
    _selector->setPopupMode(QToolButton::InstantPopup);
    auto* row = new QHBoxLayout(_selector);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);
    _logo = new QLabel(_selector);
    _logo->setFixedSize(36, 36);
    _logo->setAlignment(Qt::AlignCenter);
    // One line each, so a script with tall letters keeps both lines inside the selector.
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    _names = new QLabel(_selector);
    _names->setObjectName(QStringLiteral("scan-desk-tenant-name"));
    _names->setFont(AppTheme::textFont(14, QFont::Bold));
    _libraryLine = new QLabel(_selector);
    _libraryLine->setObjectName(QStringLiteral("scan-desk-library-name"));
    _libraryLine->setFont(AppTheme::textFont(10, QFont::DemiBold));
    names->addWidget(_names);
    names->addWidget(_libraryLine);
    _chevron = new QLabel(_selector);
    _chevron->setObjectName(QStringLiteral("scan-desk-library-selector-chevron"));
    row->addWidget(_logo);
    row->addLayout(names, 1);
    row->addSpacing(8 - 10);
    row->addWidget(_chevron);
    for (QLabel* label : {_logo, _names, _libraryLine, _chevron}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Long names are cut with an ellipsis at the selector's edge instead of widening the bar.
    for (QLabel* label : {_names, _libraryLine}) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    WidthWatch::follow(_selector, [this](int) { fitNames(); });
    _menu = new QMenu(_selector);
    _menu->setObjectName(QStringLiteral("scan-desk-library-menu"));
    _selector->setMenu(_menu);
    connect(_menu, &QMenu::aboutToShow, this, [this] {
        fillContextMenu();
        if (_actions.onContextMenuOpen) _actions.onContextMenuOpen(true);
    });
    connect(_menu, &QMenu::aboutToHide, this, [this] {
        if (_actions.onContextMenuOpen) _actions.onContextMenuOpen(false);
    });

    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("circulation-desk-mobile-title"));
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    // The title and chips scroll sideways in whatever width the bar leaves them.
    _modeStrip = new QScrollArea(this);
    _modeStrip->setObjectName(QStringLiteral("scan-desk-mode-strip"));
    _modeStrip->setFrameShape(QFrame::NoFrame);
    _modeStrip->setWidgetResizable(true);
    _modeStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _modeStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _modeStrip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _modeStrip->setStyleSheet(QStringLiteral("QScrollArea#scan-desk-mode-strip, QScrollArea#scan-desk-mode-strip > QWidget > "
                                             "QWidget { background: transparent; border: none; }"));
    auto* strip = new QWidget;
    _stripRow = new QHBoxLayout(strip);
    _stripRow->setContentsMargins(0, 0, 0, 0);
    _stripRow->setSpacing(0);
    _modeStrip->setWidget(strip);
    _chips = new QWidget(strip);
    auto* chipRow = new QHBoxLayout(_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (const auto& mode : deskModes()) {
        auto* chip = new QPushButton(_chips);
        chip->setObjectName(QStringLiteral("desk-mode-") + QString::fromStdString(mode));
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, mode] {
            if (_actions.onDeskModeChanged) _actions.onDeskModeChanged(mode);
            refresh();
        });
        chipRow->addWidget(chip);
    }
    _settings = scanDeskButton(this, "scan-desk-settings");
    connect(_settings, &QToolButton::clicked, this, [this] {
        if (_actions.onDeskSettings) _actions.onDeskSettings();
    });
    _guide = scanDeskButton(this, "scan-desk-guide");
    connect(_guide, &QToolButton::clicked, this, [this] {
        if (_actions.onGuide) _actions.onGuide();
    });
    arrangeFor(1280);
}

QPushButton* ScanDeskHeader::chip(const std::string& mode) const {
    return _chips->findChild<QPushButton*>(QStringLiteral("desk-mode-") + QString::fromStdString(mode));
}

void ScanDeskHeader::setState(const ShellHeaderState& state, const std::string& deskMode) {
    _state = state;
    _deskMode = deskModeKey(deskMode);
    refresh();
}

void ScanDeskHeader::arrangeFor(int windowWidth) {
    if (windowWidth == _windowWidth) return;
    _windowWidth = windowWidth;
    _layout = scanDeskLayout(windowWidth);
    setFixedHeight(_layout.height);
    while (_grid->count() > 0) delete _grid->takeAt(0);
    const bool settings = _actions.onDeskSettings || _actions.showDeskSettings;
    _settings->setVisible(settings);
    if (_layout.twoRows) {
        _selector->setMinimumWidth(0);
        _selector->setMaximumWidth(QWIDGETSIZE_MAX);
        auto* first = new QHBoxLayout;
        first->setSpacing(8);
        first->addWidget(_back);
        first->addWidget(_selector, 1);
        if (settings) first->addWidget(_settings);
        first->addWidget(_guide);
        while (QLayoutItem* item = _stripRow->takeAt(0)) delete item;
        _stripRow->addWidget(_chips);
        _stripRow->addStretch(1);
        auto* second = new QHBoxLayout;
        second->setSpacing(12);
        second->addWidget(_title);
        second->addWidget(_modeStrip, 1);
        _grid->addLayout(first, 0, 0);
        _grid->addLayout(second, 1, 0);
        _grid->setVerticalSpacing(4);
    } else {
        _selector->setFixedWidth(_layout.selectorWidth);
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        line->addWidget(_back);
        line->addSpacing(_layout.leadingGap);
        line->addWidget(_selector);
        line->addSpacing(_layout.trailingGap);
        while (QLayoutItem* item = _stripRow->takeAt(0)) delete item;
        _stripRow->addWidget(_title);
        _stripRow->addSpacing(8);
        _stripRow->addWidget(_chips);
        _stripRow->addStretch(1);
        line->addWidget(_modeStrip, 1);
        if (settings) line->addWidget(_settings);
        line->addSpacing(8);
        line->addWidget(_guide);
        _grid->addLayout(line, 0, 0);
    }
    refresh();
    fitTitle();
}

// In two rows the title steps down to a smaller size when its share of the row is too narrow.
void ScanDeskHeader::fitTitle() {
    TextRole role = TextRole::TitleLarge;
    if (_layout.twoRows) {
        const int share = std::max(width(), _windowWidth) * 2 / 5;
        for (TextRole candidate : {TextRole::TitleLarge, TextRole::TitleMedium, TextRole::BodyMedium}) {
            role = candidate;
            AppTheme::setTextRole(_title, role);
            if (_title->fontMetrics().horizontalAdvance(_title->text()) <= share) break;
        }
    } else {
        AppTheme::setTextRole(_title, role);
    }
}

void ScanDeskHeader::fillContextMenu() {
    _menu->clear();
    for (const auto& library : _state.libraries) {
        auto* item = new LibrarySelectionMenuItem(QString::fromStdString(library.id), QString::fromStdString(library.name),
                                                  library.id == _state.activeLibrary.id);
        auto* action = new QWidgetAction(_menu);
        action->setDefaultWidget(item);
        connect(action, &QAction::triggered, this, [this, id = library.id] {
            if (_actions.onSelectLibrary) _actions.onSelectLibrary(id);
        });
        _menu->addAction(action);
    }
}

void ScanDeskHeader::refresh() {
    const auto& t = LocalizationScope::current().dashboardShell();
    const QColor text = scanDeskText();
    const QString teal = QColor::fromRgba(AppColors::brandTeal).name();
    _back->setIcon(QIcon(ShellHeaderIcons::back(20, text, layoutDirection() == Qt::RightToLeft)));
    _back->setToolTip(LocalizationScope::text(t.back));
    _back->setAccessibleName(_back->toolTip());
    QPixmap logo;
    if (_state.logoFile) logo.load(QString::fromStdString(_state.logoFile->string()));
    _logo->setPixmap(logo.isNull() ? ShellHeaderIcons::library(20, QColor::fromRgba(AppColors::brandTeal))
                                   : logo.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    _logo->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;")
                             .arg(AppColors::withOpacity(AppColors::brandTeal, 0.14).name(QColor::HexArgb)));
    _names->setProperty("fullText", QString::fromStdString(_state.tenant.name));
    _libraryLine->setProperty("fullText", QString::fromStdString(_state.activeLibrary.name).toUpper());
    _libraryLine->setStyleSheet(QStringLiteral("color:%1;").arg(scanDeskMuted().name()));
    fitNames();
    QPixmap chevron = ControlIcons::chevronDown(16, text);
    if (_state.libraryMenuOpen) chevron = chevron.transformed(QTransform().rotate(180));
    _chevron->setPixmap(chevron);
    _selector->setToolTip(LocalizationScope::text(t.selectLibrary));
    _selector->setStyleSheet(
        QStringLiteral("QToolButton{border:%1;border-radius:14px;}QToolButton::menu-indicator{image:none;}")
            .arg(_state.libraryMenuOpen ? QStringLiteral("1.5px solid ") + teal : QStringLiteral("1px solid transparent")));
    _title->setText(LocalizationScope::text(t.circulationDesk));
    const std::pair<const char*, std::string_view> labels[] = {
        {"issue", t.deskIssue}, {"return", t.deskReturn}, {"renew", t.deskRenew}, {"reserve", t.deskReserve}};
    for (const auto& [mode, label] : labels) {
        QPushButton* button = chip(mode);
        const bool selected = _deskMode == mode;
        button->setChecked(selected);
        button->setText((selected ? QStringLiteral("✓ ") : QString()) + LocalizationScope::text(label));
        button->setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;color:white;border-radius:16px;padding:6px 14px;}").arg(teal)
                                       : QStringLiteral("QPushButton{border:1px solid %1;border-radius:16px;padding:6px 14px;color:%2;background:transparent;}")
                                             .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name(), text.name()));
    }
    // In a strip too narrow for every chip, the chosen mode is the one kept in view.
    if (QPushButton* chosen = chip(_deskMode); chosen && _modeStrip->isVisible()) _modeStrip->ensureWidgetVisible(chosen, 8, 0);
    _settings->setIcon(QIcon(ShellHeaderIcons::settings(20, text)));
    _settings->setToolTip(LocalizationScope::text(t.deskSettings));
    _settings->setEnabled(static_cast<bool>(_actions.onDeskSettings));
    _guide->setIcon(QIcon(ShellHeaderIcons::guide(20, text)));
    _guide->setToolTip(LocalizationScope::text(t.guide));
    _guide->setEnabled(static_cast<bool>(_actions.onGuide));
}

void ScanDeskHeader::fitNames() {
    // Room beside the logo and the chevron.
    const int textWidth = std::max(40, _selector->width() - 8 - 36 - 10 - 16 - 8 - 8);
    for (QLabel* label : {_names, _libraryLine}) {
        label->setText(elidedInReadingOrder(QFontMetrics(label->font()), label->property("fullText").toString(), textWidth));
    }
}

void ScanDeskHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _windowWatch->follow();
}

void ScanDeskHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_layout.twoRows) fitTitle();
}

void ScanDeskHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        refresh();
        fitTitle();
    }
}

void ScanDeskHeader::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    paintHeaderBar(*this);
}

}  // namespace shelvora

#include "moc_scan_desk_header.cpp"
