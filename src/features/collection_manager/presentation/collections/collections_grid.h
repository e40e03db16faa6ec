#pragma once

#include <QHash>
#include <QListWidget>
#include <QPixmap>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/domain/collection_material_type_preset.h"
#include "features/collection_manager/domain/collection_row_action.h"
#include "features/collection_manager/domain/session_collection_row.h"

namespace shelvora {

// The grid view of the collections page: one card per row with its cover, title, material type,
// identifiers and copies, a selection check box and the row's actions on right-click;
// double-click opens the record's details. Covers are loaded once per address for the grid's life.
class CollectionsGrid : public QListWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const SessionCollectionRow& row, bool selected)> rowSelectionChanged;
        std::function<void(const SessionCollectionRow& row, CollectionRowAction action)> rowAction;
        std::function<TableActionItems(const SessionCollectionRow& row)> rowActions;
    };

    explicit CollectionsGrid(Callbacks callbacks, QWidget* parent = nullptr);

    void setContents(const std::vector<SessionCollectionRow>& rows, const std::vector<CollectionMaterialTypePreset>& types,
                     const std::set<std::string>& selectedIds, bool selectionLocked, const QString& placeholder);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The cover of a row as the card's icon: its picture, else the material type's placeholder.
    QIcon coverIcon(const SessionCollectionRow& row);

    Callbacks _callbacks;
    QHash<QString, QPixmap> _covers;  // a null picture: loading or unusable
    std::vector<SessionCollectionRow> _rows;
    bool _filling = false;
};

}  // namespace shelvora
