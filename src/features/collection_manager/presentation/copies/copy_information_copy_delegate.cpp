#include "features/collection_manager/presentation/copies/copy_information_copy_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/copy_icon_button.h"
#include "features/collection_manager/presentation/copies/copy_information_model.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {

namespace {

constexpr int kCopyCellPadding = 8;
constexpr int kCopyCellGap = 4;

bool hasCopyButton(const QModelIndex& index) {
    return !index.data(CopyInformationModel::kCopyTooltipRole).toString().isEmpty();
}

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
            lines << elidedInReadingOrder(QFontMetrics(font), flat.mid(textLine.textStart()), width);
            break;
        }
        lines << flat.mid(textLine.textStart(), textLine.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Where the text and the button of a cell go: one group centred in the cell, the button after
// the text in the reading direction.
struct CopyCellPlaces {
    QStringList lines;
    QRect text;
    QRect button;  // empty when the cell has no button
};

CopyCellPlaces copyCellPlaces(const QStyleOptionViewItem& option, const QString& text, bool withButton) {
    CopyCellPlaces places;
    const QRect inner = option.rect.adjusted(kCopyCellPadding, 2, -kCopyCellPadding, -2);
    const int buttonRoom = withButton ? CopyInformationCopyDelegate::kButtonSize + kCopyCellGap : 0;
    places.lines = copyCellTwoLines(text, option.font, std::max(1, inner.width() - buttonRoom));
    const QFontMetrics metrics(option.font);
    int textWidth = 0;
    for (const QString& line : places.lines) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const bool rtl = option.direction == Qt::RightToLeft;
    const int start = inner.left() + std::max(0, (inner.width() - textWidth - buttonRoom) / 2);
    places.text = QRect(rtl ? start + buttonRoom : start, inner.top(), textWidth, inner.height());
    if (withButton) {
        const int size = CopyInformationCopyDelegate::kButtonSize;
        places.button = QRect(rtl ? start : start + textWidth + kCopyCellGap,
                              option.rect.top() + (option.rect.height() - size) / 2, size, size);
    }
    return places;
}

}  // namespace

CopyInformationCopyDelegate::CopyInformationCopyDelegate(QString copiedTooltip, QObject* parent)
    : QStyledItemDelegate(parent), _copiedTooltip(std::move(copiedTooltip)) {}

void CopyInformationCopyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // The number column keeps the toolkit's tick box and text.
    if (index.column() == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem look = option;
    initStyleOption(&look, index);
    const QString text = look.text;
    look.text.clear();
    // The keyboard's place is shown on the button, not as a frame round the whole cell.
    const bool focused = look.state.testFlag(QStyle::State_HasFocus);
    look.state.setFlag(QStyle::State_HasFocus, false);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &look, painter, widget);

    const bool withButton = hasCopyButton(index);
    const CopyCellPlaces places = copyCellPlaces(look, text, withButton);
    painter->save();
    painter->setFont(look.font);
    painter->setPen(look.palette.color(QPalette::Text));
    painter->drawText(places.text, Qt::AlignCenter, places.lines.join(QLatin1Char('\n')));
    if (withButton) {
        const bool copied = index.data(CopyInformationModel::kCopiedRole).toBool();
        const QColor teal = QColor::fromRgba(AppColors::brandTeal);
        const QColor idle = AppTheme::isDarkActive() ? QColor(Qt::white) : teal;
        const QPixmap icon = copied ? ControlIcons::check(kIconSize, QColor::fromRgba(CopyIconButton::kCopiedColour))
                                    : ControlIcons::copy(kIconSize, idle);
        const QRect& button = places.button;
        painter->drawPixmap(QRect(button.left() + 4, button.top() + 4, kIconSize, kIconSize), icon);
        if (focused) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(teal, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(button).adjusted(0, 0, -1, -1), kButtonSize / 2.0, kButtonSize / 2.0);
        }
    }
    painter->restore();
}

QSize CopyInformationCopyDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (hasCopyButton(index)) size.rwidth() += kButtonSize + kCopyCellGap;
    return size;
}

QRect CopyInformationCopyDelegate::buttonIn(const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!hasCopyButton(index)) return {};
    return copyCellPlaces(option, index.data(Qt::DisplayRole).toString(), true).button;
}

bool CopyInformationCopyDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && hasCopyButton(index)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QStyleOptionViewItem look = option;
        initStyleOption(&look, index);
        if (mouse->button() == Qt::LeftButton && buttonIn(look, index).contains(mouse->position().toPoint())) {
            emit copyRequested(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool CopyInformationCopyDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && hasCopyButton(index)) {
        QStyleOptionViewItem look = option;
        initStyleOption(&look, index);
        if (buttonIn(look, index).contains(event->pos())) {
            const bool copied = index.data(CopyInformationModel::kCopiedRole).toBool();
            QToolTip::showText(event->globalPos(),
                               copied ? _copiedTooltip : index.data(CopyInformationModel::kCopyTooltipRole).toString(), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace shelvora

#include "moc_copy_information_copy_delegate.cpp"
