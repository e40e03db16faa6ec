#include "core/printing/pdf/pdf_surface.h"

#include "core/printing/pdf/page_progress.h"
#include "core/printing/pdf/pdf_text_layer.h"
#include "core/printing/text_line_breaks.h"

#include <cstring>

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace shelvora::pdf {
namespace {

// Device resolution of the PDF writer: fine enough that text metrics are not rounded visibly.
constexpr int kPdfResolution = 1200;

}  // namespace

struct PdfLaidOutText {
    std::unique_ptr<QTextLayout> layout;
    double height = 0;  // device units
};

// Each text takes the direction of its first strong character (a Latin name in an Arabic
// document stays in reading order, "12 Library Road" does not become "Library Road 12"); text
// without one (a page count, an amount) reads left to right. Placement comes from the alignment.
static Qt::LayoutDirection pdfTextDirection(const QString& text) {
    for (const QChar c : text) {
        switch (c.direction()) {
            case QChar::DirL: return Qt::LeftToRight;
            case QChar::DirR:
            case QChar::DirAL: return Qt::RightToLeft;
            default: break;
        }
    }
    return Qt::LeftToRight;
}

// Letter spacing would pull joined and combining scripts (Arabic, Bengali) apart: only Latin
// text is spaced.
static bool pdfHasJoiningScript(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.isLetter() && c.script() != QChar::Script_Latin && c.script() != QChar::Script_Common;
    });
}

static bool pdfPlainAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

static PdfLaidOutText pdfLayOut(const QString& text, QFont font, QPaintDevice* device, double width,
                                TextAlign align) {
    PdfLaidOutText result;
    if (font.letterSpacing() != 0 && pdfHasJoiningScript(text)) font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // An ASCII text is always laid out left to right (it holds no right-to-left letter), so going
    // without the shaper mirrors no bracket.
    if ((font.styleStrategy() & QFont::PreferNoShaping) && !pdfPlainAscii(text)) {
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
    }
    result.layout = std::make_unique<QTextLayout>(printing::withLineSeparators(text), font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(pdfTextDirection(text));
    const Qt::Alignment horizontal = align == TextAlign::Left    ? Qt::AlignLeft
                                     : align == TextAlign::Right ? Qt::AlignRight
                                                                 : Qt::AlignHCenter;
    option.setAlignment(horizontal | Qt::AlignAbsolute);
    result.layout->setTextOption(option);
    result.layout->beginLayout();
    double y = 0;
    for (QTextLine line = result.layout->createLine(); line.isValid(); line = result.layout->createLine()) {
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    result.layout->endLayout();
    result.height = y;
    return result;
}

Surface::Surface(QPagedPaintDevice& device, const PageFormat& firstPage, FontFamilies fonts, bool rightToLeft,
                 bool painting)
    : _device(device), _fonts(std::move(fonts)), _rightToLeft(rightToLeft), _scale(device.logicalDpiX() / 72.0),
      _formats{firstPage} {
    if (auto* writer = dynamic_cast<NotedPdfWriter*>(&device)) _textLayer = &writer->textLayer();
    if (painting) {
        _painter = std::make_unique<QPainter>();
        if (!_painter->begin(&_device)) throw std::runtime_error("Unable to start the document's first page.");
        _painter->setRenderHint(QPainter::Antialiasing);
        _painter->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

Surface::~Surface() {
    if (_painter && _painter->isActive()) _painter->end();
}

void Surface::newPage(const PageFormat* format) {
    // A print run counts the page just painted, and may stop here.
    if (_painter) PageProgressScope::pageFinished();
    ++_page;
    _formats.push_back(format != nullptr ? *format : _formats.back());
    if (!_painter) return;
    if (format != nullptr) applyPageFormat(_device, *format);
    if (!_device.newPage()) throw std::runtime_error("Unable to start a further page.");
}

Surface::TransformScope::TransformScope(Surface& surface, double x, double y, double scaleX, double scaleY,
                                        double degrees)
    : _surface(surface) {
    if (!_surface._painter) return;
    QPainter& painter = *_surface._painter;
    painter.save();
    painter.translate(x * _surface._scale, y * _surface._scale);
    // The device's y axis points down the page, so a turn counter-clockwise on paper is a negative
    // angle for the painter.
    painter.rotate(-degrees);
    painter.scale(scaleX, scaleY);
    painter.translate(-x * _surface._scale, -y * _surface._scale);
}

Surface::TransformScope::~TransformScope() {
    if (_surface._painter) _surface._painter->restore();
}

Surface::OpacityScope::OpacityScope(Surface& surface, double opacity) : _surface(surface) {
    if (!_surface._painter) return;
    _surface._painter->save();
    _surface._painter->setOpacity(_surface._painter->opacity() * std::clamp(opacity, 0.0, 1.0));
}

Surface::OpacityScope::~OpacityScope() {
    if (_surface._painter) _surface._painter->restore();
}

QRectF Surface::device(const QRectF& rect) const {
    return QRectF(rect.x() * _scale, rect.y() * _scale, rect.width() * _scale, rect.height() * _scale);
}

static QFont pdfStyledFont(const FontFamilies& fonts, const TextStyle& style, double scale) {
    QFont font;
    font.setFamilies(style.bold ? fonts.bold : fonts.regular);
    font.setPointSizeF(style.size);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(style.plainAsciiUnshaped ? QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping)
                                                   : QFont::PreferOutline);
    font.setKerning(true);
    if (style.letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing * scale);
    return font;
}

double Surface::textHeight(const QString& text, const TextStyle& style, double width) const {
    if (text.isEmpty()) return 0;
    if (const auto oneLine = oneLineAsciiHeight(text, style, width)) return *oneLine;
    const PdfLaidOutText laid =
        pdfLayOut(text, pdfStyledFont(_fonts, style, _scale), &_device, width * _scale, TextAlign::Left);
    return laid.height / _scale;
}

std::optional<double> Surface::oneLineAsciiHeight(const QString& text, const TextStyle& style, double width) const {
    // Only where no other face can take part in the line: a right-to-left document puts the Arabic
    // face first, and letter spacing changes every advance.
    if (!style.plainAsciiUnshaped || style.letterSpacing != 0 || _rightToLeft || !pdfPlainAscii(text)) {
        return std::nullopt;
    }
    auto metrics = std::find_if(_asciiMetrics.begin(), _asciiMetrics.end(), [&](const AsciiMetrics& known) {
        return known.size == style.size && known.bold == style.bold && known.italic == style.italic;
    });
    if (metrics == _asciiMetrics.end()) {
        AsciiMetrics made;
        made.size = style.size;
        made.bold = style.bold;
        made.italic = style.italic;
        const QFont font = pdfStyledFont(_fonts, style, _scale);
        const QFontMetricsF characters(font, &_device);
        for (char16_t c = 0x20; c < 0x7F; ++c) made.advances[c - 0x20] = characters.horizontalAdvance(QChar(c));
        made.lineHeight = pdfLayOut(QStringLiteral("Ag"), font, &_device, 1e7, TextAlign::Left).height;
        _asciiMetrics.push_back(made);
        metrics = _asciiMetrics.end() - 1;
    }
    double natural = 0;
    for (const QChar c : text) natural += metrics->advances[c.unicode() - 0x20];
    // The layout adds advances rounded to 1/64 of a device unit: a text that comes near the width
    // is laid out in full.
    const double margin = 1 + static_cast<double>(text.size()) / 32;
    if (natural + margin > width * _scale) return std::nullopt;
    return metrics->lineHeight / _scale;
}

double Surface::textWidth(const QString& text, const TextStyle& style) const {
    const PdfLaidOutText laid = pdfLayOut(text, pdfStyledFont(_fonts, style, _scale), &_device, 1e7,
                                    TextAlign::Left);
    double widest = 0;
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        widest = std::max(widest, laid.layout->lineAt(i).naturalTextWidth());
    }
    return widest / _scale;
}

std::vector<QString> Surface::splitLines(const QString& text, const TextStyle& style, double width) const {
    const QString prepared = printing::withLineSeparators(text);
    const PdfLaidOutText laid =
        pdfLayOut(prepared, pdfStyledFont(_fonts, style, _scale), &_device, width * _scale, TextAlign::Left);
    std::vector<QString> lines;
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        QString piece = prepared.mid(line.textStart(), line.textLength());
        while (piece.endsWith(QChar::LineSeparator)) piece.chop(1);
        lines.push_back(piece);
    }
    return lines;
}

// A text laid out for painting: each line's glyph runs (placed from the box's corner) and, where
// the text layer needs it, the line's text for a reader.
struct PdfPaintedLine {
    QList<QGlyphRun> runs;
    std::optional<QString> actualText;
};

struct PdfPaintedLines {
    std::vector<PdfPaintedLine> lines;
};

std::size_t Surface::PaintedKeyHash::operator()(const PaintedKey& key) const {
    const std::hash<double> number;
    std::size_t hash = qHash(key.text);
    for (const std::size_t part : {number(key.size), number(key.letterSpacing), number(key.width),
                                   static_cast<std::size_t>(key.flags)}) {
        hash ^= part + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    }
    return hash;
}

const PdfPaintedLines& Surface::paintedLines(const QString& text, const TextStyle& style, double width,
                                             TextAlign align) {
    // Bounded: a table of distinct cells must not keep them all.
    constexpr std::size_t kRemembered = 4096;
    PaintedKey key{text, style.size, style.letterSpacing, width,
                   static_cast<int>(style.bold) | static_cast<int>(style.italic) << 1 |
                       static_cast<int>(style.plainAsciiUnshaped) << 2 | static_cast<int>(align) << 3};
    if (const auto found = _painted.find(key); found != _painted.end()) return *found->second;
    if (_painted.size() >= kRemembered) _painted.clear();
    auto painted = std::make_shared<PdfPaintedLines>();
    const PdfLaidOutText laid = pdfLayOut(text, pdfStyledFont(_fonts, style, _scale), &_device, width * _scale, align);
    const bool letterSpaced = style.letterSpacing != 0 && !pdfHasJoiningScript(text);
    const QString laidText = laid.layout->text();
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        PdfPaintedLine paintedLine;
        for (const QGlyphRun& run : line.glyphRuns()) {
            if (!run.glyphIndexes().isEmpty()) paintedLine.runs.push_back(run);
        }
        QString written = laidText.mid(line.textStart(), line.textLength());
        while (!written.isEmpty() && (written.back() == QChar::LineSeparator || written.back().isSpace())) written.chop(1);
        if (needsActualText(written, letterSpaced, _rightToLeft)) {
            // A left-to-right line in a right-to-left document ends with a left-to-right mark, so a
            // reader keeps its closing bracket at its end.
            if (_rightToLeft && pdfTextDirection(written) == Qt::LeftToRight) written += QChar(0x200E);
            paintedLine.actualText = std::move(written);
        }
        painted->lines.push_back(std::move(paintedLine));
    }
    return *_painted.emplace(std::move(key), std::move(painted)).first->second;
}

void Surface::text(const QRectF& box, const QString& text, const TextStyle& style, TextAlign align) {
    if (text.isEmpty()) return;
    if (_keepDrawn) _drawn.push_back({_page, box, text, style.size, style.bold});
    if (!_painter) return;
    const PdfPaintedLines& painted = paintedLines(text, style, box.width(), align);
    _painter->setPen(style.color);
    const QPointF origin(box.x() * _scale, box.y() * _scale);
    // One text object per glyph run, so the file's text layer can be told which objects a line is.
    for (const PdfPaintedLine& line : painted.lines) {
        const int first = _textLayer != nullptr ? _textLayer->objectsOnPage(_page) : 0;
        for (const QGlyphRun& run : line.runs) _painter->drawGlyphRun(origin, run);
        const auto drawn = static_cast<int>(line.runs.size());
        if (_textLayer == nullptr || drawn == 0) continue;
        _textLayer->countObjects(_page, drawn);
        if (line.actualText) _textLayer->addSpan(_page, {first, drawn, *line.actualText});
    }
}

void Surface::fill(const QRectF& rect, const QColor& colour, double radius) {
    if (!_painter) return;
    _painter->setPen(Qt::NoPen);
    _painter->setBrush(colour);
    if (radius > 0) {
        _painter->drawRoundedRect(device(rect), radius * _scale, radius * _scale);
    } else {
        _painter->drawRect(device(rect));
    }
    _painter->setBrush(Qt::NoBrush);
}

void Surface::stroke(const QRectF& rect, const QColor& colour, double width, double radius) {
    if (!_painter) return;
    QPen pen(colour);
    pen.setWidthF(width * _scale);
    pen.setJoinStyle(Qt::MiterJoin);
    _painter->setPen(pen);
    _painter->setBrush(Qt::NoBrush);
    // The border lies inside the rectangle.
    const double inset = width / 2;
    const QRectF inner = device(rect.adjusted(inset, inset, -inset, -inset));
    if (radius > 0) {
        _painter->drawRoundedRect(inner, radius * _scale, radius * _scale);
    } else {
        _painter->drawRect(inner);
    }
}

void Surface::line(double x1, double y1, double x2, double y2, const QColor& colour, double width) {
    if (!_painter) return;
    QPen pen(colour);
    pen.setWidthF(width * _scale);
    pen.setCapStyle(Qt::FlatCap);
    _painter->setPen(pen);
    _painter->drawLine(QPointF(x1 * _scale, y1 * _scale), QPointF(x2 * _scale, y2 * _scale));
}

void Surface::lines(const std::vector<QLineF>& segments, const QColor& colour, double width) {
    if (!_painter || segments.empty()) return;
    QPen pen(colour);
    pen.setWidthF(width * _scale);
    pen.setCapStyle(Qt::FlatCap);
    _painter->setPen(pen);
    std::vector<QLineF> scaled;
    scaled.reserve(segments.size());
    for (const QLineF& segment : segments) scaled.emplace_back(segment.p1() * _scale, segment.p2() * _scale);
    _painter->drawLines(scaled.data(), static_cast<int>(scaled.size()));
}

void Surface::image(const QRectF& box, const QImage& image) {
    if (!_painter || image.isNull() || box.isEmpty()) return;
    QSizeF size = image.size();
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                        size.width(), size.height());
    _painter->drawImage(device(target), image);
}

void applyPageFormat(QPagedPaintDevice& device, const PageFormat& format) {
    const QPageSize size(QSizeF(format.widthMm, format.heightMm), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
}

struct PdfBuffer::Parts {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<NotedPdfWriter> writer;
};

PdfBuffer::PdfBuffer(const PageFormat& first, const QString& title) : _parts(std::make_unique<Parts>()) {
    _parts->buffer.open(QIODevice::WriteOnly);
    _parts->writer = std::make_unique<NotedPdfWriter>(&_parts->buffer);
    _parts->writer->setResolution(kPdfResolution);
    _parts->writer->setCreator(QStringLiteral("Shelvora"));
    if (!title.isEmpty()) _parts->writer->setTitle(title);
    applyPageFormat(*_parts->writer, first);
}

PdfBuffer::~PdfBuffer() = default;

QPagedPaintDevice& PdfBuffer::device() { return *_parts->writer; }

QByteArray PdfBuffer::finish(const std::vector<PageFormat>& pages) {
    const TextLayerNotes notes = std::move(_parts->writer->textLayer());
    _parts->writer.reset();  // writes the trailer
    _parts->buffer.close();
    QByteArray pdf = withActualText(_parts->bytes, notes);
    writeExactPageSizes(pdf, pages);
    return pdf;
}

void writeExactPageSizes(QByteArray& pdf, const std::vector<PageFormat>& pages) {
    writeExactPageSizes(pdf.data(), pdf.size(), pages);
}

void writeExactPageSizes(char* pdf, qsizetype size, const std::vector<PageFormat>& pages) {
    static const QByteArray marker("/MediaBox [0 0 ");
    // Read through a view of the bytes; the sizes are written into them in place.
    const QByteArray text = QByteArray::fromRawData(pdf, size);
    qsizetype from = 0;
    for (const PageFormat& page : pages) {
        const qsizetype at = text.indexOf(marker, from);
        if (at < 0) return;
        const qsizetype start = at + marker.size();
        const qsizetype end = text.indexOf(']', start);
        if (end < 0) return;
        from = end;
        const QByteArray exact =
            QByteArray::number(page.widthPt(), 'f', 6) + ' ' + QByteArray::number(page.heightPt(), 'f', 6);
        if (exact.size() == end - start) std::memcpy(pdf + start, exact.constData(), static_cast<std::size_t>(exact.size()));
    }
}

}  // namespace shelvora::pdf
