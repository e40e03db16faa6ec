#include "core/widgets/required_field_label.h"

#include <QEvent>
#include <QPainter>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {

namespace {
const QString kAsterisk = QStringLiteral(" *");
}

RequiredFieldLabel::RequiredFieldLabel(const QString& text, bool required, QWidget* parent)
    : QWidget(parent), _text(text), _required(required) {
    setObjectName(QStringLiteral("requiredFieldLabel"));
    setFont(AppTheme::textFont(13, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void RequiredFieldLabel::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void RequiredFieldLabel::setRequired(bool required) {
    _required = required;
    updateGeometry();
    update();
}

void RequiredFieldLabel::setColour(const QColor& colour) {
    _colour = colour;
    update();
}

QFont RequiredFieldLabel::asteriskFont() const {
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Black);
    return font;
}

QString RequiredFieldLabel::displayedText(int width) const {
    const int asteriskWidth = _required ? QFontMetrics(asteriskFont()).horizontalAdvance(kAsterisk) : 0;
    const QString shown = elidedInReadingOrder(fontMetrics(), _text, qMax(0, width - asteriskWidth));
    return _required ? shown + kAsterisk : shown;
}

QSize RequiredFieldLabel::sizeHint() const {
    const int asteriskWidth = _required ? QFontMetrics(asteriskFont()).horizontalAdvance(kAsterisk) : 0;
    return {fontMetrics().horizontalAdvance(_text) + asteriskWidth + 1, fontMetrics().height()};
}

QSize RequiredFieldLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void RequiredFieldLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor colour = _colour.isValid()
                              ? _colour
                              : QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).text);
    const int asteriskWidth = _required ? QFontMetrics(asteriskFont()).horizontalAdvance(kAsterisk) : 0;
    const QString shown = elidedInReadingOrder(fontMetrics(), _text, qMax(0, width() - asteriskWidth));
    const int textWidth = fontMetrics().horizontalAdvance(shown);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Text first in reading order, the asterisk after it (to its left in right-to-left).
    const QRect textRect = rtl ? QRect(width() - textWidth, 0, textWidth, height()) : QRect(0, 0, textWidth, height());
    painter.setPen(colour);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
    if (_required) {
        painter.setFont(asteriskFont());
        painter.setPen(QColor::fromRgba(kAsteriskColour));
        const QRect starRect = rtl ? QRect(textRect.left() - asteriskWidth, 0, asteriskWidth, height())
                                   : QRect(textRect.right() + 1, 0, asteriskWidth, height());
        painter.drawText(starRect, Qt::AlignVCenter | Qt::AlignLeft, rtl ? QStringLiteral("* ") : kAsterisk);
    }
}

void RequiredFieldLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        update();
    }
}

}  // namespace shelvora

#include "moc_required_field_label.cpp"
