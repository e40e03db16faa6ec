#pragma once

#include <QFrame>
#include <QPointer>

#include "core/theme/app_design_tokens.h"

namespace shelvora {

// A card's drop shadow drawn by a plate beneath the card instead of an effect on it. An effect
// paints its widget and everything inside it into a pixmap again whenever any of it changes, so a
// card holding a table or counters paid for its whole content at every small change; the plate
// holds nothing and keeps its shadow. It has the card's look, sits right under it among its
// siblings and follows its geometry and visibility.
class CardShadowPlate final : public QFrame {
public:
    // The plate of `card`, which must already have its parent (it is added to a layout first).
    static CardShadowPlate* attach(QFrame* card, const BoxShadow& shadow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CardShadowPlate(QFrame* card, const BoxShadow& shadow);
    void follow();

    // Held as a widget: the plate only reads the card's geometry and visibility, and Qt still sends
    // the card events from its QWidget destructor, when it is no longer a QFrame.
    QPointer<QWidget> _card;
};

}  // namespace shelvora
