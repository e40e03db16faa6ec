#pragma once

#include <QObject>

#include <functional>
#include <vector>

#include "features/member_types/presentation/member_catalogue_ui.h"

namespace shelvora {

// The cells of one table row, made when the row is first needed.
using CatalogueRowCells = std::function<std::vector<QWidget*>(int row)>;

// The catalogue table for long lists: the model holds every row, but a row's cell widgets are
// made only when it scrolls into view (or `catalogueTableCell` asks for it), so opening or
// refiltering a list of hundreds costs the rows on screen rather than the whole list. `cards`
// is empty, or holds one card per row for narrow windows, as with `makeCatalogueTable`.
SmallDataTable* makeLazyCatalogueTable(const CatalogueTableShape& shape, int rowCount, CatalogueRowCells cells,
                                       std::vector<QWidget*> cards, const QString& emptyText, QWidget* parent);

// Makes the cells of a lazy table's rows on demand; a child of the table.
class CatalogueLazyRows : public QObject {
    Q_OBJECT
public:
    CatalogueLazyRows(SmallDataTable* table, int sticky, int rowCount, int columns, CatalogueRowCells cells);

    // Makes the row's cells if they are not made yet.
    void ensureRow(int row);
    // Makes the rows now in view, and a few on each side.
    void ensureVisibleRows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SmallDataTable* _table;
    int _sticky;
    int _columns;
    CatalogueRowCells _cells;
    std::vector<bool> _made;
};

}  // namespace shelvora
