#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include "core/widgets/ui_timer.h"

namespace shelvora {

// Draws the cells of the copy table and, for cells that carry a copy tooltip (accession numbers,
// barcodes, QR codes and shelf locations that are set), a small clipboard button after the text.
// A click on it copies the cell's text and shows "copied" for 2.5 seconds. Drawn, not a widget
// per cell, so a thousand copies stay quick to show.
class CopyInformationCopyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The button's tooltip ("Copy: <field>"); a cell without it has no button.
    static constexpr int kCopyTooltipRole = Qt::UserRole + 41;
    static constexpr int kIconSize = 14;
    static constexpr int kButtonSize = kIconSize + 2 * 4;

    CopyInformationCopyDelegate(QString copiedTooltip, QObject* parent = nullptr);

    // Where the button of a cell lies (`option` as the view gives it for the cell).
    static QRect buttonIn(const QStyleOptionViewItem& option, const QModelIndex& index);
    bool isCopied(const QModelIndex& index) const { return _copied.isValid() && _copied == index; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QString _copiedTooltip;
    QPersistentModelIndex _copied;
    UiTimer _copiedFeedback;
};

}  // namespace shelvora
