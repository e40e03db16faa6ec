#include "core/widgets/table_action_popup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/table_action_menu_rules.h"

namespace shelvora {

namespace {

const AppColors::ThemeColors& actionColours() { return AppColors::forTheme(AppTheme::isDarkActive()); }

// Runs a chosen, enabled entry once its menu has gone.
void runChosenAction(const std::optional<TableActionItem>& chosen) {
    if (!chosen || !chosen->enabled || !chosen->onSelected) return;
    auto action = chosen->onSelected;
    QTimer::singleShot(0, qApp, [action] { action(); });
}

}  // namespace

TableActionEntry::TableActionEntry(const TableActionItem& item, int height, QWidget* parent)
    : QAbstractButton(parent), _item(item), _height(height) {
    setText(item.label);
    setEnabled(item.enabled);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(item.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!item.tooltip.isEmpty()) setToolTip(item.tooltip);
    setAccessibleName(item.label);
    setMinimumHeight(height);
}

QSize TableActionEntry::sizeHint() const {
    QFont font = AppTheme::textFont(14, QFont::Black);
    const int text = QFontMetrics(font).horizontalAdvance(_item.label);
    return {16 + 18 + 10 + text + 16, _height};
}

void TableActionEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& colours = actionColours();
    if ((_hovered || hasFocus()) && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(AppColors::brandTeal, 0.10));
        p.drawRoundedRect(rect().adjusted(4, 2, -4, -2), 10, 10);
    }
    QColor colour = _item.destructive ? QColor::fromRgba(AppColors::error) : QColor::fromRgba(colours.text);
    if (!isEnabled()) colour.setAlphaF(0.38f);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect iconBox = QStyle::alignedRect(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, QSize(18, 18),
                                              rect().adjusted(16, 0, -16, 0));
    if (!_item.icon.isNull()) {
        QPixmap pixmap = _item.icon.pixmap(QSize(18, 18), devicePixelRatioF());
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), colour);
        tint.end();
        p.drawPixmap(iconBox, pixmap);
    }
    p.setPen(colour);
    p.setFont(AppTheme::textFont(14, QFont::Black));
    const QRect textBox = rtl ? QRect(16, 0, iconBox.left() - 10 - 16, height()) : QRect(iconBox.right() + 11, 0, width() - iconBox.right() - 27, height());
    p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), _item.label);
}

void TableActionEntry::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (isEnabled()) click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TableActionEntry::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TableActionEntry::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

TableActionList::TableActionList(const std::vector<TableActionItem>& items, int entryHeight, std::function<void()> onChosen,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);
    for (const TableActionItem& item : items) {
        auto* entry = new TableActionEntry(item, entryHeight, this);
        entry->installEventFilter(this);
        connect(entry, &QAbstractButton::clicked, this, [this, entry, onChosen] {
            if (!entry->item().enabled) return;
            _chosen = entry->item();
            if (onChosen) onChosen();
        });
        layout->addWidget(entry);
        _entries.push_back(entry);
    }
}

void TableActionList::focusFirst() {
    for (TableActionEntry* entry : _entries) {
        if (entry->isEnabled()) {
            entry->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    setFocus(Qt::PopupFocusReason);
}

bool TableActionList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Down && key != Qt::Key_Up) return false;
    const auto at = std::find(_entries.begin(), _entries.end(), watched);
    if (at == _entries.end()) return false;
    const int count = static_cast<int>(_entries.size());
    int index = static_cast<int>(at - _entries.begin());
    for (int step = 0; step < count; ++step) {
        index = (index + (key == Qt::Key_Down ? 1 : count - 1)) % count;
        if (_entries[index]->isEnabled()) {
            _entries[index]->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
}

TableActionPopup::TableActionPopup(const std::vector<TableActionItem>& items, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("tableActionPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    const auto& colours = actionColours();
    setStyleSheet(QStringLiteral("#tableActionPopup { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(QColor::fromRgba(colours.surface).name(), QColor::fromRgba(colours.border).name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    _list = new TableActionList(items, static_cast<int>(TableActionMenuRules::kEntryHeight), [this] { close(); }, this);
    layout->addWidget(_list);
    const int width = std::clamp(sizeHint().width(), static_cast<int>(TableActionMenuRules::kMenuMinWidth),
                                 static_cast<int>(TableActionMenuRules::kMenuMaxWidth));
    setFixedWidth(width);
}

void TableActionPopup::popup(QPoint globalOrigin) {
    adjustSize();
    move(globalOrigin);
    show();
    raise();
    activateWindow();
    _list->focusFirst();
}

void TableActionPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TableActionPopup::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (_finished) return;
    _finished = true;
    runChosenAction(_list->chosen());
}

TableActionSheet::TableActionSheet(const std::vector<TableActionItem>& items, QWidget* context)
    : QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("tableActionSheet"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    _sheet = new QWidget(this);
    _sheet->setObjectName(QStringLiteral("tableActionSheetBody"));
    const auto& colours = actionColours();
    _sheet->setStyleSheet(QStringLiteral("#tableActionSheetBody { background: %1; border-top-left-radius: 24px; "
                                         "border-top-right-radius: 24px; }")
                              .arg(QColor::fromRgba(colours.surface).name()));
    auto* column = new QVBoxLayout(_sheet);
    column->setContentsMargins(12, 10, 12, 16);
    column->setSpacing(8);
    auto* handle = new QFrame(_sheet);
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(QColor::fromRgba(colours.mutedText).name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* scroll = new QScrollArea(_sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _list = new TableActionList(items, 52, [this] { accept(); }, scroll);
    scroll->setWidget(_list);
    column->addWidget(scroll);
    connect(this, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted) runChosenAction(_list->chosen());
    });
}

void TableActionSheet::showEvent(QShowEvent* event) {
    if (parentWidget()) setGeometry(parentWidget()->window()->geometry());
    placeSheet();
    QDialog::showEvent(event);
    _list->focusFirst();
}

void TableActionSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeSheet();
}

void TableActionSheet::placeSheet() {
    const int maxHeight = static_cast<int>(TableActionMenuRules::bottomSheetMaxHeight(height()));
    const int wanted = _list->sizeHint().height() + 10 + 4 + 8 + 16 + 2;
    const int sheetHeight = std::min(maxHeight, wanted);
    _sheet->setGeometry(0, height() - sheetHeight, width(), sheetHeight);
}

void TableActionSheet::mousePressEvent(QMouseEvent* event) {
    if (!_sheet->geometry().contains(event->position().toPoint())) reject();
    QDialog::mousePressEvent(event);
}

void TableActionSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(actionColours().modalBarrier));
}

}  // namespace shelvora

#include "moc_table_action_popup.cpp"
