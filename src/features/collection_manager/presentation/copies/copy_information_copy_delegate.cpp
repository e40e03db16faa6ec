#include "features/collection_manager/presentation/copies/copy_information_copy_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/copy_icon_button.h"

namespace shelvora {

namespace {

constexpr int kCopyCellPadding = 8;
constexpr int kCopyCellGap = 4;

// `text` in at most two lines of `width`, the second cut with an ellipsis when it runs on.
QStringList copyCellTwoLines(const QString& text, const QFont& font, int width) {
    QStringList lines;
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    layout.beginLayout();
    for (int line = 0; line < 2; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid()) break;
        textLine.setLineWidth(std::max(1, width));
        const int end = textLine.textStart() + textLine.textLength();
        if (line == 1 && end < flat.size()) {
            lines << QFontMetrics(font).elidedText(flat.mid(textLine.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << flat.mid(textLine.textStart(), textLine.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

}  // namespace

CopyInformationCopyDelegate::CopyInformationCopyDelegate(QString copiedTooltip, QObject* parent)
    : QStyledItemDelegate(parent), _copiedTooltip(std::move(copiedTooltip)) {}

void CopyInformationCopyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const QString tooltip = index.data(kCopyTooltipRole).toString();
    if (tooltip.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem look = option;
    initStyleOption(&look, index);
    const QString text = look.text;
    look.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &look, painter, widget);

    // The text and the button as one group, centred in the cell.
    const QRect inner = option.rect.adjusted(kCopyCellPadding, 2, -kCopyCellPadding, -2);
    const int textRoom = std::max(1, inner.width() - kButtonSize - kCopyCellGap);
    const QStringList lines = copyCellTwoLines(text, look.font, textRoom);
    const QFontMetrics metrics(look.font);
    int textWidth = 0;
    for (const QString& line : lines) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const int group = textWidth + kCopyCellGap + kButtonSize;
    const bool rtl = option.direction == Qt::RightToLeft;
    const int start = inner.left() + std::max(0, (inner.width() - group) / 2);
    const QRect textBox(rtl ? start + kButtonSize + kCopyCellGap : start, inner.top(), textWidth, inner.height());
    const QRect button(rtl ? start : start + textWidth + kCopyCellGap, option.rect.top() + (option.rect.height() - kButtonSize) / 2,
                       kButtonSize, kButtonSize);
    painter->save();
    painter->setFont(look.font);
    painter->setPen(look.palette.color(QPalette::Text));
    painter->drawText(textBox, Qt::AlignCenter, lines.join(QLatin1Char('\n')));
    const bool copied = isCopied(index);
    const QColor idle = AppTheme::isDarkActive() ? QColor(Qt::white) : QColor::fromRgba(AppColors::brandTeal);
    const QPixmap icon = copied ? ControlIcons::check(kIconSize, QColor::fromRgba(CopyIconButton::kCopiedColour))
                                : ControlIcons::copy(kIconSize, idle);
    painter->drawPixmap(QRect(button.left() + 4, button.top() + 4, kIconSize, kIconSize), icon);
    painter->restore();
}

QSize CopyInformationCopyDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!index.data(kCopyTooltipRole).toString().isEmpty()) size.rwidth() += kButtonSize + kCopyCellGap;
    return size;
}

// The button's place for a cell: the same sums as paint().
static QRect copyInformationButtonIn(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QRect inner = option.rect.adjusted(kCopyCellPadding, 2, -kCopyCellPadding, -2);
    const int textRoom = std::max(1, inner.width() - CopyInformationCopyDelegate::kButtonSize - kCopyCellGap);
    const QStringList lines = copyCellTwoLines(index.data(Qt::DisplayRole).toString(), option.font, textRoom);
    const QFontMetrics metrics(option.font);
    int textWidth = 0;
    for (const QString& line : lines) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const int group = textWidth + kCopyCellGap + CopyInformationCopyDelegate::kButtonSize;
    const int start = inner.left() + std::max(0, (inner.width() - group) / 2);
    const bool rtl = option.direction == Qt::RightToLeft;
    return {rtl ? start : start + textWidth + kCopyCellGap,
            option.rect.top() + (option.rect.height() - CopyInformationCopyDelegate::kButtonSize) / 2,
            CopyInformationCopyDelegate::kButtonSize, CopyInformationCopyDelegate::kButtonSize};
}

QRect CopyInformationCopyDelegate::buttonIn(const QStyleOptionViewItem& option, const QModelIndex& index) {
    return copyInformationButtonIn(option, index);
}

bool CopyInformationCopyDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && !index.data(kCopyTooltipRole).toString().isEmpty()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QStyleOptionViewItem look = option;
        initStyleOption(&look, index);
        if (mouse->button() == Qt::LeftButton && copyInformationButtonIn(look, index).contains(mouse->position().toPoint())) {
            QGuiApplication::clipboard()->setText(index.data(Qt::DisplayRole).toString());
            _copied = QPersistentModelIndex(index);
            auto* view = qobject_cast<QAbstractItemView*>(parent());
            if (view) view->viewport()->update();
            _copiedFeedback.start(2500, [this] {
                _copied = QPersistentModelIndex();
                if (auto* shown = qobject_cast<QAbstractItemView*>(parent())) shown->viewport()->update();
            });
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool CopyInformationCopyDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) {
    const QString tooltip = index.data(kCopyTooltipRole).toString();
    if (!tooltip.isEmpty() && event->type() == QEvent::ToolTip) {
        QStyleOptionViewItem look = option;
        initStyleOption(&look, index);
        if (copyInformationButtonIn(look, index).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), isCopied(index) ? _copiedTooltip : tooltip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace shelvora
