#include "core/printing/library_card/card_pdf_document.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <system_error>

#include "core/printing/library_card/card_sheet_layout.h"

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
    std::unique_ptr<QPdfWriter> writer;
    QPagedPaintDevice* device = nullptr;
    QPainter painter;
    std::vector<pdf::PageFormat> pages;
};

CardPdfDocument::CardPdfDocument(QIODevice& device) : _parts(std::make_unique<Parts>()) {
    _parts->writer = std::make_unique<QPdfWriter>(&device);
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

const std::vector<pdf::PageFormat>& CardPdfDocument::finish() {
    if (_parts->painter.isActive()) _parts->painter.end();
    return _parts->pages;
}

void drawPlacedCard(QPainter& painter, const QImage& image, const QRectF& slot,
                    const library_cards::CardCalibrationSettings& calibration, bool backSide, double cornerRadiusPt) {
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
    try {
        CardPdfDocument document(file);
        if (!paint(document)) {
            document.finish();
            discard();
            return false;
        }
        pages = document.finish();
    } catch (...) {
        discard();
        throw;
    }
    file.flush();
    // Qt writes page sizes in whole points; the exact sizes go in place, through a mapping, so a
    // file of hundreds of megabytes is not read back into memory.
    if (uchar* bytes = file.map(0, file.size())) {
        pdf::writeExactPageSizes(reinterpret_cast<char*>(bytes), file.size(), pages);
        file.unmap(bytes);
    }
    const bool flushed = file.flush();
    file.close();
    std::error_code error;
    if (flushed) std::filesystem::rename(partial, target, error);
    if (!flushed || error) {
        std::filesystem::remove(partial, error);
        throw std::runtime_error("Unable to write " + target.string() + ".");
    }
    return true;
}

}  // namespace shelvora::card_printing
