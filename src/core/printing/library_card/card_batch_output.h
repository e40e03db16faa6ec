#pragma once

#include <QImage>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/printing/library_card/card_side_raster.h"
#include "core/domain/library_cards/card_print_settings.h"
#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/preview_sample.h"

// The output of a card generation run: every card side of every member as a PDF laid out for the
// printer, or as PNG files, one folder per card list. Both run on one worker thread; the PDF draws
// its pages one at a time, so a run of thousands of cards holds one page of pictures at once.
class QPagedPaintDevice;

namespace shelvora {
class PrintSteps;
}

namespace shelvora::card_printing {

using Json = library_cards::Json;

// The members of one card list in a run.
struct CardGenerationGroup {
    std::string listName;
    std::vector<Json> members;
};

// What the progress line shows after each step.
struct CardRunProgress {
    std::string currentList;
    std::string currentMember;
    int stepDone = 0;
    int successCount = 0;
    bool operator==(const CardRunProgress&) const = default;
};

// One side of one member's card as a picture with its lines of text (captureCardSide); a null
// picture fails the run.
using CardSideCapture =
    std::function<CardSidePicture(library_cards::PreviewSide, const library_cards::PreviewSample&)>;

struct CardRun {
    int reservedSteps = 0;  // the steps the caller counts besides the sides
    std::vector<CardGenerationGroup> groups;
    library_cards::CardOrganization organization;
    CardSideCapture capture;
    std::function<void(const CardRunProgress&)> report;  // may be empty
    std::stop_token stop;
};

// A run that failed: the message the caller shows ("Unable to rasterize library card front.").
class CardOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CardPdfDocument;

// Paints every side of the run onto the document's pages (a PDF or a printer). Answers false when
// stopped.
bool paintCardBatch(const CardRun& run, const library_cards::CardPrintSettings& settings,
                    const library_cards::CardTemplate& cardTemplate, CardPdfDocument& document);

// Paints every side of the run straight onto a printer, each side one of `steps`; a stop (run.stop,
// the token the steps watch) drops the job between two sides, before the painter ends. Answers
// false when stopped.
bool printCardBatch(CardRun run, const library_cards::CardPrintSettings& settings,
                    const library_cards::CardTemplate& cardTemplate, QPagedPaintDevice& device, PrintSteps& steps);

// Writes the PDF to `target` (through a temporary file beside it, so a failed or stopped run leaves
// no partial file). Answers false when stopped.
bool buildCardBatchPdf(const CardRun& run, const library_cards::CardPrintSettings& settings,
                       const library_cards::CardTemplate& cardTemplate, const std::filesystem::path& target);

// Writes "<folder>/<list>-<timestamp>/<member>_front.png" (and _back) for every member; files of
// sides written before a failure stay. `timestamp` is cardExportTimestamp() of the run. Answers
// false when stopped.
bool exportCardPngs(const CardRun& run, const library_cards::CardTemplate& cardTemplate,
                    const std::filesystem::path& folder, std::string_view timestamp);

// File-name helpers. The text trimmed, each of < > : " / \ | ? * and control characters and each
// run of white space as "-", runs of "-" as one, no "-" at either end; may be empty.
std::string safeCardFilePart(std::string_view text);
// Local time as YYYYMMDD-HHMMSS.
std::string cardExportTimestamp(std::chrono::system_clock::time_point now);
// safeCardFilePart(templateName) or "library-cards", then "-" and the timestamp.
std::string cardExportBaseName(std::string_view templateName, std::string_view timestamp);

}  // namespace shelvora::card_printing
