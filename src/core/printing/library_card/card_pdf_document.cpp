#include "core/printing/library_card/card_pdf_document.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <system_error>

#include "core/printing/library_card/card_sheet_layout.h"
#include "core/printing/library_card/card_side_raster.h"
#include "core/printing/pdf/pdf_text_layer.h"

namespace shelvora::card_printing {
namespace {

constexpr int kCardPdfResolution = 1200;  // device units per inch

pdf::PageFormat cardPdfPageFormat(double widthPt, double heightPt) {
    pdf::PageFormat format;
    format.widthMm = widthPt / pdf::kPointsPerMm;
    format.heightMm = heightPt / pdf::kPointsPerMm;
    return format;
}

}  // namespace

struct CardPdfDocument::Parts {
    std::unique_ptr<pdf::NotedPdfWriter> writer;
    QPagedPaintDevice* device = nullptr;
    QPainter painter;
    std::vector<pdf::PageFormat> pages;
};

CardPdfDocument::CardPdfDocument(QIODevice& device) : _parts(std::make_unique<Parts>()) {
    _parts->writer = std::make_unique<pdf::NotedPdfWriter>(&device);
    _parts->writer->setResolution(kCardPdfResolution);
    _parts->writer->setCreator(QStringLiteral("Shelvora"));
    _parts->device = _parts->writer.get();
}

CardPdfDocument::CardPdfDocument(QPagedPaintDevice& device) : _parts(std::make_unique<Parts>()) {
    _parts->device = &device;
}

CardPdfDocument::~CardPdfDocument() {
    if (_parts->painter.isActive()) _parts->painter.end();
}

QPainter& CardPdfDocument::beginPage(double widthPt, double heightPt) {
    const pdf::PageFormat format = cardPdfPageFormat(widthPt, heightPt);
    QPagedPaintDevice& device = *_parts->device;
    pdf::applyPageFormat(device, format);
    QPainter& painter = _parts->painter;
    if (_parts->pages.empty()) {
        if (!painter.begin(&device)) throw std::runtime_error("Unable to start the document.");
    } else if (!device.newPage()) {
        throw std::runtime_error("Unable to start a further page.");
    }
    _parts->pages.push_back(format);
    painter.resetTransform();
    // Points: the device's units per inch over 72.
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    return painter;
}

QPainter& CardPdfDocument::painter() { return _parts->painter; }

const pdf::TextLayerNotes* CardPdfDocument::textLayer() const {
    return _parts->writer ? &_parts->writer->textLayer() : nullptr;
}

void CardPdfDocument::drawTextLine(const CardDrawnLine& line, const QTransform& placement) {
    QPainter& painter = _parts->painter;
    if (line.runs.isEmpty() || !painter.isActive()) return;
    painter.save();
    painter.setTransform(line.transform * placement, true);
    // Qt's PDF engine writes one text object per glyph run.
    for (const QGlyphRun& run : line.runs) painter.drawGlyphRun(QPointF(0, 0), run);
    painter.restore();
    if (!_parts->writer) return;
    pdf::TextLayerNotes& notes = _parts->writer->textLayer();
    const int page = static_cast<int>(_parts->pages.size()) - 1;
    const int first = notes.objectsOnPage(page);
    const auto drawn = static_cast<int>(line.runs.size());
    notes.countObjects(page, drawn);
    if (pdf::needsActualText(line.text, false)) notes.addSpan(page, {first, drawn, line.text});
}

const std::vector<pdf::PageFormat>& CardPdfDocument::finish() {
    if (_parts->painter.isActive()) _parts->painter.end();
    return _parts->pages;
}

void drawPlacedCard(CardPdfDocument& document, const CardSidePicture& picture, const QRectF& slot,
                    const library_cards::CardCalibrationSettings& calibration, bool backSide, double cornerRadiusPt) {
    QPainter& painter = document.painter();
    const QImage& image = picture.image;
    painter.save();
    painter.setTransform(cardSlotTransform(calibration, slot, backSide), true);
    QRectF source(image.rect());
    if (!image.isNull() && slot.height() > 0) {
        // Cover: the picture has the card's proportions, so this crops at most a pixel row.
        const double ratio = slot.width() / slot.height();
        if (source.width() > source.height() * ratio) {
            const double width = source.height() * ratio;
            source.adjust((source.width() - width) / 2, 0, -(source.width() - width) / 2, 0);
        } else {
            const double height = source.width() / ratio;
            source.adjust(0, (source.height() - height) / 2, 0, -(source.height() - height) / 2);
        }
    }
    painter.save();
    if (cornerRadiusPt > 0) {
        QPainterPath clip;
        clip.addRoundedRect(slot, cornerRadiusPt, cornerRadiusPt);
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    painter.drawImage(slot, image, source);
    painter.restore();
    // The text where the picture shows it: design units are the picture's pixels over its scale,
    // and the picture's pixels map onto the slot as it was drawn.
    if (document.textLayer() != nullptr && !picture.lines.empty() && source.width() > 0 && source.height() > 0) {
        const QTransform placement = QTransform::fromScale(kCardRasterPixelsPerUnit, kCardRasterPixelsPerUnit) *
                                     QTransform::fromTranslate(-source.x(), -source.y()) *
                                     QTransform::fromScale(slot.width() / source.width(), slot.height() / source.height()) *
                                     QTransform::fromTranslate(slot.x(), slot.y());
        painter.save();
        painter.setPen(QColor(0, 0, 0, 0));
        for (const CardDrawnLine& line : picture.lines) document.drawTextLine(line, placement);
        painter.restore();
    }
    if (calibration.showCuttingGuides) {
        for (const QRectF& guide : cardCuttingGuides(slot)) painter.fillRect(guide, QColor(117, 117, 117));
    }
    painter.restore();
}

bool writeCardPdfFile(const std::filesystem::path& target, const std::function<bool(CardPdfDocument&)>& paint) {
    const std::filesystem::path partial = target.string() + ".part";
    QFile file(QString::fromStdString(partial.string()));
    const auto discard = [&] {
        file.close();
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
    };
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        throw std::runtime_error("Unable to write " + target.string() + ": " + file.errorString().toStdString());
    }
    std::vector<pdf::PageFormat> pages;
    pdf::TextLayerNotes notes;
    try {
        CardPdfDocument document(file);
        if (!paint(document)) {
            document.finish();
            discard();
            return false;
        }
        pages = document.finish();
        notes = *document.textLayer();
    } catch (...) {
        discard();
        throw;
    }
    file.flush();
    // Qt writes page sizes in whole points; the exact sizes go in place, and the text layer is
    // appended as an update, through a mapping, so a file of hundreds of megabytes is not read back
    // into memory.
    QByteArray textLayer;
    if (uchar* bytes = file.map(0, file.size())) {
        pdf::writeExactPageSizes(reinterpret_cast<char*>(bytes), file.size(), pages);
        textLayer = pdf::actualTextUpdate(reinterpret_cast<const char*>(bytes), file.size(), notes);
        file.unmap(bytes);
    }
    bool flushed = file.flush();
    if (flushed && !textLayer.isEmpty()) {
        flushed = file.seek(file.size()) && file.write(textLayer) == textLayer.size() && file.flush();
    }
    file.close();
    std::error_code error;
    if (flushed) std::filesystem::rename(partial, target, error);
    if (!flushed || error) {
        std::filesystem::remove(partial, error);
        throw std::runtime_error("Unable to write " + target.string() + ".");
    }
    return true;
}

QByteArray buildCardPdfBytes(const std::function<void(CardPdfDocument&)>& paint) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::vector<pdf::PageFormat> pages;
    pdf::TextLayerNotes notes;
    {
        CardPdfDocument document(buffer);
        paint(document);
        pages = document.finish();
        notes = *document.textLayer();
    }
    buffer.close();
    QByteArray pdf = pdf::withActualText(bytes, notes);
    pdf::writeExactPageSizes(pdf, pages);
    return pdf;
}

}  // namespace shelvora::card_printing
