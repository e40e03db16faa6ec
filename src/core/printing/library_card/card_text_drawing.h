#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QTransform>

#include <optional>
#include <string_view>
#include <vector>

class QPainter;

// Text of card sides at any size. QFont sizes are whole pixels, so a font is made four times as
// large as asked and drawn scaled down: sizes such as 11.2 keep their fraction, and a text breaks
// into the same lines in the preview and in the printed card.
namespace shelvora::card_printing {

struct CardFont {
    QFont font;
    double unit = 1;  // painter units per font pixel
};

// The inspector's "Inter", "NotoSansBengali" or "NotoSansArabic" mapped to the bundled face, with
// the other two as fallbacks; `pixelSize` in the painter's units.
CardFont cardFont(std::string_view family, double pixelSize, int weight, bool italic);

// Alignment is on the card's own left and right; each text takes its own direction.
QTextOption cardTextOption(Qt::Alignment align, bool wrap);

// A line of card text as drawn: its glyph runs, the transform from their units to the units of the
// side (or page) it lies on, and the line as written, for a PDF's text layer.
struct CardDrawnLine {
    QTransform transform;
    QList<QGlyphRun> runs;
    QString text;
};

// While it lives, every line of card text drawn on this thread is also noted in `lines`, placed
// relative to `origin` (the painter's transform at the side's top-left corner), so a picture of the
// side placed in a PDF can carry its text for readers and searches. Scopes nest; the innermost notes.
class CardTextNoting {
public:
    CardTextNoting(std::vector<CardDrawnLine>& lines, const QTransform& origin);
    ~CardTextNoting();
    CardTextNoting(const CardTextNoting&) = delete;
    CardTextNoting& operator=(const CardTextNoting&) = delete;
    // Notes a line drawn with the painter at `transform` (the innermost scope's, if any).
    static void note(const QTransform& transform, const QTextLine& line, const QString& laidOutText);

private:
    std::vector<CardDrawnLine>* _lines;
    QTransform _fromPainter;
    CardTextNoting* _outer;
};

// A text laid out at `width` (painter units), at most `maxLines` lines plus the first that does not
// fit, so that the caller can tell that it did not.
struct CardTextBlock {
    std::unique_ptr<QTextLayout> layout;
    double unit = 1;
    int lineCount = 0;
    double height = 0;  // painter units
    // Draws the lines whose top lies within `maxHeight` (none: all) at `origin`.
    void draw(QPainter& painter, QPointF origin, std::optional<double> maxHeight = std::nullopt,
              std::optional<int> maxLines = std::nullopt) const;
    // Line `index` as drawn at `origin`, in the units of the painter the block is drawn with.
    CardDrawnLine drawnLine(int index, QPointF origin) const;
};
CardTextBlock layOutCardText(const QString& text, const CardFont& font, const QTextOption& option, double width,
                             std::optional<int> maxLines = std::nullopt);

double cardTextWidth(const QString& text, const CardFont& font);
double cardLineHeight(const CardFont& font);
// The text cut with "…" to fit `width` on one line; unchanged when it fits.
QString elidedCardText(const QString& text, const CardFont& font, double width);

}  // namespace shelvora::card_printing
