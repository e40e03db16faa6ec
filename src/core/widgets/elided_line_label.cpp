#include "core/widgets/elided_line_label.h"

#include <QResizeEvent>

#include <algorithm>

#include "core/widgets/reading_elision.h"

namespace shelvora {

ElidedLineLabel::ElidedLineLabel(const QString& text, QWidget* parent) : QLabel(parent), _text(text) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    elide();
}

void ElidedLineLabel::setFullText(const QString& text) {
    _text = text;
    elide();
}

void ElidedLineLabel::setMaximumLines(int lines) {
    _maxLines = std::max(1, lines);
    elide();
}

QSize ElidedLineLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLineLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLineLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) elide();
}

void ElidedLineLabel::elide() {
    const int room = width() > 0 ? width() : 10000;
    const QString shown = _maxLines == 1 ? elidedInReadingOrder(fontMetrics(), _text, room)
                                         : elidedLinesInReadingOrder(font(), _text, room, _maxLines).join(QChar('\n'));
    const auto squeezed = [](QString text) { return text.remove(QChar(' ')).remove(QChar('\n')); };
    _elided = squeezed(shown) != squeezed(_text);
    setText(shown);
    setToolTip(_elided ? _text : QString());
}

}  // namespace shelvora

#include "moc_elided_line_label.cpp"
