#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// Drawing of printed documents in PDF points on a paged device (a QPdfWriter or a printer). Lengths
// are points (1/72 inch) measured from the page's top-left corner; the surface converts them to the
// device's units.
namespace shelvora::pdf {

class TextLayerNotes;
struct PdfPaintedLines;

inline constexpr double kPointsPerMm = 2.834645669291339;
inline constexpr double mm(double millimetres) { return millimetres * kPointsPerMm; }

// A page size with the margins the document asks for, in millimetres.
struct PageFormat {
    double widthMm = 210;
    double heightMm = 297;
    double marginLeftMm = 0;
    double marginTopMm = 0;
    double marginRightMm = 0;
    double marginBottomMm = 0;

    double widthPt() const { return mm(widthMm); }
    double heightPt() const { return mm(heightMm); }
    bool operator==(const PageFormat&) const = default;
};

// The font families of a document, each list the primary family followed by its fallbacks for the
// characters it lacks.
struct FontFamilies {
    QStringList regular;
    QStringList bold;
};

struct TextStyle {
    double size = 12;
    bool bold = false;
    QColor color = Qt::black;
    double letterSpacing = 0;  // points between characters
    bool italic = false;
    // Texts of printable ASCII alone are drawn from the font's characters as they are, without
    // the shaper (and so without the font's pair kerning): for the many small cells of a long
    // table, where shaping each new text was a third of the file's time. Any other text is shaped.
    bool plainAsciiUnshaped = false;
};

inline TextStyle textStyle(double size, bool bold, const QColor& colour = Qt::black, double letterSpacing = 0) {
    TextStyle style;
    style.size = size;
    style.bold = bold;
    style.color = colour;
    style.letterSpacing = letterSpacing;
    return style;
}

// Where a text was drawn; the tests read these instead of parsing the PDF.
struct DrawnText {
    int page = 0;
    QRectF rect;
    QString text;
    double size = 0;
    bool bold = false;
};

// The horizontal placement of a text inside its box.
enum class TextAlign { Left, Centre, Right };

class Surface {
public:
    // `painting` off: nothing is drawn and no page is added; only measurements and page counting
    // (the first pass of a layout whose footers show the page count).
    // The device must already be set to `firstPage`.
    Surface(QPagedPaintDevice& device, const PageFormat& firstPage, FontFamilies fonts, bool rightToLeft,
            bool painting);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool rightToLeft() const { return _rightToLeft; }
    bool painting() const { return _painter != nullptr; }
    // Counted from 0.
    int page() const { return _page; }
    // Starts a further page in the device's current page format (or `format` when given).
    void newPage(const PageFormat* format = nullptr);

    // Height of the text wrapped at `width` (line breaks kept).
    double textHeight(const QString& text, const TextStyle& style, double width) const;
    // Width of the text on one line.
    double textWidth(const QString& text, const TextStyle& style) const;
    // The text as it wraps at `width`, one piece per line, for text that may run over a page.
    std::vector<QString> splitLines(const QString& text, const TextStyle& style, double width) const;
    // Draws the text wrapped at the box's width from its top edge.
    void text(const QRectF& box, const QString& text, const TextStyle& style, TextAlign align);

    void fill(const QRectF& rect, const QColor& colour, double radius = 0);
    void stroke(const QRectF& rect, const QColor& colour, double width, double radius = 0);
    void line(double x1, double y1, double x2, double y2, const QColor& colour, double width);
    // Many lines of one colour and width as one stroke (a table's rules, say): one path in the file
    // rather than one each.
    void lines(const std::vector<QLineF>& segments, const QColor& colour, double width);
    // The image scaled to fit the box, keeping its proportions, centred.
    void image(const QRectF& box, const QImage& image);

    const std::vector<DrawnText>& drawnTexts() const { return _drawn; }
    // Off: drawn texts are not kept (a long table would hold every cell twice).
    void setKeepingDrawnTexts(bool keep) { _keepDrawn = keep; }

    // Until the scope ends, drawing is scaled by (scaleX, scaleY) about the point (x, y) in points
    // (a negative scale mirrors), then turned about it by `degrees`, counter-clockwise on paper.
    class TransformScope {
    public:
        TransformScope(Surface& surface, double x, double y, double scaleX, double scaleY, double degrees);
        ~TransformScope();
        TransformScope(const TransformScope&) = delete;
        TransformScope& operator=(const TransformScope&) = delete;
    private:
        Surface& _surface;
    };
    // Until the scope ends, everything drawn is laid on the page at `opacity` (0 to 1).
    class OpacityScope {
    public:
        OpacityScope(Surface& surface, double opacity);
        ~OpacityScope();
        OpacityScope(const OpacityScope&) = delete;
        OpacityScope& operator=(const OpacityScope&) = delete;
    private:
        Surface& _surface;
    };
    // The format of every page so far, in page order.
    const std::vector<PageFormat>& pageFormats() const { return _formats; }

private:
    QRectF device(const QRectF& rect) const;
    // The height of a plain ASCII text drawn without the shaper when it plainly fits on one line,
    // from each character's advance; none when it may wrap (the caller lays it out).
    std::optional<double> oneLineAsciiHeight(const QString& text, const TextStyle& style, double width) const;
    const PdfPaintedLines& paintedLines(const QString& text, const TextStyle& style, double width, TextAlign align);

    QPagedPaintDevice& _device;
    FontFamilies _fonts;
    bool _rightToLeft = false;
    double _scale = 1;  // device units per point
    std::unique_ptr<QPainter> _painter;
    int _page = 0;
    std::vector<DrawnText> _drawn;
    bool _keepDrawn = true;
    std::vector<PageFormat> _formats;
    TextLayerNotes* _textLayer = nullptr;  // set when the device is a PdfBuffer's writer
    // The glyph runs of texts already painted, by text, style, width and alignment: a long table
    // repeats the same cells (a status, a library) on every page, and shaping is most of its cost.
    struct PaintedKey {
        QString text;
        double size = 0;
        double letterSpacing = 0;
        double width = 0;
        int flags = 0;  // bold, italic, alignment and shaping
        bool operator==(const PaintedKey&) const = default;
    };
    struct PaintedKeyHash {
        std::size_t operator()(const PaintedKey& key) const;
    };
    std::unordered_map<PaintedKey, std::shared_ptr<const PdfPaintedLines>, PaintedKeyHash> _painted;
    // Per unshaped style (size, bold, italic): each printable ASCII character's advance and the
    // height of one line, in device units.
    struct AsciiMetrics {
        double size = 0;
        bool bold = false;
        bool italic = false;
        std::array<double, 95> advances{};
        double lineHeight = 0;
    };
    mutable std::vector<AsciiMetrics> _asciiMetrics;
};

// Opens a PDF writer on a fresh buffer with the first page format; `finish` answers the bytes
// once the painter is done.
class PdfBuffer {
public:
    explicit PdfBuffer(const PageFormat& first, const QString& title = {});
    ~PdfBuffer();
    QPagedPaintDevice& device();
    // Ends the file (the painter must be done) and writes the exact size of each page.
    QByteArray finish(const std::vector<PageFormat>& pages);

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

// Applies a page format to a device: exact size, no device margins (layouts keep their own).
void applyPageFormat(QPagedPaintDevice& device, const PageFormat& format);

// Qt writes each page's size rounded to whole points; this writes the exact sizes in place (same
// text length, so the cross-reference offsets stay valid). A size whose rounding changes the
// number of digits is left as written.
void writeExactPageSizes(QByteArray& pdf, const std::vector<PageFormat>& pages);
// The same on bytes held elsewhere (a file mapped into memory).
void writeExactPageSizes(char* pdf, qsizetype size, const std::vector<PageFormat>& pages);

}  // namespace shelvora::pdf
