#include "features/library_cards/presentation/preview/card_sample_printing.h"

#include <QPointer>

#include <stdexcept>

#include "core/localization/library_card_texts.h"
#include "core/printing/library_card/card_pdf_document.h"
#include "core/printing/library_card/card_sample_sheet.h"
#include "core/printing/library_card/card_side_painter.h"
#include "core/printing/library_card/card_side_raster.h"
#include "core/services/barcode_encoder.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/document_print_note.h"
#include "core/widgets/snack_bar.h"
#include "core/domain/library_cards/card_scan_safety.h"

namespace shelvora {

using library_cards::PreviewDataMode;

namespace {

constexpr const char* kSampleLogSource = "LibraryCardsPage";

std::string_view samplePreviewModeName(PreviewDataMode mode) {
    switch (mode) {
        case PreviewDataMode::Ideal: return "ideal";
        case PreviewDataMode::Maximum: return "maximum";
        case PreviewDataMode::Minimum: return "minimum";
    }
    return "ideal";
}

QString sampleText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The drawn sheet: its PDF and what a printer needs to paint it again.
struct SampleSheet {
    QByteArray pdf;
    std::vector<card_printing::CardSampleItem> items;
    std::vector<card_printing::CardSidePicture> pictures;
};

}  // namespace

CardSamplePrinter::CardSamplePrinter(Services services, QWidget* context)
    : QObject(context), _services(std::move(services)), _context(context) {}

void CardSamplePrinter::printPreviewSample(CardSamplePrintRequest request) {
    if (_printing) return;
    _printing = true;
    emit printingChanged(true);

    const auto sample = library_cards::PreviewSample::forMode(request.mode, request.members, request.sampleData,
                                                              request.organization, request.language);
    const auto warnings =
        library_cards::barcodeSafetyMessagesForTemplate(request.language, sample, request.cardTemplate);
    if (!warnings.empty() && _context) {
        showAppNotification(_context, QString::fromStdString(warnings.front()), AppNotificationType::warning);
    }
    if (!_services.printer || !_services.encoder) {
        fail(request, "Printing is not available.");
        return;
    }
    auto shared = std::make_shared<const CardSamplePrintRequest>(std::move(request));
    runInBackground(
        this,
        [shared, encoder = _services.encoder, rules = _services.pictures, fetch = _services.fetchLogo] {
            card_printing::CardImageCache pictures(rules);
            card_printing::CardPaintOptions options;
            options.language = shared->language;
            const card_printing::CardSidePainter painter(*encoder, &pictures, options);
            card_printing::CardSampleRun run;
            run.organization = shared->organization;
            run.previewMembers = shared->members;
            run.sampleData = shared->sampleData;
            run.fetch = fetch;
            run.language = shared->language;
            run.capture = [&](library_cards::PreviewSide side, const library_cards::PreviewSample& s) {
                return card_printing::captureCardSide(painter, shared->cardTemplate, side, s);
            };
            SampleSheet sheet;
            sheet.items = card_printing::cardSampleItems(run, shared->cardTemplate);
            sheet.pictures = card_printing::rasteriseCardSampleItems(run, sheet.items);
            sheet.pdf = card_printing::buildCardPdfBytes([&](card_printing::CardPdfDocument& document) {
                card_printing::paintCardSampleSheet(document, sheet.items, sheet.pictures, shared->settings,
                                                    shared->cardTemplate);
            });
            return sheet;
        },
        [this, shared](SampleSheet sheet) {
            try {
                const library_cards::CardPageFormat page = shared->settings.media.pageFormat();
                PrintJob job;
                job.name = QString::fromStdString(shared->cardTemplate.name) + QStringLiteral(" sample");
                job.format.widthMm = page.widthPt / library_cards::kCardPointsPerMm;
                job.format.heightMm = page.heightPt / library_cards::kCardPointsPerMm;
                job.pdf = sheet.pdf;
                auto drawn = std::make_shared<const SampleSheet>(std::move(sheet));
                // The sheet keeps its own page layout whatever the printer's settings say.
                job.paint = [drawn, shared](QPagedPaintDevice& device, const pdf::PageFormat&) {
                    card_printing::CardPdfDocument document(device);
                    card_printing::paintCardSampleSheet(document, drawn->items, drawn->pictures, shared->settings,
                                                        shared->cardTemplate);
                    document.finish();
                };
                if (!_context) throw std::runtime_error("The page to print from is gone.");
                QPointer<CardSamplePrinter> self(this);
                printDocumentWithNote(_context.data(), *_services.printer, std::move(job), shared->printer,
                                      [self, shared](DocumentPrintEnd end, const std::string& failure) {
                                          if (!self) return;
                                          if (end == DocumentPrintEnd::Failed) {
                                              self->fail(*shared, failure);
                                          } else {
                                              self->finish();
                                          }
                                      });
            } catch (const std::exception& error) {
                fail(*shared, error.what());
            }
        },
        [this, shared](std::exception_ptr error) {
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& e) {
                fail(*shared, e.what());
                return;
            } catch (...) {
            }
            fail(*shared, "Unknown error");
        });
}

void CardSamplePrinter::finish() {
    _printing = false;
    emit printingChanged(false);
}

void CardSamplePrinter::fail(const CardSamplePrintRequest& request, const std::string& error) {
    const std::string detail =
        "template=" + request.cardTemplate.id + " side=" +
        (request.side == library_cards::PreviewSide::Back ? "back" : "front") + " mode=" +
        std::string(samplePreviewModeName(request.mode)) + " printer=" +
        (request.printer ? request.printer->shownName().toStdString() : std::string("system-dialog")) +
        " page=" + std::string(library_cards::storedWord(request.settings.media.pageSize)) +
        " orientation=" + std::string(library_cards::storedWord(request.settings.media.orientation));
    SupportLogger::error(kSampleLogSource, "print preview sample", error, detail);
    if (_context) {
        showAppNotification(_context, sampleText(libraryCardTexts(request.language).samplePrintFailed),
                            AppNotificationType::error);
    }
    finish();
}

}  // namespace shelvora

#include "moc_card_sample_printing.cpp"
