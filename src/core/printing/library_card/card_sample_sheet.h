#pragma once

#include <QByteArray>

#include <string>
#include <vector>

#include "core/localization/app_language.h"
#include "core/printing/library_card/card_batch_output.h"
#include "core/printing/library_card/card_image_cache.h"

// The sample sheet: the template filled with the ideal, minimum and maximum sample values, front
// and back side by side, each card labelled ("Front - ideal") and laid out with the page layout
// and printer profile exactly as real cards are, so the calibration can be checked on paper.
namespace shelvora::card_printing {

struct CardSampleRun {
    library_cards::CardOrganization organization;
    std::vector<Json> previewMembers;
    Json sampleData;  // the stored sample data; null or empty: none
    CardSideCapture capture;
    CardImageFetcher fetch;  // fetches a web logo once for the whole sheet; may be empty
    AppLanguage language = AppLanguage::English;
};

// One labelled card of the sheet, in sheet order (ideal front, ideal back, minimum front, ...).
struct CardSampleItem {
    std::string label;
    library_cards::PreviewSample sample;
    library_cards::PreviewSide side = library_cards::PreviewSide::Front;
};
std::vector<CardSampleItem> cardSampleItems(const CardSampleRun& run, const library_cards::CardTemplate& cardTemplate);

class CardPdfDocument;

// The sheet's cards drawn once, in item order; throws CardOutputError as below.
std::vector<CardSidePicture> rasteriseCardSampleItems(const CardSampleRun& run, const std::vector<CardSampleItem>& items);
// Lays the drawn sheet on the pages of `document` (a PDF or a printer).
void paintCardSampleSheet(CardPdfDocument& document, const std::vector<CardSampleItem>& items,
                          const std::vector<CardSidePicture>& pictures, const library_cards::CardPrintSettings& settings,
                          const library_cards::CardTemplate& cardTemplate);

// The sheet's PDF. Throws CardOutputError ("Unable to rasterize library card Front - ideal for PDF
// output.") when a card cannot be drawn.
QByteArray buildCardSamplePdf(const CardSampleRun& run, const library_cards::CardPrintSettings& settings,
                              const library_cards::CardTemplate& cardTemplate);

}  // namespace shelvora::card_printing
