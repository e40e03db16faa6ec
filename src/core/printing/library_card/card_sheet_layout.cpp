#include "core/printing/library_card/card_sheet_layout.h"

#include <algorithm>
#include <cmath>

#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/card_template_values.h"

namespace shelvora::card_printing {

using library_cards::CardStartPosition;
using library_cards::kCardPointsPerMm;

namespace {

struct SheetRow {
    std::vector<std::size_t> units;
    double width = 0;
};

struct SheetPageRows {
    std::vector<SheetRow> rows;
    double usedHeight = 0;
};

bool startsRight(CardStartPosition position) {
    return position == CardStartPosition::TopRight || position == CardStartPosition::BottomRight;
}
bool startsBottom(CardStartPosition position) {
    return position == CardStartPosition::BottomLeft || position == CardStartPosition::BottomRight;
}

}  // namespace

std::vector<CardSheetPage> layOutCardSheet(const library_cards::CardMediaSettings& media,
                                           const std::vector<double>& unitWidthsPt, double rowHeightPt) {
    const library_cards::CardPageFormat format = media.pageFormat();
    const double left = media.marginLeftMm * kCardPointsPerMm;
    const double top = media.marginTopMm * kCardPointsPerMm;
    const double right = media.marginRightMm * kCardPointsPerMm;
    const double bottom = media.marginBottomMm * kCardPointsPerMm;
    const double gapX = media.horizontalGapMm * kCardPointsPerMm;
    const double gapY = media.verticalGapMm * kCardPointsPerMm;
    const double contentWidth = std::max(format.widthPt - left - right, 1.0);
    const double contentHeight = std::max(format.heightPt - top - bottom, 1.0);
    const int columns = media.columnsPerRow;
    const int rowLimit = media.rowsPerPage;
    const bool roll = media.isRoll();
    const double H = rowHeightPt;

    std::vector<SheetPageRows> pages;
    SheetPageRows page;
    SheetRow row;
    const auto flushRow = [&] {
        if (row.units.empty()) return;
        if (rowLimit > 0 && static_cast<int>(page.rows.size()) >= rowLimit) {
            pages.push_back(std::move(page));
            page = {};
        }
        if (!roll && !page.rows.empty() && page.usedHeight + gapY + H > contentHeight) {
            pages.push_back(std::move(page));
            page = {};
        }
        page.usedHeight = page.rows.empty() ? H : page.usedHeight + gapY + H;
        page.rows.push_back(std::move(row));
        row = {};
    };
    for (std::size_t i = 0; i < unitWidthsPt.size(); ++i) {
        const double width = unitWidthsPt[i];
        if (static_cast<int>(row.units.size()) >= columns) flushRow();
        if (!row.units.empty() && row.width + gapX + width > contentWidth) flushRow();
        row.width = row.units.empty() ? width : row.width + gapX + width;
        row.units.push_back(i);
    }
    flushRow();
    if (!page.rows.empty()) pages.push_back(std::move(page));

    const double rowHeightMm = H / kCardPointsPerMm;
    std::vector<CardSheetPage> out;
    out.reserve(pages.size());
    for (const SheetPageRows& rows : pages) {
        CardSheetPage laid;
        laid.widthPt = format.widthPt;
        laid.heightPt = format.heightPt;
        const double count = static_cast<double>(rows.rows.size());
        if (roll) {
            const double needed = media.marginTopMm + media.marginBottomMm + count * rowHeightMm +
                                  (count - 1) * media.verticalGapMm + 10;
            laid.heightPt = std::max(media.paperHeightMm.value_or(0.0), needed) * kCardPointsPerMm;
        }
        const double pageContentHeight = std::max(laid.heightPt - top - bottom, 1.0);
        double y = top;
        if (startsBottom(media.startPosition)) {
            y += std::max(pageContentHeight - (count * H + (count - 1) * gapY), 0.0);
        }
        const bool fromBottom = startsBottom(media.startPosition);
        for (std::size_t r = 0; r < rows.rows.size(); ++r) {
            const SheetRow& sheetRow = rows.rows[fromBottom ? rows.rows.size() - 1 - r : r];
            double x = left;
            std::vector<std::size_t> order = sheetRow.units;
            if (startsRight(media.startPosition)) {
                x += std::max(contentWidth - sheetRow.width, 0.0);
                std::reverse(order.begin(), order.end());
            }
            for (std::size_t unit : order) {
                laid.cards.push_back({unit, x, y});
                x += unitWidthsPt[unit] + gapX;
            }
            y += H + gapY;
        }
        out.push_back(std::move(laid));
    }
    return out;
}

QTransform cardSlotTransform(const library_cards::CardCalibrationSettings& calibration, const QRectF& slot,
                             bool backSide) {
    const double sx = calibration.scaleXPercent / 100;
    const double sy = calibration.scaleYPercent / 100;
    const bool scaled = calibration.mirrorPrint || std::abs(sx - 1) > 0.0001 || std::abs(sy - 1) > 0.0001;
    const int angle = calibration.printerRotationDegrees + (backSide ? calibration.backRotationDegrees : 0);
    QTransform transform;
    transform.translate(calibration.horizontalOffsetMm * kCardPointsPerMm,
                        -calibration.verticalOffsetMm * kCardPointsPerMm);
    const QPointF centre = slot.center();
    transform.translate(centre.x(), centre.y());
    // Counter-clockwise on paper is clockwise-negative in a y-down page.
    if (angle != 0) transform.rotate(-angle);
    if (scaled) transform.scale(calibration.mirrorPrint ? -sx : sx, sy);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

std::vector<QRectF> cardCuttingGuides(const QRectF& slot) {
    const double length = 3 * kCardPointsPerMm;
    const double thick = 0.5;
    const double outer = -5.5 * kCardPointsPerMm;
    const double inner = 2.5 * kCardPointsPerMm;
    const double x = slot.x();
    const double y = slot.y();
    const double w = slot.width();
    const double h = slot.height();
    return {
        {x + outer, y, length, thick},      {x, y + outer, thick, length},      // top left
        {x + w + inner, y, length, thick}, {x + w, y + outer, thick, length},  // top right
        {x + outer, y + h, length, thick},  {x, y + h + inner, thick, length},  // bottom left
        {x + w + inner, y + h, length, thick}, {x + w, y + h + inner, thick, length},  // bottom right
    };
}

QSizeF cardSizePt(const library_cards::CardTemplate& cardTemplate) {
    double widthMm = cardTemplate.cardWidthCm * 10;
    double heightMm = cardTemplate.cardHeightCm * 10;
    try {
        const library_cards::Json stored = cardTemplate.toMap();
        const library_cards::Json& card = library_cards::cardValueAt(library_cards::cardValueAt(stored, "template_json"), "card");
        widthMm = library_cards::doubleFromAny(library_cards::cardValueAt(card, "width_mm"), widthMm);
        heightMm = library_cards::doubleFromAny(library_cards::cardValueAt(card, "height_mm"), heightMm);
    } catch (const std::exception&) {
        // A template without a width has no stored form: its own centimetres stand.
    }
    return {widthMm * kCardPointsPerMm, heightMm * kCardPointsPerMm};
}

}  // namespace shelvora::card_printing
