#pragma once

#include <QFrame>
#include <QPixmap>

#include <functional>

#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/domain/collection_row_action.h"
#include "features/collection_manager/domain/session_collection_row.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace shelvora {

// One record of the collections grid: its cover on a light panel with the selection box and the
// actions button over the top corners, then the title, the author, the copies button (which adds
// a copy) and "View details" (which opens the record's 360 view).
class CollectionsGridCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 350;
    static constexpr int kCoverWidth = 112;
    static constexpr int kCoverHeight = 168;

    struct Callbacks {
        std::function<void(bool selected)> selectionChanged;
        std::function<void(CollectionRowAction action)> action;
        std::function<TableActionItems()> actions;
    };

    CollectionsGridCard(const SessionCollectionRow& row, Callbacks callbacks, QWidget* parent = nullptr);

    void setSelection(bool selected, bool locked);
    void setCover(const QPixmap& cover);

    QCheckBox* checkBox() const { return _check; }
    QPushButton* copiesButton() const { return _copies; }
    QPushButton* detailsButton() const { return _details; }
    TableActionMenu* actionMenu() const { return _menu; }
    QLabel* titleLabel() const { return _title; }
    QLabel* authorLabel() const { return _author; }
    QLabel* coverLabel() const { return _cover; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCorners();
    void restyle(bool selected);

    Callbacks _callbacks;
    QWidget* _upper = nullptr;
    QLabel* _cover = nullptr;
    QCheckBox* _check = nullptr;
    TableActionMenu* _menu = nullptr;
    QLabel* _title = nullptr;
    QLabel* _author = nullptr;
    QPushButton* _copies = nullptr;
    QPushButton* _details = nullptr;
    bool _filling = false;
};

}  // namespace shelvora
