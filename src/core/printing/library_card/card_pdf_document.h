#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/printing/library_card/card_side_raster.h"
#include "core/printing/pdf/pdf_surface.h"
#include "core/domain/library_cards/card_print_settings.h"

namespace shelvora::pdf {
class TextLayerNotes;
}

class QIODevice;
class QPagedPaintDevice;
class QPainter;

// A card PDF page by page, painted in points from the page's top-left corner, each page in its
// own exact size (roll pages differ in length). Pictures enter the file losslessly: a JPEG would
// smear the bars of a barcode. A file (not a printer) also keeps notes of the text it holds, for its
// text layer.
namespace shelvora::card_printing {

class CardPdfDocument {
public:
    // Writes a PDF into `device`, which stays open and owned by the caller.
    explicit CardPdfDocument(QIODevice& device);
    // Paints onto a printer (or any paged device) instead.
    explicit CardPdfDocument(QPagedPaintDevice& device);
    ~CardPdfDocument();
    CardPdfDocument(const CardPdfDocument&) = delete;
    CardPdfDocument& operator=(const CardPdfDocument&) = delete;

    QPainter& beginPage(double widthPt, double heightPt);
    // The painter of the page begun last.
    QPainter& painter();
    // Draws the line's glyph runs with the painter's pen, placed by `placement` then the painter's
    // transform, one text object each, noted (with the line as written where a reader needs it) for
    // the file's text layer.
    void drawTextLine(const CardDrawnLine& line, const QTransform& placement);
    // Null for a printer.
    const pdf::TextLayerNotes* textLayer() const;
    // Ends the file; the page sizes are what writeExactPageSizes needs afterwards.
    const std::vector<pdf::PageFormat>& finish();

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

// A card picture laid in its slot after the printer profile: filling the slot (cover, centred),
// clipped to `cornerRadiusPt` when it is positive, with the cutting guides when they are on. In a
// file its lines of text lie over it, invisible, where the picture shows them: what a reader copies
// or searches.
void drawPlacedCard(CardPdfDocument& document, const CardSidePicture& picture, const QRectF& slot,
                    const library_cards::CardCalibrationSettings& calibration, bool backSide, double cornerRadiusPt);

// Writes the document built by `paint` to `target` through a temporary file beside it, with exact
// page sizes and its text layer; nothing is left behind when `paint` throws or answers false.
bool writeCardPdfFile(const std::filesystem::path& target, const std::function<bool(CardPdfDocument&)>& paint);
// The same in memory (a sample sheet).
QByteArray buildCardPdfBytes(const std::function<void(CardPdfDocument&)>& paint);

}  // namespace shelvora::card_printing
