#pragma once

class QTableView;
class QWidget;

namespace shelvora::column_fit {

// The width a cell widget needs as it is now polished and worded (the current language, the
// theme's button rule): its size hint, never below its minimum size hint, so a row of buttons
// never squeezes one below the width its whole text takes.
int cellWidgetWidth(QWidget* cell);

// Sets `column` of `view` to the widest of `base`, its header label and the cell widgets it
// holds now (those placed with setIndexWidget, plus the room the view's item rule keeps around
// them), and returns that width. Call it after the cells
// are made, and again when more rows are made; it widens only from `base`, so a language with
// shorter words gets the narrower column back on the next full refresh.
int fitColumnToCellWidgets(QTableView* view, int column, int base);
// The widest cellWidgetWidth among the cell widgets `column` holds now (0 for none); sets nothing,
// for a view that lays its columns out itself.
int widestCellWidget(const QTableView* view, int column);

// The width `column` of `view` needs to show its header and every cell's text on one line in the
// view's font, with the item rule's padding, the delegate's text margins and `spacing` beside;
// never below `base`.
// Sets nothing: a view that lays its columns out itself takes the figure.
int columnWidthForOneLineTexts(const QTableView* view, int column, int base, int spacing = 0);

}  // namespace shelvora::column_fit
