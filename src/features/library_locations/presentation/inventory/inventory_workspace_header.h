#pragma once

#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace shelvora {

// Gives a button of the stock verification screens the outlined look (teal edge, no fill).
void styleInventoryOutlined(QPushButton* button);

// The heading of the shelf locations page in inventory mode: "Inventory Verification" with its
// icon, and "Shelf Locations", which returns to the list of locations. The button goes below the
// title under 600 pixels wide.
class InventoryWorkspaceHeader : public QWidget {
    Q_OBJECT
public:
    explicit InventoryWorkspaceHeader(std::function<void()> onShelfLocations, QWidget* parent = nullptr);

    QPushButton* shelfLocationsButton() const { return _button; }
    bool buttonBeside() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshTexts();

    QBoxLayout* _layout = nullptr;
    QLabel* _title = nullptr;
    QPushButton* _button = nullptr;
};

}  // namespace shelvora
