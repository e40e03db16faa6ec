#include "core/widgets/card_shadow_plate.h"

#include <QEvent>

#include "core/theme/app_theme.h"

namespace shelvora {

CardShadowPlate* CardShadowPlate::attach(QFrame* card, const BoxShadow& shadow) {
    if (!card || !card->parentWidget()) return nullptr;
    return new CardShadowPlate(card, shadow);
}

CardShadowPlate::CardShadowPlate(QFrame* card, const BoxShadow& shadow) : QFrame(card->parentWidget()), _card(card) {
    setObjectName(card->objectName() + QStringLiteral("-shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    AppTheme::setCard(this);
    setGraphicsEffect(AppDesignTokens::createShadowEffect(shadow, this));
    card->installEventFilter(this);
    connect(card, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

bool CardShadowPlate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _card) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ZOrderChange:
                follow();
                break;
            default:
                break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CardShadowPlate::follow() {
    if (!_card) return;
    setGeometry(_card->geometry());
    setVisible(_card->isVisibleTo(parentWidget()));
    stackUnder(_card);
}

}  // namespace shelvora
