#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <vector>

#include "core/printing/library_card/card_text_drawing.h"

#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/preview_sample.h"

// A card side as a picture: the card side painter at 3 pixels per design unit (1200 x 757 for a
// CR80 card, about 356 pixels per inch), transparent where the card paints nothing (outside its
// rounded corners). Safe on a worker thread.
namespace shelvora::card_printing {

class CardSidePainter;

inline constexpr double kCardRasterPixelsPerUnit = 3;

QSize cardRasterSize(const library_cards::CardTemplate& cardTemplate);
QImage rasteriseCardSide(const CardSidePainter& painter, const library_cards::CardTemplate& cardTemplate,
                         library_cards::PreviewSide side, const library_cards::PreviewSample& sample);
// A side's picture with the lines of text drawn on it, in design units (the card's top-left corner
// at the origin), for a PDF's text layer over the picture. A picture alone carries no text layer.
struct CardSidePicture {
    CardSidePicture() = default;
    CardSidePicture(QImage picture) : image(std::move(picture)) {}
    QImage image;
    std::vector<CardDrawnLine> lines;
};
CardSidePicture captureCardSide(const CardSidePainter& painter, const library_cards::CardTemplate& cardTemplate,
                                library_cards::PreviewSide side, const library_cards::PreviewSample& sample);
// PNG bytes; empty when encoding fails.
QByteArray encodeCardPng(const QImage& image);

}  // namespace shelvora::card_printing
