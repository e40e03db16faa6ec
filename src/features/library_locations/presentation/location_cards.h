#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace shelvora {

class LocationPictureCache;
class TableActionMenu;

// What a location's card can do; the page fills in its own operations.
struct LocationCardActions {
    std::function<void()> toggleSelected;  // the checkbox and a long press
    std::function<void()> viewImage;
    std::function<void()> viewItems;
    std::function<void()> edit;
    std::function<void()> remove;
};

// A location shown as a card: a checkbox present only while something is selected, a long press
// that selects, and the accent tint while selected.
class LocationCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    void setSelection(bool selected, bool selectionActive, bool checkEnabled);
    bool isSelected() const { return _selected; }
    QCheckBox* checkBox() const { return _check; }
    TableActionMenu* actionMenu() const { return _menu; }
    // What a long press does.
    void hold();

protected:
    LocationCard(const nlohmann::ordered_json& location, LocationCardActions actions, bool bordered,
                 QWidget* parent);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    nlohmann::ordered_json _location;
    LocationCardActions _actions;
    QCheckBox* _check = nullptr;
    TableActionMenu* _menu = nullptr;

private:
    bool _bordered;
    bool _selected = false;
    QTimer* _longPress = nullptr;
    QPoint _pressedAt;
};

// The card of a location in the table view under 640 wide: the code and the action menu, then
// the name, the item count and, with a picture, "View Image".
class LocationNarrowCard : public LocationCard {
    Q_OBJECT
public:
    LocationNarrowCard(const nlohmann::ordered_json& location, LocationCardActions actions, QWidget* parent = nullptr);

    QLabel* codeLabel() const { return _code; }
    QPushButton* viewImageButton() const { return _viewImage; }

private:
    QLabel* _code = nullptr;
    QPushButton* _viewImage = nullptr;
};

// The card of a location in the grid: its picture on top (with the hover preview), then the code,
// the name on one line, "<n> items" and the action menu.
class LocationGridCard : public LocationCard {
    Q_OBJECT
public:
    LocationGridCard(const nlohmann::ordered_json& location, LocationCardActions actions, LocationPictureCache* pictures,
                     QWidget* parent = nullptr);

    QWidget* picture() const { return _picture; }
    QLabel* countLabel() const { return _count; }

private:
    QWidget* _picture = nullptr;
    QLabel* _count = nullptr;
};

// The grid of location cards: 1 to 4 columns by width, 14 apart, each card 0.82 times as wide as
// high; as tall as its cards (the page scrolls, not the grid) and empty without locations.
class LocationGrid : public QWidget {
    Q_OBJECT
public:
    explicit LocationGrid(std::vector<LocationGridCard*> cards, QWidget* parent = nullptr);

    const std::vector<LocationGridCard*>& cards() const { return _cards; }
    int columns() const { return _columns; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int width);

    std::vector<LocationGridCard*> _cards;
    int _columns = 0;
};

}  // namespace shelvora
