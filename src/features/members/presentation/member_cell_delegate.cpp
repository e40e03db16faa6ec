#include "features/members/presentation/member_cell_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

#include "core/widgets/control_icons.h"
#include "features/members/presentation/member_status_pill.h"
#include "features/members/presentation/members_page_texts.h"
#include "features/members/presentation/members_table_model.h"

namespace shelvora {

namespace {

bool memberCellCopyable(const QModelIndex& index) {
    return !index.data(MembersTableModel::CopyValueRole).toString().isEmpty();
}

}  // namespace

MemberCellDelegate::MemberCellDelegate(QObject* parent) : MemberMatchDelegate(parent) {}

QString MemberCellDelegate::statusLabel(const QString& status) { return memberStatusPillLook(status, false).label; }

QString memberCopyTooltip(std::string_view key) {
    if (key == "email") return membersText(&MemberPageTexts::copyEmail);
    if (key == "phone") return membersText(&MemberPageTexts::copyPhone);
    return membersText(&MemberPageTexts::copyMemberId);
}

QRect MemberCellDelegate::copyIconRect(const QRect& cell, Qt::LayoutDirection direction) {
    const int box = kCopyIconSize + 8;
    const int top = cell.top() + (cell.height() - box) / 2;
    const int left = direction == Qt::RightToLeft ? cell.left() + 4 : cell.right() - 4 - box + 1;
    return {left, top, box, box};
}

bool MemberCellDelegate::showsCopied(const QModelIndex& index) const {
    return _copiedIndex.isValid() && _copiedIndex == index && _copiedAt.isValid() &&
           _copiedAt.elapsed() < kCopyFeedbackMs;
}

void MemberCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString key = index.data(MembersTableModel::ColumnKeyRole).toString();
    if (key == QLatin1String("status")) {
        paintStatus(painter, option, index);
        return;
    }
    if (!memberCellCopyable(index)) {
        MemberMatchDelegate::paint(painter, option, index);
        return;
    }
    // The cell's ground spans the icon too; the text keeps clear of the icon at the cell's end.
    QStyleOptionViewItem ground(option);
    initStyleOption(&ground, index);
    ground.text.clear();
    QStyle* groundStyle = option.widget ? option.widget->style() : QApplication::style();
    groundStyle->drawControl(QStyle::CE_ItemViewItem, &ground, painter, option.widget);
    const QRect icon = copyIconRect(option.rect, option.direction);
    QStyleOptionViewItem text(option);
    if (option.direction == Qt::RightToLeft) {
        text.rect.setLeft(icon.right() + 1);
    } else {
        text.rect.setRight(icon.left() - 1);
    }
    MemberMatchDelegate::paint(painter, text, index);
    const bool copied = showsCopied(index);
    const QColor colour = copied ? QColor(0x10, 0xb9, 0x81) : option.palette.color(QPalette::PlaceholderText);
    const QPixmap pixmap = copied ? ControlIcons::check(kCopyIconSize, colour) : ControlIcons::copy(kCopyIconSize, colour);
    painter->drawPixmap(icon.left() + (icon.width() - kCopyIconSize) / 2, icon.top() + (icon.height() - kCopyIconSize) / 2,
                        pixmap);
}

void MemberCellDelegate::paintStatus(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QStyleOptionViewItem background(option);
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool busy = _busy && _busy(index.data(MembersTableModel::MemberIdRole).toString());
    paintMemberStatusPill(painter, option.rect.adjusted(6, 0, -6, 0), option.font, index.data(Qt::DisplayRole).toString(),
                          busy, option.direction);
}

bool MemberCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonPress && memberCellCopyable(index)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            copyIconRect(option.rect, option.direction).contains(mouse->position().toPoint())) {
            const QString value = index.data(MembersTableModel::CopyValueRole).toString();
            QApplication::clipboard()->setText(value);
            _copiedIndex = index;
            _copiedAt.start();
            _copyClick = true;
            // Back to the copy icon once the confirmation has shown.
            auto* itemView = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
            QPointer<QWidget> view(itemView ? itemView->viewport() : const_cast<QWidget*>(option.widget));
            QTimer::singleShot(kCopyFeedbackMs + 50, this, [view] {
                if (view) view->update();
            });
            if (view) view->update();
            emit copied(value);
            return true;
        }
    }
    return MemberMatchDelegate::editorEvent(event, model, option, index);
}

bool MemberCellDelegate::takeCopyClick() {
    const bool was = _copyClick;
    _copyClick = false;
    return was;
}

bool MemberCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (memberCellCopyable(index) && copyIconRect(option.rect, option.direction).contains(event->pos())) {
        const QString tip = showsCopied(index)
                                ? membersText(&MemberPageTexts::copied)
                                : memberCopyTooltip(index.data(MembersTableModel::ColumnKeyRole).toString().toStdString());
        QToolTip::showText(event->globalPos(), tip, view);
        return true;
    }
    return MemberMatchDelegate::helpEvent(event, view, option, index);
}

}  // namespace shelvora

#include "moc_member_cell_delegate.cpp"
