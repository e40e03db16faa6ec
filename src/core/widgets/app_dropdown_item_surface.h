#pragma once

#include <QColor>
#include <QWidget>

namespace shelvora {

// Divider under a drop-down row: slate in the light theme; teal in the dark theme, full under a
// highlighted row and at 25 % otherwise.
QColor dropdownDividerColour(bool dark, bool highlighted);

// The surface of one entry in the application's drop-down menus (language, theme): the child row
// across the full width with 16 by 12 of inner spacing and a divider at the bottom when asked,
// or in the dark theme under the selected entry.
class AppDropdownItemSurface : public QWidget {
    Q_OBJECT
public:
    AppDropdownItemSurface(QWidget* child, bool selected, bool showDivider, QWidget* parent = nullptr);

    bool drawsDivider() const;
    QWidget* child() const { return _child; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _child;
    bool _selected;
    bool _showDivider;
};

}  // namespace shelvora
