#pragma once

#include <QObject>
#include <QPointer>

class QBoxLayout;
class QWidget;

namespace shelvora {

// Puts a header card's `actions` at the end of its title line when `beside`, else on a line of
// their own under the title, against the end side. Nothing moves when they already stand there.
void placeTitleActions(QBoxLayout* card, QBoxLayout* titleLine, QWidget* actions, bool beside);

// Keeps a header card's actions beside its title while the card is at least `oneLineWidth` wide
// and under it when narrower, following every resize of the card. With kWhenTheyFit the actions
// stay beside the title while the title line and the actions fit the card at their natural
// widths (a width that suits every language). Owned by the card.
class TitleActionsPlacement final : public QObject {
public:
    static constexpr int kWhenTheyFit = 0;

    TitleActionsPlacement(QWidget* card, QBoxLayout* cardLayout, QBoxLayout* titleLine, QWidget* actions,
                          int oneLineWidth);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void place();

private:
    bool fitsBeside() const;

    QPointer<QWidget> _card;
    QBoxLayout* _cardLayout;
    QBoxLayout* _titleLine;
    QPointer<QWidget> _actions;
    int _oneLineWidth;
};

}  // namespace shelvora
