#pragma once

#include <QRectF>
#include <QTransform>

#include <cstddef>
#include <vector>

#include "core/domain/library_cards/card_print_settings.h"
#include "core/domain/library_cards/card_template.h"

// Where cards land on paper: rows and pages after the page layout (margins, gaps, columns, rows per
// page, start corner, roll length) and the printer profile's correction of each card (scale about
// its centre, mirror, rotation, offsets) with its cutting guides. Lengths are PDF points; the flow
// is laid out from the units' widths alone, before any card is drawn.
namespace shelvora::card_printing {

// One unit of the flow (a card side, or a pair of sample cards) on its page; (x, y) is its top-left
// corner from the page's top-left corner.
struct CardSheetSlot {
    std::size_t unit = 0;
    double x = 0;
    double y = 0;
};

struct CardSheetPage {
    double widthPt = 0;
    double heightPt = 0;
    std::vector<CardSheetSlot> cards;
};

// The pages of units of the given widths in rows `rowHeightPt` high, in flow order.
std::vector<CardSheetPage> layOutCardSheet(const library_cards::CardMediaSettings& media,
                                           const std::vector<double>& unitWidthsPt, double rowHeightPt);

// How a card drawn in `slot` is laid on the page: scaled about the slot's centre (mirrored with
// the mirror option), turned by the printer rotation plus the back rotation for backs
// (counter-clockwise on paper), shifted by the offsets (right and up).
QTransform cardSlotTransform(const library_cards::CardCalibrationSettings& calibration, const QRectF& slot,
                             bool backSide);

// The eight cutting guides of a card in `slot`: two at each corner, 3 mm long and 0.5 pt thick,
// from 2.5 to 5.5 mm off the card, continuing its edges.
std::vector<QRectF> cardCuttingGuides(const QRectF& slot);

// The card's size in points: the stored form's "card" "width_mm" and "height_mm", else the
// template's centimetres.
QSizeF cardSizePt(const library_cards::CardTemplate& cardTemplate);

}  // namespace shelvora::card_printing
