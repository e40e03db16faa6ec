#pragma once

#include <QColor>
#include <QString>

#include <vector>

#include "features/reading_room/presentation/painted_cells_view.h"

namespace shelvora {

// A table card's contents on the Tables / Seats tab, painted by one view: the table's heading (its
// name in bold, a warning mark under maintenance, what it is about and its seat count), then its
// seat chips (each the seat's mark, a chair or a spanner under maintenance, and name, wrapping to
// the card's width) and "+ Add seat" on a line of its own. A chip opens its seat and "+ Add seat" a
// new one on a click or Enter; a press anywhere else is left to the card (the table opens). A
// library of thousands of seats then costs two widgets per table: the card and this view.
class SeatChipsView : public PaintedCellsView {
    Q_OBJECT
public:
    struct Heading {
        QString identifier;
        QString about;      // the table's name; nothing when it has none
        QString seatCount;  // "4 seats"
        bool maintenance = false;
    };
    struct Chip {
        QString identifier;
        bool maintenance = false;
    };
    struct Colours {
        QColor accent;  // the chips' and "+ Add seat"'s captions (the theme's teal)
        QColor muted;   // what the table is about
    };
    SeatChipsView(Heading heading, std::vector<Chip> chips, QString addSeat, Colours colours, QWidget* parent = nullptr);

    const Heading& heading() const { return _heading; }
    // A chip's caption as shown: its mark, then the seat's name.
    QString chipText(int index) const;
    QStringList chipTexts() const;
    // The cell of "+ Add seat", after the chips.
    int addSeatCell() const { return static_cast<int>(_chips.size()); }

signals:
    void chipPressed(int index);
    void addSeatPressed();

protected:
    int arrange(int width, std::vector<QRect>& cells) const override;
    int preferredWidth() const override;
    QString cellText(int index) const override;
    bool cellEnabled(int) const override { return true; }
    void cellActivated(int index) override;
    void paintBackground(QPainter& painter) override;
    void paintCell(QPainter& painter, int index, const QRect& rect, bool hovered) override;
    QString tooltipAt(const QPoint& point, QRect& area) const override;
    qreal focusRadius() const override { return 12; }
    void changeEvent(QEvent* event) override;

private:
    // Where the heading's lines sit within `width` (logical, left to right).
    struct HeadingRects {
        QRect identifier;
        QRect mark;
        QRect about;
        QRect seatCount;
        int bottom = 0;
    };
    HeadingRects headingRects(int width) const;
    QFont chipFont() const;
    QFont boldFont() const;
    // Each chip's caption width, measured once per font (layouts ask for heights many times).
    const std::vector<int>& captionWidths() const;

    Heading _heading;
    std::vector<Chip> _chips;
    QString _addSeat;
    Colours _colours;
    mutable std::vector<int> _captionWidths;
};

}  // namespace shelvora
