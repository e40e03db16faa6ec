#include "features/dashboard/presentation/navigation_sidebar.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/navigation_texts.h"
#include "core/models/navigation_counts.h"
#include "core/theme/app_logo.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/navigation_sidebar_row.h"
#include "features/dashboard/presentation/shell_header_icons.h"

namespace shelvora {

namespace {

const NavigationTexts& sidebarTexts() { return navigationTexts(LocalizationScope::current().language()); }

QString sidebarText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

QToolButton* sidebarIconButton(const QPixmap& pixmap, const QString& tip, const char* name) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(ControlIcons::icon(pixmap));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QLabel* sidebarLogo(int mark, int tile) {
    auto* logo = new QLabel;
    logo->setFixedSize(tile, tile);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(AppLogo::pixmap(QSize(mark, mark), 2.0));
    logo->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.08); border-radius: 8px;"));
    return logo;
}

}  // namespace

NavigationSidebar::NavigationSidebar(NavigationSidebarActions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("navigation-sidebar"));
    setAttribute(Qt::WA_StyledBackground, false);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    rebuild();
}

namespace {

// Everything the rows show except their counts.
std::string rowsKey(const NavigationSidebarState& state) {
    std::string key = state.preference.view + (state.wide ? "|w" : "|n") + (state.drawer ? "d" : "p");
    const auto target = [](const std::optional<NavigationTarget>& t) {
        if (!t) return std::string("-");
        std::string text = t->page + "/" + t->view;
        for (const auto& section : t->sections) text += "," + section;
        return text;
    };
    if (state.preference.view == NavigationPreference::kViewQuick) {
        for (const auto& destination : quickViewDestinations(state.catalogue.quick, state.preference)) {
            key += "\n" + destination.id + "\t" + destination.icon + "\t" + destination.label + "\t" +
                   target(destination.target);
        }
        return key;
    }
    for (const auto& row : state.catalogue.all) {
        key += "\n" + std::to_string(static_cast<int>(row.kind)) + "\t" + row.icon + "\t" + row.label + "\t" +
               (row.active ? "a" : "-") + (row.expanded ? "e" : "-") + "\t" + row.countKey + "\t" + target(row.target);
    }
    return key;
}

}  // namespace

void NavigationSidebar::setState(NavigationSidebarState state) {
    const bool onlyCounts = _scroll && rowsKey(state) == _builtRows;
    _state = std::move(state);
    if (onlyCounts) {
        refreshCounts();
        return;
    }
    rebuild();
}

void NavigationSidebar::refreshCounts() {
    if (!_scroll || !_scroll->widget()) return;
    for (auto* row : _scroll->widget()->findChildren<NavigationSidebarRow*>()) {
        const std::string key = row->property("countKey").toString().toStdString();
        if (key.empty() || row->look().chevronExpanded) continue;
        const auto found = _state.counts.find(key);
        if (found == _state.counts.end()) {
            row->setCount(std::nullopt, QString());
        } else {
            row->setCount(found->second, QString::fromStdString(compactNavigationCount(found->second)));
        }
    }
}

void NavigationSidebar::paintEvent(QPaintEvent*) {
    // The sidebar keeps its dark surface in both themes, so the white and teal brand reads on it.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x0F, 0x17, 0x2A));
}

void NavigationSidebar::rebuild() {
    QString focusedLabel;
    if (auto* focused = qobject_cast<NavigationSidebarRow*>(focusWidget()); focused && isAncestorOf(focused)) {
        focusedLabel = focused->look().label;
    }
    _builtRows = rowsKey(_state);
    // The header and the view selector are made anew; the scroll area stays, with its position.
    while (_layout->count() > 0) {
        QLayoutItem* item = _layout->itemAt(0);
        if (_scroll && item->widget() == _scroll) break;
        _layout->takeAt(0);
        // Detached at once so nothing finds the old rows; deleted later, since a row's own click may be running.
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    int headerIndex = 0;
    _layout->insertWidget(headerIndex++, buildHeader());
    if (_state.wide) _layout->insertWidget(headerIndex++, buildViewSelector());

    if (!_scroll) {
        _scroll = new QScrollArea;
        _scroll->setObjectName(QStringLiteral("navigation-list"));
        _scroll->setWidgetResizable(true);
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        _layout->addWidget(_scroll, 1);
    }
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 8, 0, 8);
    list->setSpacing(2);

    if (_state.preference.view == NavigationPreference::kViewQuick) {
        for (const auto& destination : quickViewDestinations(_state.catalogue.quick, _state.preference)) {
            const auto target = destination.target;
            const QString label = QString::fromStdString(destination.label);
            addRow(list, QString::fromStdString(destination.icon), label, false, destination.id == "dashboard", std::nullopt,
                   std::string(quickCountKey(destination.id)), [this, target, label] {
                       if (target && _actions.open) _actions.open(*target, label);
                   });
        }
    } else {
        for (const auto& row : _state.catalogue.all) {
            std::function<void()> tap;
            std::optional<bool> chevron;
            if (row.kind == NavigationRowKind::GroupHeader) {
                chevron = row.expanded;
                const auto group = *row.group;
                tap = [this, group] {
                    if (_actions.toggleGroup) _actions.toggleGroup(group);
                };
            } else if (row.target) {
                const auto target = *row.target;
                const QString label = QString::fromStdString(row.label);
                tap = [this, target, label] {
                    if (_actions.open) _actions.open(target, label);
                };
            }
            addRow(list, QString::fromStdString(row.icon), QString::fromStdString(row.label),
                   row.kind == NavigationRowKind::GroupEntry, row.active, chevron, row.countKey, std::move(tap));
        }
    }
    list->addStretch(1);
    placeRows(body);

    if (!focusedLabel.isEmpty()) {
        for (auto* row : body->findChildren<NavigationSidebarRow*>()) {
            if (row->look().label == focusedLabel) {
                row->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void NavigationSidebar::placeRows(QWidget* body) {
    const int position = _scroll->verticalScrollBar()->value();
    if (QWidget* old = _scroll->takeWidget()) {
        old->hide();
        old->deleteLater();  // a row's own click may be running
    }
    _scroll->setWidget(body);
    // The new rows are laid out before the old position is put back.
    body->adjustSize();
    _scroll->widget()->layout()->activate();
    _scroll->verticalScrollBar()->setRange(0, std::max(0, body->sizeHint().height() - _scroll->viewport()->height()));
    _scroll->verticalScrollBar()->setValue(position);
}

void NavigationSidebar::addRow(QVBoxLayout* list, const QString& icon, const QString& label, bool subItem, bool active,
                               std::optional<bool> chevron, const std::string& countKey, std::function<void()> onTap) {
    NavigationSidebarRow::Look look;
    look.iconKey = icon;
    look.label = label;
    look.subItem = subItem;
    look.active = active;
    look.wide = _state.wide;
    look.chevronExpanded = chevron;
    // A header shows its chevron, never a count.
    if (!chevron && !countKey.empty()) {
        if (const auto found = _state.counts.find(countKey); found != _state.counts.end()) {
            look.count = found->second;
            look.compactCount = QString::fromStdString(compactNavigationCount(found->second));
        }
    }
    auto* row = new NavigationSidebarRow(std::move(look));
    row->setObjectName(QStringLiteral("navigation-row"));
    row->setProperty("countKey", QString::fromStdString(countKey));
    if (onTap) connect(row, &QAbstractButton::clicked, row, [tap = std::move(onTap)] { tap(); });
    list->addWidget(row);
}

QWidget* NavigationSidebar::buildHeader() {
    const auto& texts = sidebarTexts();
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("navigation-header"));
    header->setFixedHeight(100);
    auto* row = new QHBoxLayout(header);
    const QColor slate(0x94, 0xA3, 0xB8);
    if (!_state.wide) {
        row->setContentsMargins(0, 0, 0, 0);
        auto* column = new QVBoxLayout;
        column->setSpacing(8);
        column->setAlignment(Qt::AlignCenter);
        auto* expand = sidebarIconButton(ShellHeaderIcons::menu(20, slate), sidebarText(texts.expandSidebar), "navigation-expand");
        connect(expand, &QToolButton::clicked, this, [this] {
            if (_actions.expand) _actions.expand();
        });
        column->addWidget(expand, 0, Qt::AlignHCenter);
        column->addWidget(sidebarLogo(22, 32), 0, Qt::AlignHCenter);
        row->addLayout(column);
        return header;
    }
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(12);
    row->addWidget(sidebarLogo(28, 40));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* maker = new QLabel(QStringLiteral("Brevant"));
    auto* product = new QLabel(QStringLiteral("Shelvora"));
    maker->setStyleSheet(QStringLiteral("color: #FFFFFF; font-weight: 900; font-size: 15px;"));
    product->setStyleSheet(QStringLiteral("color: #14B8A6; font-weight: 900; font-size: 15px;"));
    names->addStretch(1);
    names->addWidget(maker);
    names->addWidget(product);
    names->addStretch(1);
    row->addLayout(names, 1);
    QToolButton* button = _state.drawer
        ? sidebarIconButton(ControlIcons::close(20, slate), sidebarText(texts.closeMenu), "navigation-close")
        : sidebarIconButton(ShellHeaderIcons::back(20, slate, layoutDirection() == Qt::RightToLeft),
                            sidebarText(texts.collapseSidebar), "navigation-collapse");
    connect(button, &QToolButton::clicked, this, [this] {
        if (_state.drawer && _actions.close) _actions.close();
        if (!_state.drawer && _actions.collapse) _actions.collapse();
    });
    row->addWidget(button);
    return header;
}

QWidget* NavigationSidebar::buildViewSelector() {
    const auto& texts = sidebarTexts();
    auto* selector = new QWidget;
    selector->setObjectName(QStringLiteral("navigation-view-selector"));
    auto* row = new QHBoxLayout(selector);
    row->setContentsMargins(16, 0, 16, 4);
    row->setSpacing(4);
    const bool quick = _state.preference.view == NavigationPreference::kViewQuick;
    auto addChoice = [&](std::string_view label, const char* view, bool chosen) {
        auto* button = new QPushButton(sidebarText(label));
        button->setObjectName(QStringLiteral("navigation-view-") + QString::fromLatin1(view));
        button->setCheckable(true);
        button->setChecked(chosen);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { color: #94A3B8; background: transparent; border: 1px solid #334155; border-radius: 8px; padding: 4px 10px; }"
            "QPushButton:checked { color: #14B8A6; background: rgba(20,184,166,0.10); border-color: #14B8A6; }"
            "QPushButton:focus { border-color: #5EEAD4; }"));
        connect(button, &QPushButton::clicked, this, [this, view] {
            if (_actions.chooseView) _actions.chooseView(view);
        });
        row->addWidget(button, 1);
    };
    addChoice(texts.allView, NavigationPreference::kViewAll, !quick);
    addChoice(texts.quickView, NavigationPreference::kViewQuick, quick);
    if (!quick) return selector;

    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(selector);
    auto* customize = new QPushButton(sidebarText(texts.customizeQuick));
    customize->setObjectName(QStringLiteral("navigation-customize-quick"));
    customize->setIcon(ControlIcons::icon(ShellHeaderIcons::settings(16, QColor(0x14, 0xB8, 0xA6))));
    customize->setCursor(Qt::PointingHandCursor);
    customize->setStyleSheet(QStringLiteral(
        "QPushButton { color: #14B8A6; background: transparent; border: none; padding: 6px 16px; text-align: left; }"
        "QPushButton:focus { text-decoration: underline; }"));
    connect(customize, &QPushButton::clicked, this, [this] {
        if (_actions.customizeQuick) _actions.customizeQuick();
    });
    column->addWidget(customize);
    return block;
}

}  // namespace shelvora

#include "moc_navigation_sidebar.cpp"
