#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/domain/collection_row_action.h"
#include "features/collection_manager/presentation/collections/collections_table_model.h"

class QLabel;

namespace shelvora {

class CollectionsCellDelegate;
class OperationalTableViewport;
class TableRowContextMenu;

// The large table of the collections page: a check box column and the ordered columns, whose
// headers sort (sortable ones) and can be dragged to a new place; the new whole order is handed
// to the page, which saves it and rebuilds the table ("title" stays first, "actions" last). A
// right-click on a row, or its actions cell, opens the row's actions; its copies cell opens the
// copies.
class CollectionsTable : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const std::vector<std::string>& order)> columnOrderChanged;
        std::function<void(const std::string& key)> sort;
        std::function<void(const SessionCollectionRow& row, bool selected)> rowSelectionChanged;
        std::function<void(bool selected)> selectAllChanged;
        std::function<void(const SessionCollectionRow& row, CollectionRowAction action)> rowAction;
        // The row's action items (the page decides which are shown).
        std::function<TableActionItems(const SessionCollectionRow& row)> rowActions;
    };

    explicit CollectionsTable(Callbacks callbacks, QWidget* parent = nullptr);

    void setContents(CollectionsTableModel::Contents contents, const QString& placeholder, const std::string& sortKey,
                     bool sortAscending);

    CollectionsTableModel* model() const { return _model; }
    OperationalTableViewport* viewport() const { return _viewport; }
    QLabel* placeholder() const { return _placeholder; }
    CollectionsCellDelegate* cellDelegate() const { return _delegate; }
    // Opens the whole text of a long cell, its matches highlighted, titled by its column.
    void previewCell(int row, int section);
    // The ordered keys as the header shows them now.
    std::vector<std::string> shownColumnKeys() const;
    // Opens the actions of a row at a position (right-click and the actions cell).
    void openRowActions(int row, QPoint globalPosition);

private:
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void cellClicked(const QModelIndex& index);

    Callbacks _callbacks;
    CollectionsTableModel* _model;
    OperationalTableViewport* _viewport;
    QLabel* _placeholder;
    TableRowContextMenu* _contextMenu = nullptr;
    CollectionsCellDelegate* _delegate = nullptr;
    bool _restoringHeader = false;
};

}  // namespace shelvora
