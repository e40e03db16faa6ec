#include "core/printing/library_card/card_side_raster.h"

#include <QBuffer>
#include <QPainter>

#include <cmath>
#include <optional>

#include "core/printing/library_card/card_side_painter.h"

namespace shelvora::card_printing {

QSize cardRasterSize(const library_cards::CardTemplate& cardTemplate) {
    return {static_cast<int>(std::lround(library_cards::kCardDesignWidth * kCardRasterPixelsPerUnit)),
            static_cast<int>(std::lround(cardTemplate.designHeight() * kCardRasterPixelsPerUnit))};
}

namespace {

QImage cardSideImage(const CardSidePainter& painter, const library_cards::CardTemplate& cardTemplate,
                     library_cards::PreviewSide side, const library_cards::PreviewSample& sample,
                     std::vector<CardDrawnLine>* lines) {
    QImage image(cardRasterSize(cardTemplate), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    // The card's real size travels with the picture (about 356 dpi for CR80).
    if (cardTemplate.cardWidthCm > 0) {
        const int perMetre = static_cast<int>(std::lround(image.width() / (cardTemplate.cardWidthCm / 100)));
        image.setDotsPerMeterX(perMetre);
        image.setDotsPerMeterY(perMetre);
    }
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::TextAntialiasing, true);
    canvas.scale(kCardRasterPixelsPerUnit, kCardRasterPixelsPerUnit);
    std::optional<CardTextNoting> noting;
    if (lines != nullptr) noting.emplace(*lines, canvas.worldTransform());
    painter.paintSide(canvas, cardTemplate, side, sample, 1);
    canvas.end();
    return image;
}

}  // namespace

QImage rasteriseCardSide(const CardSidePainter& painter, const library_cards::CardTemplate& cardTemplate,
                         library_cards::PreviewSide side, const library_cards::PreviewSample& sample) {
    return cardSideImage(painter, cardTemplate, side, sample, nullptr);
}

CardSidePicture captureCardSide(const CardSidePainter& painter, const library_cards::CardTemplate& cardTemplate,
                                library_cards::PreviewSide side, const library_cards::PreviewSample& sample) {
    CardSidePicture picture;
    picture.image = cardSideImage(painter, cardTemplate, side, sample, &picture.lines);
    return picture;
}

QByteArray encodeCardPng(const QImage& image) {
    QByteArray bytes;
    if (image.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return bytes;
}

}  // namespace shelvora::card_printing
