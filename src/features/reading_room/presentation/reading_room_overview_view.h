#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/reading_room/presentation/painted_cells_view.h"

class QDialog;
class QGridLayout;

namespace shelvora {

// The tables of one room card and their position dots, painted by one view: each line holds a
// table's name and its dots, a seat or a whole table each in its status colour. Dots with a record
// of the overview answer can be pressed (mouse, Enter or Space on the focused dot); the others are
// shown but disabled. A room of many tables costs one widget, not two for each table.
class RoomPositionsView : public PaintedCellsView {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    struct Dot {
        std::string status;
        QString tooltip;
        std::optional<Json> record;
    };
    struct Line {
        QString identifier;
        std::vector<Dot> dots;
    };
    static constexpr int kCell = 24;
    static constexpr int kGap = 6;
    static constexpr int kNameWidth = 100;

    explicit RoomPositionsView(std::vector<Line> lines, QWidget* parent = nullptr);

    const std::vector<Line>& lines() const { return _lines; }
    // The dot behind cell `index` (lines in order).
    const Dot& dot(int index) const;

signals:
    void dotPressed(const nlohmann::ordered_json& record);

protected:
    int arrange(int width, std::vector<QRect>& cells) const override;
    int preferredWidth() const override;
    QString cellText(int index) const override;
    bool cellEnabled(int index) const override;
    void cellActivated(int index) override;
    void paintCell(QPainter& painter, int index, const QRect& rect, bool hovered) override;
    void paintBackground(QPainter& painter) override;
    QString tooltipAt(const QPoint& point, QRect& area) const override;

private:
    // Lays the lines out: their tops, and the dots' cells when `cells` is given; answers the height.
    int layoutLines(int width, std::vector<int>& tops, std::vector<QRect>* cells) const;
    QRect nameRect(int line, int top) const;

    std::vector<Line> _lines;
    std::vector<std::pair<int, int>> _cellDots;  // cell → (line, dot)
};

// The four figure tiles: 4 a line from 1,050 wide, 2 from 560, else 1.
class ReadingRoomFiguresGrid : public QWidget {
    Q_OBJECT
public:
    ReadingRoomFiguresGrid(std::vector<QWidget*> tiles, QWidget* parent = nullptr);
    int tilesPerLine() const { return _perLine; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int perLine);

    std::vector<QWidget*> _tiles;
    QGridLayout* _grid = nullptr;
    int _perLine = 0;
};

// The occupancy overview tab: figures, expected arrivals and one card per room with its dots.
// Pressing a dot shows that position's details.
QWidget* makeReadingRoomOverview(const nlohmann::ordered_json& dashboard, const std::vector<nlohmann::ordered_json>& rooms,
                                 const std::string& timezone, bool dark, QWidget* parent);
// The details dialog of one position record (modal).
void showPositionDetails(const nlohmann::ordered_json& record, const std::string& timezone, QWidget* parent);
// The dialog's widget without running it (tests read its lines).
QDialog* makePositionDetailsDialog(const nlohmann::ordered_json& record, const std::string& timezone, QWidget* parent);

}  // namespace shelvora
