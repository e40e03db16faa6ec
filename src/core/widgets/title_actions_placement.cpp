#include "core/widgets/title_actions_placement.h"

#include <QBoxLayout>
#include <QEvent>
#include <QWidget>

#include <algorithm>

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
    // Fitting follows the texts too (a language change relabels the buttons).
    if (watched == _card && (event->type() == QEvent::Resize ||
                             (_oneLineWidth == kWhenTheyFit && event->type() == QEvent::LayoutRequest))) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

bool TitleActionsPlacement::fitsBeside() const {
    const bool onLine = _titleLine->indexOf(_actions) >= 0;
    const int spacing = std::max(0, _titleLine->spacing());
    const int actions = _actions->sizeHint().width();
    // The title line's own width, without the actions when they stand on it.
    const int title = _titleLine->sizeHint().width() - (onLine ? actions + spacing : 0);
    const QMargins margins = _cardLayout->contentsMargins();
    return title + spacing + actions <= _card->width() - margins.left() - margins.right();
}

void TitleActionsPlacement::place() {
    if (!_card || !_actions) return;
    const bool beside = _oneLineWidth == kWhenTheyFit ? fitsBeside() : _card->width() >= _oneLineWidth;
    placeTitleActions(_cardLayout, _titleLine, _actions, beside);
}

}  // namespace shelvora
