#include "features/collection_manager/presentation/print_labels/label_form_grid.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QResizeEvent>

namespace shelvora {

LabelFormGrid::LabelFormGrid(int columns, int wideFrom, QWidget* parent)
    : QWidget(parent), _columns(columns), _wideFrom(wideFrom) {
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(14);
    _grid->setVerticalSpacing(12);
    _shown = _columns;
    for (int c = 0; c < _columns; ++c) _grid->setColumnStretch(c, 1);
}

void LabelFormGrid::addControl(QWidget* control) {
    control->setParent(this);
    _controls.push_back(control);
    const int index = static_cast<int>(_controls.size()) - 1;
    _grid->addWidget(control, index / _shown, index % _shown);
}

void LabelFormGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int wanted = event->size().width() >= _wideFrom ? _columns : 1;
    if (wanted != _shown) relayout(wanted);
}

void LabelFormGrid::relayout(int columns) {
    for (QWidget* control : _controls) _grid->removeWidget(control);
    for (int c = 0; c < _grid->columnCount(); ++c) _grid->setColumnStretch(c, 0);
    _shown = columns;
    for (int i = 0; i < static_cast<int>(_controls.size()); ++i) _grid->addWidget(_controls[i], i / columns, i % columns);
    for (int c = 0; c < columns; ++c) _grid->setColumnStretch(c, 1);
}

LabelResponsiveBar::LabelResponsiveBar(QWidget* leading, QWidget* trailing, int wideFrom, QWidget* parent)
    : QWidget(parent), _wideFrom(wideFrom) {
    _line = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _line->setContentsMargins(0, 0, 0, 0);
    _line->setSpacing(12);
    _line->addWidget(leading, 1);
    _line->addWidget(trailing);
}

bool LabelResponsiveBar::isStacked() const { return _line->direction() == QBoxLayout::TopToBottom; }

void LabelResponsiveBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _line->setDirection(event->size().width() >= _wideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

}  // namespace shelvora

#include "moc_label_form_grid.cpp"
