#include "core/widgets/title_actions_placement.h"

#include <QBoxLayout>
#include <QEvent>
#include <QWidget>

namespace shelvora {

void placeTitleActions(QBoxLayout* card, QBoxLayout* titleLine, QWidget* actions, bool beside) {
    if (!card || !titleLine || !actions) return;
    const bool onLine = titleLine->indexOf(actions) >= 0;
    if (beside == onLine && (onLine || card->indexOf(actions) >= 0)) return;
    card->removeWidget(actions);
    titleLine->removeWidget(actions);
    if (beside) {
        titleLine->addWidget(actions);
    } else {
        card->addWidget(actions, 0, Qt::AlignTrailing);
    }
}

TitleActionsPlacement::TitleActionsPlacement(QWidget* card, QBoxLayout* cardLayout, QBoxLayout* titleLine,
                                             QWidget* actions, int oneLineWidth)
    : QObject(card),
      _card(card),
      _cardLayout(cardLayout),
      _titleLine(titleLine),
      _actions(actions),
      _oneLineWidth(oneLineWidth) {
    card->installEventFilter(this);
    place();
}

bool TitleActionsPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _card && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

void TitleActionsPlacement::place() {
    if (!_card || !_actions) return;
    placeTitleActions(_cardLayout, _titleLine, _actions, _card->width() >= _oneLineWidth);
}

}  // namespace shelvora
