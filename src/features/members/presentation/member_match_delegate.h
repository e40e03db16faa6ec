#pragma once

#include <QStyledItemDelegate>
#include <QVector>

#include <functional>

namespace shelvora {

// Where the search text occurs in `text`: (start, length) pairs in the text as shown, found
// without regard to letter case, never overlapping. None for a blank search.
QVector<QPair<int, int>> memberMatchRanges(const QString& text, const QString& search);

// The text as rich text for a label, every occurrence of the search marked the way the table
// marks it; the rest escaped and unchanged.
QString memberHighlightedHtml(const QString& text, const QString& search);

// Draws a cell's text with every occurrence of the applied search marked: heavy dark text on
// light yellow. Cells without an occurrence, or that `highlights` declines, draw as usual.
class MemberMatchDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MemberMatchDelegate(QObject* parent = nullptr);

    void setSearch(const QString& search) { _search = search; }
    const QString& search() const { return _search; }
    void setHighlights(std::function<bool(const QModelIndex&)> highlights) { _highlights = std::move(highlights); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString _search;
    std::function<bool(const QModelIndex&)> _highlights;
};

}  // namespace shelvora
