#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace shelvora {

// The text cut with an ellipsis to `width`, kept in the text's own reading order: a cut English
// title drawn on an Arabic screen ends "Title…" at its right, not "…Title". The ellipsis is a
// neutral character that would otherwise take the screen's direction; a direction mark of the
// text's own script after it holds it to the text. Text that fits comes back unchanged.
QString elidedInReadingOrder(const QFontMetrics& metrics, const QString& text, int width);

// The text broken into at most `maxLines` lines of `width` (at word boundaries, else anywhere),
// the last one cut as above when more would follow.
QStringList elidedLinesInReadingOrder(const QFont& font, const QString& text, int width, int maxLines);

}  // namespace shelvora
