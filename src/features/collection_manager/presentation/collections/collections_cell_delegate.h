#pragma once

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"

namespace shelvora {

class CollectionsTableModel;

// Draws the cells of the collections table without a widget per row: the cover of the Material
// column (loaded once per address and kept for the table's life), text cells with the search
// matches highlighted and long texts cut with "...", the copies chip and the actions button.
class CollectionsCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCoverWidth = 48;
    static constexpr int kCoverHeight = 64;

    CollectionsCellDelegate(const CollectionsTableModel* model, QWidget* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What the cover of an address shows now (Placeholder for an address never drawn).
    CoverPreviewFrame::Shown coverShown(const QString& address) const;
    // The rich text a text cell draws (for tests and the preview).
    static QString highlightedHtml(const QString& text, const QString& searchText, bool ellipsis, bool highlightEllipsis);

private:
    struct Cover {
        CoverPreviewFrame::Shown shown = CoverPreviewFrame::Shown::Loading;
        QPixmap picture;
    };

    void paintSelectionBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintCover(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
    // Draws the text on at most three lines; a longer one is cut so that its "..." stays visible.
    void paintText(QPainter* painter, const QStyleOptionViewItem& option, const QString& text, const QString& search,
                   bool ellipsis, bool highlightEllipsis, int weight) const;
    void paintCopies(QPainter* painter, const QRect& cell, int copies) const;
    void paintActions(QPainter* painter, const QStyleOptionViewItem& option) const;
    const Cover& coverFor(const QString& address) const;

    const CollectionsTableModel* _model;
    QPointer<QWidget> _view;
    mutable QHash<QString, Cover> _covers;
};

}  // namespace shelvora
