#pragma once

#include <Qt>

class QLabel;
class QLineEdit;

namespace shelvora {

// A label aligns by its own text's direction, so a Latin name or number in an Arabic screen would
// start at the left. This alignment starts every text on the interface's reading side instead.
Qt::Alignment readingSideAlignment(Qt::Alignment vertical = Qt::AlignVCenter);

// Aligns the label to the reading side now and again whenever the layout direction changes (a
// switch between Arabic and another language), whatever the direction of its own text.
void keepOnReadingSide(QLabel* label, Qt::Alignment vertical = Qt::AlignVCenter);

// The same for a typed box: a date, number or code typed on an Arabic form starts at the right,
// where the caption above it starts, instead of following its digits to the left.
void keepOnReadingSide(QLineEdit* box);

}  // namespace shelvora
