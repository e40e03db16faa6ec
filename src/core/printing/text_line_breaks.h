#pragma once

#include <QString>

namespace shelvora::printing {

// "\r\n", "\r" and "\n" as Unicode line separators: QTextLayout breaks only on those, so a text
// typed on several lines keeps its lines when laid out.
QString withLineSeparators(QString text);

// The same breaks as single spaces, for a text drawn on one line.
QString withBreaksAsSpaces(QString text);

}  // namespace shelvora::printing
