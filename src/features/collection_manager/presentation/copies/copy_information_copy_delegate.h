#pragma once

#include <QStyledItemDelegate>

namespace shelvora {

// Draws the value cells of the copy table in at most two lines and, for cells that carry a copy
// tooltip (accession numbers, barcodes, QR codes and shelf locations that are set), a small
// clipboard button after the text: a check mark while the cell reads as copied, a focus ring
// while the keyboard stands on it. A click on the button asks for the copy. Drawn, not a widget
// per cell, so a thousand copies stay quick to show.
class CopyInformationCopyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kIconSize = 14;
    static constexpr int kButtonSize = kIconSize + 2 * 4;

    CopyInformationCopyDelegate(QString copiedTooltip, QObject* parent = nullptr);

    // Where the button of a cell lies (`option` as the view gives it for the cell).
    static QRect buttonIn(const QStyleOptionViewItem& option, const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void copyRequested(const QModelIndex& index);

private:
    QString _copiedTooltip;
};

}  // namespace shelvora
