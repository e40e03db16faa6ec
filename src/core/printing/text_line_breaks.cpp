#include "core/printing/text_line_breaks.h"

namespace shelvora::printing {
namespace {

QString withBreaksAs(QString text, QChar mark) {
    text.replace(QStringLiteral("\r\n"), QString(mark));
    text.replace(QLatin1Char('\r'), mark);
    text.replace(QLatin1Char('\n'), mark);
    return text;
}

}  // namespace

QString withLineSeparators(QString text) { return withBreaksAs(std::move(text), QChar::LineSeparator); }

QString withBreaksAsSpaces(QString text) {
    text = withBreaksAs(std::move(text), QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    return text;
}

}  // namespace shelvora::printing
