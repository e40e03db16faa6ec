#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

#include "core/widgets/small_data_table_rules.h"
#include "core/widgets/table_row_context_menu.h"

class QAbstractItemModel;
class QStackedLayout;

namespace shelvora {

class OperationalTableView;
class OperationalTableViewport;
class SplitOperationalTableViewport;

struct SmallDataColumn {
    QString label;  // also the model's header text
    double width = 120;
    Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter;
    // Kept at the trailing edge outside the horizontal scroll; the last marked column wins and
    // the other marked ones are not shown.
    bool sticky = false;
};

struct SmallDataTableOptions {
    std::vector<SmallDataColumn> columns;
    std::optional<double> minTableWidth;
    double rowHeight = 88;
    std::vector<std::optional<double>> rowHeights;  // per row; the lazy table uses the first row's
    double compactBreakpoint = 640;
    bool accentHeader = false;
    int borderRadius = 16;
    bool virtualized = false;
    double maxBodyHeight = 560;
    bool showStickyDivider = true;
    TableRowActions rowActions;  // the actions of each row, for right-clicks and the actions column
};

// The compact table of the administration pages: fixed-width columns that stretch together to
// fill the width, an optional sticky trailing column, cards instead of rows under the breakpoint
// when the page gives cards, row actions on right-click, and sideways arrow-key scrolling while
// it holds the focus (reversed in right-to-left). Rows come from a model; with `virtualized`
// they are painted lazily in a body of at most maxBodyHeight, else the whole table shows and the
// page scrolls.
class SmallDataTable : public QFrame {
    Q_OBJECT
public:
    // `emptyState`, `compactHeader` and every card are taken over; `compactRows` has one card per
    // model row, or is empty when the page has no cards.
    SmallDataTable(QAbstractItemModel* model, SmallDataTableOptions options, QWidget* emptyState,
                   std::vector<QWidget*> compactRows = {}, QWidget* compactHeader = nullptr, QWidget* parent = nullptr);

    const SmallDataTableRules::Layout& measures() const { return _layout; }
    bool showsCards() const;
    bool showsEmptyState() const;
    OperationalTableView* scrollingView() const;
    OperationalTableView* stickyView() const;
    // The row's height as laid out now.
    int rowHeightAt(int row) const;
    // Shows only the rows flagged in `shown` (one flag per model row; rows past its end show),
    // with their cards, and the empty state when none is left. The rows are not remade: a search
    // over a built list hides what does not match and shows it again when the text is cleared.
    void showOnlyRows(const std::vector<bool>& shown);
    // The model's rows that are not hidden.
    int shownRowCount() const;
    bool hasFocusBorder() const { return _hasFocus; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    void applyHeaderTitles();
    void applyFrameStyle();

    QAbstractItemModel* _model;
    SmallDataTableOptions _options;
    QPointer<QWidget> _emptyState;
    QWidget* _cards;
    std::vector<QWidget*> _cardRows;
    std::vector<QWidget*> _cardDividers;  // [i] follows card i; the last card has none
    QWidget* _tableHost;
    QStackedLayout* _stack;
    OperationalTableViewport* _plain = nullptr;
    SplitOperationalTableViewport* _split = nullptr;
    SmallDataTableRules::Layout _layout;
    bool _hasFocus = false;
};

}  // namespace shelvora
