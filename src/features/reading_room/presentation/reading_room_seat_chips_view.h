#pragma once

#include <QColor>
#include <QString>

#include <vector>

#include "features/reading_room/presentation/painted_cells_view.h"

namespace shelvora {

// A table's seat chips on the Tables / Seats tab, painted by one view: each chip shows the seat's
// mark (a chair, or a spanner under maintenance) and name, wraps to the card's width and opens the
// seat on a click or Enter. A library of thousands of seats then costs one widget per table.
class SeatChipsView : public PaintedCellsView {
    Q_OBJECT
public:
    struct Chip {
        QString identifier;
        bool maintenance = false;
    };
    // `accent` is the chips' caption colour (the theme's teal).
    SeatChipsView(std::vector<Chip> chips, QColor accent, QWidget* parent = nullptr);

    // A chip's caption as shown: its mark, then the seat's name.
    QString chipText(int index) const;
    QStringList chipTexts() const;

signals:
    void chipPressed(int index);

protected:
    int arrange(int width, std::vector<QRect>& cells) const override;
    int preferredWidth() const override;
    QString cellText(int index) const override;
    bool cellEnabled(int) const override { return true; }
    void cellActivated(int index) override { emit chipPressed(index); }
    void paintCell(QPainter& painter, int index, const QRect& rect, bool hovered) override;
    qreal focusRadius() const override { return 12; }
    void changeEvent(QEvent* event) override;

private:
    // Each chip's caption width, measured once per font (layouts ask for heights many times).
    const std::vector<int>& captionWidths() const;

    std::vector<Chip> _chips;
    mutable std::vector<int> _captionWidths;
    QColor _accent;
};

}  // namespace shelvora
