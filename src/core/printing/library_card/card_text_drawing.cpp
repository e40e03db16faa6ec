#include "core/printing/library_card/card_text_drawing.h"

#include "core/printing/text_line_breaks.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace shelvora::card_printing {
namespace {

constexpr double kCardFontOversize = 4;

QString cardFamilyName(std::string_view family) {
    if (family == "NotoSansBengali" || family == "Noto Sans Bengali") return QStringLiteral("Noto Sans Bengali");
    if (family == "NotoSansArabic" || family == "Noto Sans Arabic") return QStringLiteral("Noto Sans Arabic");
    // Inter as documents print it (without contextual alternates), so a card's PDF text reads back.
    return QStringLiteral("Inter Print");
}

thread_local CardTextNoting* tCardTextNoting = nullptr;

QString cardLineText(const QString& laidOut, const QTextLine& line) {
    QString text = laidOut.mid(line.textStart(), line.textLength());
    while (!text.isEmpty() && (text.back() == QChar::LineSeparator || text.back().isSpace())) text.chop(1);
    return text;
}

}  // namespace

CardTextNoting::CardTextNoting(std::vector<CardDrawnLine>& lines, const QTransform& origin)
    : _lines(&lines), _fromPainter(origin.inverted()), _outer(tCardTextNoting) {
    tCardTextNoting = this;
}

CardTextNoting::~CardTextNoting() { tCardTextNoting = _outer; }

void CardTextNoting::note(const QTransform& transform, const QTextLine& line, const QString& laidOutText) {
    CardTextNoting* scope = tCardTextNoting;
    if (scope == nullptr) return;
    QList<QGlyphRun> runs = line.glyphRuns();
    runs.removeIf([](const QGlyphRun& run) { return run.glyphIndexes().isEmpty(); });
    if (runs.isEmpty()) return;
    scope->_lines->push_back({transform * scope->_fromPainter, std::move(runs), cardLineText(laidOutText, line)});
}

CardFont cardFont(std::string_view family, double pixelSize, int weight, bool italic) {
    const QString primary = cardFamilyName(family);
    QStringList families{primary};
    for (const QString& other :
         {QStringLiteral("Inter Print"), QStringLiteral("Noto Sans Bengali"), QStringLiteral("Noto Sans Arabic")}) {
        if (other != primary) families << other;
    }
    QFont font;
    font.setFamilies(families);
    const int pixels = std::max(1, static_cast<int>(std::lround(std::max(0.0, pixelSize) * kCardFontOversize)));
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setItalic(italic);
    // Outlines as designed: hinting would make the preview's lines differ from the print's.
    font.setHintingPreference(QFont::PreferNoHinting);
    return {font, pixelSize > 0 ? pixelSize / pixels : 1.0 / kCardFontOversize};
}

QTextOption cardTextOption(Qt::Alignment align, bool wrap) {
    QTextOption option(align | Qt::AlignAbsolute);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    return option;
}

CardTextBlock layOutCardText(const QString& text, const CardFont& font, const QTextOption& option, double width,
                             std::optional<int> maxLines) {
    CardTextBlock block;
    block.unit = font.unit;
    // Lines typed on their own stay so when the text wraps; on one line they read as spaces.
    const bool wraps = option.wrapMode() != QTextOption::NoWrap;
    block.layout = std::make_unique<QTextLayout>(
        wraps ? printing::withLineSeparators(text) : printing::withBreaksAsSpaces(text), font.font);
    block.layout->setTextOption(option);
    const double fontWidth = std::max(0.0, width / font.unit);
    // Lines are as high as the element's own face, with its baseline: a Bengali or Arabic fallback
    // face has far taller metrics than Inter, and would otherwise push a one-line name out of a box
    // sized for it (an Arabic name would always be cut to "...").
    const QFontMetricsF metrics(font.font);
    double y = 0;
    block.layout->beginLayout();
    for (QTextLine line = block.layout->createLine(); line.isValid(); line = block.layout->createLine()) {
        line.setLineWidth(fontWidth);
        line.setPosition(QPointF(0, y + metrics.ascent() - line.ascent()));
        y += metrics.height();
        ++block.lineCount;
        if (maxLines && block.lineCount > *maxLines) break;
    }
    block.layout->endLayout();
    block.height = y * font.unit;
    return block;
}

void CardTextBlock::draw(QPainter& painter, QPointF origin, std::optional<double> maxHeight,
                         std::optional<int> maxLines) const {
    if (!layout) return;
    painter.save();
    painter.translate(origin);
    painter.scale(unit, unit);
    const double lineHeight = layout->lineCount() > 0 ? height / layout->lineCount() : 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        if (maxLines && i >= *maxLines) break;
        const QTextLine line = layout->lineAt(i);
        if (maxHeight && i * lineHeight > *maxHeight) break;
        line.draw(&painter, QPointF(0, 0));
        CardTextNoting::note(painter.worldTransform(), line, layout->text());
    }
    painter.restore();
}

CardDrawnLine CardTextBlock::drawnLine(int index, QPointF origin) const {
    CardDrawnLine drawn;
    drawn.transform = QTransform::fromScale(unit, unit) * QTransform::fromTranslate(origin.x(), origin.y());
    if (!layout || index < 0 || index >= layout->lineCount()) return drawn;
    const QTextLine line = layout->lineAt(index);
    drawn.runs = line.glyphRuns();
    drawn.runs.removeIf([](const QGlyphRun& run) { return run.glyphIndexes().isEmpty(); });
    drawn.text = cardLineText(layout->text(), line);
    return drawn;
}

double cardTextWidth(const QString& text, const CardFont& font) {
    return QFontMetricsF(font.font).horizontalAdvance(text) * font.unit;
}

double cardLineHeight(const CardFont& font) { return QFontMetricsF(font.font).height() * font.unit; }

QString elidedCardText(const QString& text, const CardFont& font, double width) {
    if (cardTextWidth(text, font) <= width) return text;
    return QFontMetricsF(font.font).elidedText(text, Qt::ElideRight, std::max(0.0, width / font.unit));
}

}  // namespace shelvora::card_printing
