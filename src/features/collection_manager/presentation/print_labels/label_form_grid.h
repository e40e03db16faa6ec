#pragma once

#include <QWidget>

#include <vector>

class QBoxLayout;
class QGridLayout;

namespace shelvora {

// The controls of an editor's group: `columns` to a line, each an equal share, while the group is
// at least `wideFrom` pixels wide; one to a line, 12 apart, when it is narrower.
class LabelFormGrid : public QWidget {
    Q_OBJECT
public:
    LabelFormGrid(int columns, int wideFrom = 620, QWidget* parent = nullptr);
    void addControl(QWidget* control);
    int columnsShown() const { return _shown; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout(int columns);
    QGridLayout* _grid = nullptr;
    std::vector<QWidget*> _controls;
    int _columns;
    int _wideFrom;
    int _shown = 0;
};

// A title block and its buttons on one line from `wideFrom` pixels, the buttons below the title
// when narrower.
class LabelResponsiveBar : public QWidget {
    Q_OBJECT
public:
    LabelResponsiveBar(QWidget* leading, QWidget* trailing, int wideFrom, QWidget* parent = nullptr);
    bool isStacked() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* _line = nullptr;
    int _wideFrom;
};

}  // namespace shelvora
