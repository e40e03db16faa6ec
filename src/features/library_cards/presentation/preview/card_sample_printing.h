#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/localization/app_language.h"
#include "core/printing/document_printer.h"
#include "core/printing/library_card/card_image_cache.h"
#include "core/domain/library_cards/card_print_settings.h"
#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/preview_sample.h"

namespace shelvora {

class BarcodeEncoder;

// What "Print Sample" prints: the template, the side and data mode the preview shows, the page's
// sample members and stored sample data, the print settings and the chosen printer.
struct CardSamplePrintRequest {
    library_cards::CardTemplate cardTemplate;
    library_cards::PreviewSide side = library_cards::PreviewSide::Front;
    library_cards::PreviewDataMode mode = library_cards::PreviewDataMode::Ideal;
    std::vector<library_cards::Json> members;
    library_cards::Json sampleData;
    library_cards::CardOrganization organization;
    library_cards::CardPrintSettings settings;
    std::optional<PrinterTarget> printer;  // none: the system print dialog
    AppLanguage language = AppLanguage::English;
};

// Prints the sample sheet of a template: one at a time, built off the UI thread, sent to the chosen
// printer or the print dialog under "<template name> sample". A barcode scan-safety warning is shown
// first and never stops the print; a failure is logged and shown as "Unable to print sample.".
class CardSamplePrinter : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<DocumentPrinter> printer;
        std::shared_ptr<const BarcodeEncoder> encoder;
        card_printing::CardImageCache::Rules pictures;  // photos and the logo of the sheet
        card_printing::CardImageFetcher fetchLogo;      // a web logo, made portable once a sheet
    };
    // Notices appear over `context`.
    CardSamplePrinter(Services services, QWidget* context);

    bool printing() const { return _printing; }
    // Ignored while a sheet is on its way.
    void printPreviewSample(CardSamplePrintRequest request);

signals:
    void printingChanged(bool printing);

private:
    void finish();
    void fail(const CardSamplePrintRequest& request, const std::string& error);

    Services _services;
    QPointer<QWidget> _context;
    bool _printing = false;
};

}  // namespace shelvora
