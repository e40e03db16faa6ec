#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QDialog;
class QGridLayout;

namespace shelvora {

// The dots of one table line, painted by one view: each dot is a seat or a whole table in its
// status colour. Dots with a record of the overview answer can be pressed (mouse, Enter or Space
// on the focused dot); the others are shown but disabled.
class PositionDotsView : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    struct Dot {
        std::string status;
        QString tooltip;
        std::optional<Json> record;
    };
    static constexpr int kCell = 24;
    static constexpr int kGap = 6;

    explicit PositionDotsView(std::vector<Dot> dots, QWidget* parent = nullptr);

    const std::vector<Dot>& dots() const { return _dots; }
    int dotAt(const QPoint& point) const;
    QRect dotRect(int index) const;
    int focusedDot() const { return _focused; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {kCell, kCell}; }

signals:
    void dotPressed(const nlohmann::ordered_json& record);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int perLine(int width) const;
    void press(int index);

    std::vector<Dot> _dots;
    int _focused = 0;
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
