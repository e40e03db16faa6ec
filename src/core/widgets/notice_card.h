#pragma once

#include <QWidget>

class QFrame;

namespace shelvora {

// A page area holding one centred notice card. The card is min(maxWidth, room) wide and as tall
// as its wrapped text needs at that width: a card merely centred in a layout gets its size hint,
// and its word-wrapped labels are cut to one or two lines.
// Give card() a layout and the notice's widgets; the area follows their changes.
class NoticeCardArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxWidth = 520;

    explicit NoticeCardArea(QWidget* parent = nullptr, int maxWidth = kDefaultMaxWidth);

    QFrame* card() const { return _card; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int cardWidthFor(int roomWidth) const;
    int cardHeightFor(int cardWidth) const;
    void placeCard();

    QFrame* _card = nullptr;
    int _maxWidth = kDefaultMaxWidth;
};

}  // namespace shelvora
