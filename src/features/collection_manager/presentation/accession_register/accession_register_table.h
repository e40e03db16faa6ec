#pragma once

#include <QWidget>

#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/table_action_menu.h"

class QCheckBox;
class QLabel;
class QTableWidget;

namespace shelvora {

// One register row's cell parts: plain text with the search matches highlighted (rich text).
QString accessionHighlightedHtml(const std::string& text, const std::string& query);

// The register's fifteen-column table: a tick box, thirteen data columns (seven sortable), and
// the row's action menu. It keeps no data: the page hands it rows, search text, ticked ids and
// sort, and every change goes back through the callbacks.
class AccessionRegisterTable : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr int kColumnCount = 15;

    struct Callbacks {
        std::function<void(const std::string& key)> sort;
        std::function<void(bool ticked)> tickAll;
        std::function<void(const Json& row, bool ticked)> tickRow;
        // The row's actions, in order (the page decides which it offers).
        std::function<TableActionItems(const Json& row)> rowActions;
        // A copy button's confirmation (after the value went to the clipboard).
        std::function<void(const QString& message)> copied;
    };
    struct State {
        Json rows = Json::array();
        std::string query;
        std::set<std::string> ticked;
        std::string sortKey = "accessionNumber";
        bool sortAscending = true;
    };

    explicit AccessionRegisterTable(Callbacks callbacks, QWidget* parent = nullptr);

    void setState(State state);
    void retranslate();

    QTableWidget* view() const { return _view; }
    QCheckBox* headerTick() const { return _headerTick; }
    // The tick box of a shown row.
    QCheckBox* rowTick(int row) const;
    // The column showing the sort arrow; -1 for none.
    int sortArrowColumn() const;

private:
    void rebuildRows();
    QWidget* titleCell(const Json& row) const;
    QWidget* identifierCell(const std::vector<std::string>& values, bool strong, const QString& copiedMessage) const;
    QWidget* highlightCell(const Json& row, const std::string& key) const;

    Callbacks _callbacks;
    State _state;
    QTableWidget* _view = nullptr;
    QCheckBox* _headerTick = nullptr;
    bool _filling = false;
};

}  // namespace shelvora
