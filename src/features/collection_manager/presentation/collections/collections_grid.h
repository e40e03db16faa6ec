#pragma once

#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/widgets/table_action_menu.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/collection_row_action.h"
#include "features/collection_manager/domain/session_collection_row.h"

class QGridLayout;
class QLabel;

namespace shelvora {

class CollectionsGridCard;

// The grid view of the collections page: one card per row, 4 columns from 1000 pixels across, 3
// from 720, 2 from 460, else 1, 14 pixels apart. The grid is as high as all its cards (the page
// scrolls). Cards are made again only when the rows change; a change of selection only updates
// them. Covers are loaded once per address for the grid's life.
class CollectionsGrid : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const SessionCollectionRow& row, bool selected)> rowSelectionChanged;
        std::function<void(const SessionCollectionRow& row, CollectionRowAction action)> rowAction;
        std::function<TableActionItems(const SessionCollectionRow& row)> rowActions;
    };

    static constexpr int kSpacing = 14;

    explicit CollectionsGrid(Callbacks callbacks, QWidget* parent = nullptr);

    void setContents(const std::vector<SessionCollectionRow>& rows, const std::vector<CollectionMaterialTypePreset>& types,
                     const std::set<std::string>& selectedIds, bool selectionLocked, const QString& placeholder);
    // Drops the cards (the table is shown), so the hidden grid holds no height.
    void releaseCards();

    // The number of card columns for a width.
    static int columnsFor(int width);
    int columns() const { return _columns; }
    int cardCount() const { return static_cast<int>(_cards.size()); }
    CollectionsGridCard* card(int index) const { return _cards.at(static_cast<std::size_t>(index)); }
    QLabel* placeholderLabel() const { return _placeholder; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();
    void dropCards();
    QPixmap coverFor(const SessionCollectionRow& row);

    Callbacks _callbacks;
    QGridLayout* _layout = nullptr;
    QLabel* _placeholder = nullptr;
    std::vector<CollectionsGridCard*> _cards;
    std::vector<SessionCollectionRow> _rows;
    std::vector<std::string> _rowKeys;  // what a card shows of each row, to tell when to make them again
    QHash<QString, QPixmap> _covers;    // a null picture: loading or unusable
    int _columns = 0;
};

}  // namespace shelvora
