#include "core/printing/library_card/card_sample_sheet.h"

#include <QPainter>

#include "core/printing/library_card/card_pdf_document.h"
#include "core/printing/library_card/card_sheet_layout.h"
#include "core/printing/library_card/card_text_drawing.h"
#include "core/theme/app_fonts.h"

namespace shelvora::card_printing {

using library_cards::PreviewDataMode;
using library_cards::PreviewSample;
using library_cards::PreviewSide;

namespace {

constexpr double kSamplePairGapMm = 12;
constexpr double kSampleLabelHeightPt = 8;
constexpr double kSampleLabelSpacePt = 3;

std::string_view sampleModeName(PreviewDataMode mode) {
    switch (mode) {
        case PreviewDataMode::Ideal: return "ideal";
        case PreviewDataMode::Minimum: return "minimum";
        case PreviewDataMode::Maximum: return "maximum";
    }
    return "ideal";
}

bool hasSampleData(const Json& data) { return !data.is_null() && !(data.is_object() && data.empty()); }

}  // namespace

std::vector<CardSampleItem> cardSampleItems(const CardSampleRun& run, const library_cards::CardTemplate& cardTemplate) {
    library_cards::CardOrganization organization = run.organization;
    organization.logoUrl = portableCardImageSource(run.organization.logoUrl, run.fetch);
    const std::vector<Json> none;
    const std::vector<Json>& members = hasSampleData(run.sampleData) ? run.previewMembers : none;
    std::vector<CardSampleItem> items;
    for (PreviewDataMode mode : {PreviewDataMode::Ideal, PreviewDataMode::Minimum, PreviewDataMode::Maximum}) {
        const PreviewSample sample = PreviewSample::forMode(mode, members, run.sampleData, organization, run.language);
        items.push_back({"Front - " + std::string(sampleModeName(mode)), sample, PreviewSide::Front});
        if (cardTemplate.hasBack) {
            items.push_back({"Back - " + std::string(sampleModeName(mode)), sample, PreviewSide::Back});
        }
    }
    return items;
}

std::vector<CardSidePicture> rasteriseCardSampleItems(const CardSampleRun& run,
                                                      const std::vector<CardSampleItem>& items) {
    std::vector<CardSidePicture> pictures;
    pictures.reserve(items.size());
    for (const CardSampleItem& item : items) {
        CardSidePicture picture = run.capture ? run.capture(item.side, item.sample) : CardSidePicture();
        if (picture.image.isNull()) {
            throw CardOutputError("Unable to rasterize library card " + item.label + " for PDF output.");
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

void paintCardSampleSheet(CardPdfDocument& document, const std::vector<CardSampleItem>& items,
                          const std::vector<CardSidePicture>& pictures, const library_cards::CardPrintSettings& settings,
                          const library_cards::CardTemplate& cardTemplate) {
    const QSizeF card = cardSizePt(cardTemplate);
    const double pairGap = kSamplePairGapMm * library_cards::kCardPointsPerMm;
    const int perPair = cardTemplate.hasBack ? 2 : 1;
    const double pairWidth = perPair * card.width() + (perPair - 1) * pairGap;
    const double labelRoom = kSampleLabelHeightPt + kSampleLabelSpacePt;
    const std::size_t pairs = items.size() / static_cast<std::size_t>(perPair);
    const std::vector<CardSheetPage> pages =
        layOutCardSheet(settings.media, std::vector<double>(pairs, pairWidth), card.height() + labelRoom);
    const double radius = cardTemplate.roundedCorners ? cardTemplate.cornerRadiusCm * 28.346456692913385 : 0;
    const CardFont labelFont = cardFont("Inter", kSampleLabelHeightPt, 700, false);
    for (const CardSheetPage& page : pages) {
        QPainter& painter = document.beginPage(page.widthPt, page.heightPt);
        for (const CardSheetSlot& slot : page.cards) {
            for (int i = 0; i < perPair; ++i) {
                const std::size_t index = slot.unit * static_cast<std::size_t>(perPair) + static_cast<std::size_t>(i);
                if (index >= items.size() || index >= pictures.size()) continue;
                const double x = slot.x + i * (card.width() + pairGap);
                // The label stays as it is; only the card takes the printer's correction.
                painter.setPen(Qt::black);
                const CardTextBlock label = layOutCardText(QString::fromStdString(items[index].label), labelFont,
                                                           cardTextOption(Qt::AlignLeft, false), card.width());
                document.drawTextLine(label.drawnLine(0, QPointF(x, slot.y)), QTransform());
                drawPlacedCard(document, pictures[index], QRectF(x, slot.y + labelRoom, card.width(), card.height()),
                               settings.calibration, items[index].side == PreviewSide::Back, radius);
            }
        }
    }
}

QByteArray buildCardSamplePdf(const CardSampleRun& run, const library_cards::CardPrintSettings& settings,
                              const library_cards::CardTemplate& cardTemplate) {
    AppFonts::ensureRegistered();
    const std::vector<CardSampleItem> items = cardSampleItems(run, cardTemplate);
    const std::vector<CardSidePicture> pictures = rasteriseCardSampleItems(run, items);
    return buildCardPdfBytes([&](CardPdfDocument& document) {
        paintCardSampleSheet(document, items, pictures, settings, cardTemplate);
    });
}

}  // namespace shelvora::card_printing
