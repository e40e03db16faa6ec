#include "core/widgets/notice_card.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QLayout>

#include "core/theme/app_theme.h"

namespace shelvora {

namespace {

constexpr int kNoticeAreaMargin = 24;
constexpr int kNoticeNarrowestCard = 200;

}  // namespace

NoticeCardArea::NoticeCardArea(QWidget* parent, int maxWidth) : QWidget(parent), _maxWidth(maxWidth) {
    _card = new QFrame(this);
    AppTheme::setCard(_card);
    _card->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

int NoticeCardArea::cardWidthFor(int roomWidth) const {
    return std::max(kNoticeNarrowestCard, std::min(_maxWidth, roomWidth - 2 * kNoticeAreaMargin));
}

int NoticeCardArea::cardHeightFor(int cardWidth) const {
    // The layout's height for that width counts every wrapped line.
    if (QLayout* layout = _card->layout(); layout && layout->hasHeightForWidth()) {
        return std::max(layout->totalHeightForWidth(cardWidth), _card->minimumHeight());
    }
    return _card->sizeHint().height();
}

QSize NoticeCardArea::sizeHint() const {
    const int width = _maxWidth + 2 * kNoticeAreaMargin;
    return {width, cardHeightFor(_maxWidth) + 2 * kNoticeAreaMargin};
}

QSize NoticeCardArea::minimumSizeHint() const {
    return {kNoticeNarrowestCard + 2 * kNoticeAreaMargin, cardHeightFor(kNoticeNarrowestCard) + 2 * kNoticeAreaMargin};
}

void NoticeCardArea::placeCard() {
    const int cardWidth = cardWidthFor(width());
    const int cardHeight = cardHeightFor(cardWidth);
    const int x = (width() - cardWidth) / 2;
    const int y = std::max(kNoticeAreaMargin, (height() - cardHeight) / 2);
    _card->setGeometry(x, y, cardWidth, cardHeight);
    const int needed = cardHeight + 2 * kNoticeAreaMargin;
    if (minimumHeight() != needed) setMinimumHeight(needed);
}

void NoticeCardArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCard();
}

bool NoticeCardArea::eventFilter(QObject* watched, QEvent* event) {
    // New text, a new language or font: the card's height for its width changes.
    if (watched == _card && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeCard();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace shelvora

#include "moc_notice_card.cpp"
