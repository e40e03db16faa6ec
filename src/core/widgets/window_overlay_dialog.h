#pragma once

#include <QColor>
#include <QDialog>

namespace shelvora {

// A modal dialog laid over the whole window of `context`: a dimming barrier with one card in its
// middle. A press on the barrier closes it (rejected), as does Esc.
class WindowOverlayDialog : public QDialog {
    Q_OBJECT
public:
    // `inset` is the room kept between the card and the window's edges.
    WindowOverlayDialog(QWidget* context, int inset, QColor barrier = QColor(0, 0, 0, 140));

    // The card to show, taken over; size it within room() first.
    void setCard(QWidget* card);
    QWidget* card() const { return _card; }
    // The largest card that fits: the window less the inset on every side.
    QSize room() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void centreCard();

    QWidget* _card = nullptr;
    int _inset;
    QColor _barrier;
};

}  // namespace shelvora
