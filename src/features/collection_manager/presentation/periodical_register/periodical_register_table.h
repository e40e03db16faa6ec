#pragma once

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/table_action_menu.h"

class QCheckBox;
class QTableWidget;

namespace shelvora {

// The status of a register row: a rounded box in the status's colour (light fill, stronger
// border) with the label centred in bold; named "periodical-register-status-" and the status.
// It paints itself: a page shows a hundred of them.
class PeriodicalRegisterStatusBadge : public QWidget {
    Q_OBJECT
public:
    PeriodicalRegisterStatusBadge(const std::string& status, const QString& label, QWidget* parent = nullptr);

    const std::string& statusKey() const { return _key; }
    QColor colour() const { return _colour; }
    const QString& text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string _key;
    QColor _colour;
    QString _text;
    bool _dark = false;
};

// The accession numbers of a row: "—" without any; else a pill with the first number (at most
// 112 wide) and, for two or more, a pill "+" and the count of the others. A press opens the copy
// information. The pills are painted, not child widgets.
class PeriodicalRegisterAccessionsCell : public QPushButton {
    Q_OBJECT
public:
    PeriodicalRegisterAccessionsCell(const std::vector<std::string>& numbers, const QString& label,
                                     std::function<void()> onTap, QWidget* parent = nullptr);

    // The first pill's text as shown (elided) and the second's ("+2"; empty without one).
    const QString& firstText() const { return _first; }
    const QString& moreText() const { return _more; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect firstRect() const;
    QRect moreRect() const;

    QString _first;
    QString _more;
};

// The register's table: a tick box, the columns (the accessions column only while
// accessions show), the status badge and the row's action menu. It keeps no data: the page hands
// it rows, ticks and sort, and every change goes back through the callbacks.
class PeriodicalRegisterTable : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr int kRowHeight = 56;
    static constexpr int kHeadingHeight = 48;
    static constexpr int kMaxBodyHeight = 560;

    struct Callbacks {
        std::function<void(const std::string& key)> sort;
        std::function<void(bool ticked)> tickAll;
        std::function<void(const Json& row, bool ticked)> tickRow;
        std::function<TableActionItems(const Json& row)> rowActions;
        std::function<void(const Json& row)> openCopies;
    };
    struct State {
        Json rows = Json::array();
        std::set<std::string> ticked;
        std::string sortKey = "arrivalDate";
        bool sortAscending = false;
        std::string datePattern = "d/m/Y";
    };

    explicit PeriodicalRegisterTable(Callbacks callbacks, QWidget* parent = nullptr);

    void setState(State state);
    void retranslate();

    QTableWidget* view() const { return _view; }
    QCheckBox* headerTick() const { return _headerTick; }
    QCheckBox* rowTick(int row) const;
    bool showsAccessions() const { return _withAccessions; }
    // The column showing the sort arrow; -1 for none.
    int sortArrowColumn() const;
    // The sum of the column widths: the table's least width.
    int tableWidth() const;
    // The cell widget of a shown row's column.
    QWidget* cell(int row, int column) const;

private:
    void rebuildRows();
    // Makes the cell widgets of one row, once.
    void makeRowWidgets(int row);
    // Makes those of the rows the body shows at its scroll position.
    void makeRowWidgetsInView();

    Callbacks _callbacks;
    State _state;
    bool _withAccessions = true;
    QTableWidget* _view = nullptr;
    QCheckBox* _headerTick = nullptr;
    bool _filling = false;
};

}  // namespace shelvora
