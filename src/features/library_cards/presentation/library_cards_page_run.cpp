// The page's generation run and its printers: the Generate Cards dialog is opened here, the
// members of each ticked list are loaded and their cards drawn on one worker, and a printed run
// is painted once, straight onto the chosen printer (or the one the print dialog chose), on a
// worker.
#include <filesystem>

#include "core/localization/library_card_page_texts.h"
#include "core/localization/print_progress_texts.h"
#include "core/printing/background_print.h"
#include "core/printing/library_card/card_batch_output.h"
#include "core/printing/library_card/card_pdf_document.h"
#include "core/printing/library_card/card_side_painter.h"
#include "core/printing/library_card/card_side_raster.h"
#include "core/services/barcode_encoder.h"
#include "core/services/interfaces/library_card_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/snack_bar.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"
#include "core/domain/library_cards/card_scan_safety.h"
#include "features/library_cards/presentation/card_generate_dialog.h"
#include "features/library_cards/presentation/library_cards_generate_tab.h"
#include "features/library_cards/presentation/library_cards_page.h"

namespace shelvora {

using library_cards::CardTemplate;
using library_cards::Json;

namespace {

QString runText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::vector<SystemPrinter> listCardPrinters(DocumentPrinter& printer) {
    std::vector<SystemPrinter> listed;
    for (const PrinterTarget& target : printer.printers()) {
        listed.push_back({target.address().toStdString(), target.shownName().toStdString(), target.isDefault,
                          target.available});
    }
    return print_labels::sortedSystemPrinters(std::move(listed));
}

PrinterTarget printerTarget(const SystemPrinter& printer) {
    PrinterTarget target;
    target.id = QString::fromStdString(printer.id);
    target.name = QString::fromStdString(printer.id);
    target.displayName = QString::fromStdString(printer.name);
    target.isDefault = printer.isDefault;
    target.available = printer.available;
    return target;
}

// Posts progress from the worker to the UI thread while the page is open.
class ProgressPost {
public:
    ProgressPost(QPointer<QObject> page, std::function<void(const CardGenerationProgress&)> sink)
        : _page(std::move(page)), _sink(std::move(sink)) {}
    void operator()(const CardGenerationProgress& progress) const {
        if (!_sink) return;
        QPointer<QObject> page = _page;
        auto sink = _sink;
        QMetaObject::invokeMethod(
            page.data() ? page.data() : QCoreApplication::instance(),
            [page, sink, progress] {
                if (page) sink(progress);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> _page;
    std::function<void(const CardGenerationProgress&)> _sink;
};

}  // namespace

// One generation run: what the worker needs, copied from the page when it starts.
struct LibraryCardsPage::Run {
    std::string outputType;
    std::filesystem::path folder;
    std::vector<Json> lists;
    CardTemplate cardTemplate;
    library_cards::CardPrintSettings settings;
    library_cards::CardOrganization organization;
    std::shared_ptr<LibraryCardService> service;
    std::shared_ptr<const BarcodeEncoder> encoder;
    std::chrono::system_clock::time_point now;  // the run's start, for its file names
    card_printing::CardImageCache::Rules pictures;
    bool manageAll = false;
    std::string userKey;
    AppLanguage language = AppLanguage::English;
    std::stop_token stop;
    std::vector<card_printing::CardGenerationGroup> groups;
    std::string title;
    std::string baseName;
    int failed = 0;
    int members = 0;
};

void LibraryCardsPage::openGenerateDialog() {
    const auto& t = libraryCardPageTexts(language());
    if (_selectedListIds.empty()) {
        showAppNotification(this, runText(t.selectListFirst), AppNotificationType::warning);
        return;
    }
    const CardTemplate* chosen = selectedTemplate();
    if (!chosen) {
        showAppNotification(this, runText(t.selectTemplateFirst), AppNotificationType::warning);
        return;
    }
    const auto sample = library_cards::PreviewSample::forMode(_previewMode, _previewMembers, _previewSampleData,
                                                              organization(), language());
    const auto warnings = library_cards::barcodeSafetyMessagesForTemplate(language(), sample, *chosen);
    if (!warnings.empty()) showAppNotification(this, QString::fromStdString(warnings.front()), AppNotificationType::warning);
    if (_generateDialog) return;
    CardGenerateDialog::Setup setup;
    setup.templateName = chosen->name;
    setup.initialOutput = library_cards::initialOutputType(_cardSettings);
    setup.language = language();
    _generateDialog = new CardGenerateDialog(*this, std::move(setup), this);
    connect(this, &LibraryCardsPage::stateChanged, _generateDialog, &CardGenerateDialog::hostChanged);
    _generateDialog->setAttribute(Qt::WA_DeleteOnClose);
    _generateDialog->open();
}

void LibraryCardsPage::persistGenerateCardsPreferences(const std::string& outputType) {
    auto service = cardService();
    const std::string tenantId = tenant();
    const std::string modeName = mode();
    const Json changes = {{"generate_cards_output_type", outputType}, {"generate_cards_mode", "selected_lists"}};
    runInBackground(
        this,
        [service, tenantId, changes] {
            if (!service) throw std::runtime_error("The library card service is not available.");
            return service->saveSettings(changes, tenantId);
        },
        [this](Json saved) {
            if (saved.is_object()) _cardSettings = std::move(saved);
        },
        [modeName, tenantId](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "persist generate cards preferences", failureDetail(failure),
                                 "mode=" + modeName + " tenant=" + tenantId);
        });
}

void LibraryCardsPage::runGeneration(const std::string& outputType, const std::string& outputFolder,
                                     std::function<void(const CardGenerationProgress&)> onProgress,
                                     std::function<void(std::optional<std::string>)> done) {
    const CardTemplate* chosen = selectedTemplate();
    if (_busy || !chosen) {
        if (done) done(std::string(libraryCardPageTexts(language()).selectTemplateFirst));
        return;
    }
    setBusy(true);
    persistGenerateCardsPreferences(outputType);
    auto run = std::make_shared<Run>();
    run->outputType = outputType;
    run->folder = std::filesystem::path(QString::fromStdString(outputFolder).toStdU16String());
    run->lists = selectedLists();
    run->cardTemplate = *chosen;
    run->settings = _printSettings;
    run->organization = organization();
    run->service = cardService();
    run->encoder = _services.encoder;
    run->now = (_services.clock ? *_services.clock : systemClockInstance()).now();
    run->pictures = _services.pictures;
    run->manageAll = canManageAll();
    run->userKey = user();
    run->language = language();
    run->stop = _runStop.get_token();
    const ProgressPost post(QPointer<QObject>(this), onProgress);
    const std::size_t selectedCount = _selectedListIds.size();

    runInBackground(
        this,
        [run, post, selectedCount]() -> bool {
            if (!run->service || !run->encoder) throw std::runtime_error("Card generation is not available.");
            const auto& t = libraryCardPageTexts(run->language);
            const int listSteps = std::max<int>(static_cast<int>(selectedCount), 1);
            int loadedLists = 0;
            for (const Json& list : run->lists) {
                const std::string id = library_cards::recordText(list, "id");
                if (id.empty()) continue;
                const std::string name = library_cards::cardListName(list);
                post({name, "-", loadedLists, listSteps, 0, run->failed});
                std::vector<Json> members;
                try {
                    members = library_cards::cardMembersFromDetail(run->service->getCardListDetail(id, run->manageAll, run->userKey));
                } catch (const std::exception&) {
                    members.clear();
                }
                if (members.empty()) {
                    ++run->failed;
                    post({name, "-", loadedLists, listSteps, 0, run->failed});
                    continue;
                }
                const std::string last = library_cards::progressMemberName(members.back());
                run->members += static_cast<int>(members.size());
                run->groups.push_back({name, std::move(members)});
                ++loadedLists;
                post({name, last, loadedLists, listSteps, 0, run->failed});
                if (run->stop.stop_requested()) return false;
            }
            if (run->groups.empty() || run->members == 0) throw card_printing::CardOutputError(std::string(t.noMembers));

            const auto totals = library_cards::generationTotals(run->members, run->cardTemplate.hasBack);
            run->title = selectedCount == 1 ? library_cards::cardListName(run->lists.empty() ? Json() : run->lists.front())
                                            : std::string(t.tabGenerate);
            const std::string timestamp = card_printing::cardExportTimestamp(run->now);
            run->baseName = card_printing::cardExportBaseName(run->cardTemplate.name, timestamp);
            post({run->title, "-", 0, totals.total, 0, run->failed});

            // Steps only move forward and never fill the bar before the output is done.
            int shownStep = 0;
            int shownSuccess = 0;
            card_printing::CardImageCache pictures(run->pictures);
            card_printing::CardPaintOptions options;
            options.language = run->language;
            const card_printing::CardSidePainter painter(*run->encoder, &pictures, options);
            card_printing::CardRun cards;
            cards.reservedSteps = totals.reserved;
            cards.groups = run->groups;
            cards.organization = run->organization;
            cards.stop = run->stop;
            cards.capture = [&](library_cards::PreviewSide side, const library_cards::PreviewSample& sample) {
                pictures.warm(run->cardTemplate, sample);
                return card_printing::captureCardSide(painter, run->cardTemplate, side, sample);
            };
            cards.report = [&](const card_printing::CardRunProgress& progress) {
                shownStep = std::min(std::max(shownStep, progress.stepDone), totals.total - 1);
                shownSuccess = progress.successCount;
                post({progress.currentList, progress.currentMember, shownStep, totals.total, shownSuccess, run->failed});
            };

            if (run->outputType == "print") {
                // The sides are painted once, onto the printer, after it has been chosen.
                post({run->title, "-", 0, totals.sides, 0, run->failed});
                return true;
            }
            if (run->outputType == "png") {
                const auto folder = std::filesystem::absolute(run->folder);
                std::filesystem::create_directories(folder);
                if (!card_printing::exportCardPngs(cards, run->cardTemplate, folder, timestamp)) return false;
            } else {
                const auto folder = std::filesystem::absolute(run->folder);
                std::filesystem::create_directories(folder);
                const std::filesystem::path target =
                    folder / std::filesystem::path(QString::fromStdString(run->baseName + ".pdf").toStdU16String());
                if (!card_printing::buildCardBatchPdf(cards, run->settings, run->cardTemplate, target)) return false;
                post({run->title, "-", totals.total - 1, totals.total, shownSuccess, run->failed});
            }
            post({run->title, "-", totals.total, totals.total, run->members, run->failed});
            return true;
        },
        [this, run, onProgress, done](bool) {
            if (run->stop.stop_requested()) return;
            if (run->outputType == "print") {
                deliverPrint(run, onProgress, done);
                return;
            }
            finishRun(run->outputType, done);
        },
        [this, done](std::exception_ptr failure) {
            const std::string message = library_cards::friendlyGenerationError(describeFailure(failure));
            SupportLogger::error(kLogSource, "generate library cards", failureDetail(failure));
            setBusy(false);
            emit generationEnded(false);
            if (done) done(message);
        });
}

void LibraryCardsPage::deliverPrint(std::shared_ptr<Run> run, std::function<void(const CardGenerationProgress&)> onProgress,
                                    std::function<void(std::optional<std::string>)> done) {
    // The log keeps the failure's own text; the dialog shows the sentence a librarian reads.
    const auto fail = [this, done](const std::string& logged, const std::string& shown) {
        SupportLogger::error(kLogSource, "print library cards", logged);
        _printing = false;
        setBusy(false);
        emit generationEnded(false);
        if (done) done(library_cards::friendlyGenerationError(shown));
    };
    std::unique_ptr<PrinterSession> session;
    try {
        if (!_services.printer) throw std::runtime_error("Printing is not available.");
        const library_cards::CardPageFormat page = run->settings.media.pageFormat();
        pdf::PageFormat format;
        format.widthMm = page.widthPt / library_cards::kCardPointsPerMm;
        format.heightMm = page.heightPt / library_cards::kCardPointsPerMm;
        const QString name = QString::fromStdString(run->baseName);
        // The dialog, if any, only chooses the printer; nothing is painted on this thread.
        session = _selectedPrinter ? _services.printer->openDirect(printerTarget(*_selectedPrinter), name, format)
                                   : _services.printer->openWithDialog(name, format);
    } catch (const std::exception& error) {
        fail(error.what(), error.what());
        return;
    }
    if (!session) {
        finishRun(run->outputType, done);
        return;
    }
    const int perMember = run->cardTemplate.hasBack ? 2 : 1;
    _printCancel = std::stop_source();
    const std::stop_token stop = _printCancel.get_token();
    _printing = true;
    BackgroundPrintJob job;
    job.total = run->members * perMember;
    // The cards keep their own page layout whatever the printer's settings say.
    job.paint = [run, stop](QPagedPaintDevice& device, const pdf::PageFormat&, PrintSteps& steps) {
        card_printing::CardImageCache pictures(run->pictures);
        const card_printing::CardSidePainter painter(*run->encoder, &pictures, {run->language});
        card_printing::CardRun cards;
        cards.groups = run->groups;
        cards.organization = run->organization;
        cards.stop = stop;
        cards.capture = [&](library_cards::PreviewSide side, const library_cards::PreviewSample& sample) {
            pictures.warm(run->cardTemplate, sample);
            return card_printing::rasteriseCardSide(painter, run->cardTemplate, side, sample);
        };
        return card_printing::printCardBatch(std::move(cards), run->settings, run->cardTemplate, device, steps);
    };
    const auto show = [run, onProgress, perMember](int done, int total) {
        if (onProgress) onProgress({run->title, "-", done, total, done / perMember, run->failed});
    };
    show(0, job.total);
    printInBackground(this, std::move(session), std::move(job), stop,
                      {show,
                       [this, run, done](PrintOutcome outcome) {
                           _printing = false;
                           if (outcome == PrintOutcome::Printed) {
                               finishRun(run->outputType, done);
                               return;
                           }
                           SupportLogger::log(std::string(kLogSource) + ": print cancelled | members=" +
                                              std::to_string(run->members));
                           setBusy(false);
                           if (done) done(std::nullopt);
                           showAppNotification(this, runText(printProgressTexts(run->language).cancelled),
                                               AppNotificationType::info);
                           emit generationEnded(false);
                       },
                       [fail](std::exception_ptr failure) { fail(failureDetail(failure), describeFailure(failure)); }});
}

void LibraryCardsPage::finishRun(const std::string& outputType,
                                 std::function<void(std::optional<std::string>)> done) {
    const auto& t = libraryCardPageTexts(language());
    const std::string_view shown = outputType == "png" ? t.outputPng : outputType == "print" ? t.outputPrint : t.outputPdf;
    setBusy(false);
    if (done) done(std::nullopt);
    showAppNotification(this, runText(t.generationReady) + QStringLiteral(" - ") + runText(shown),
                        AppNotificationType::success);
    emit generationEnded(true);
}

void LibraryCardsPage::loadSystemPrinters() {
    if (_loadingPrinters || !_services.printer) return;
    _loadingPrinters = true;
    auto printer = _services.printer;
    runInBackground(
        this, [printer] { return listCardPrinters(*printer); },
        [this](std::vector<SystemPrinter> listed) {
            _systemPrinters = listed;
            _selectedPrinter = print_labels::reconcileSelectedPrinter(_selectedPrinter, listed);
            _loadingPrinters = false;
            render();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "load system printers", failureDetail(failure));
            _systemPrinters.clear();
            _loadingPrinters = false;
            render();
        });
}

void LibraryCardsPage::pickSystemPrinter(std::function<void(std::optional<SystemPrinter>)> done) {
    const auto fail = [this, done](const std::string& why) {
        SupportLogger::error(kLogSource, "pick system printer", why);
        _loadingPrinters = false;
        render();
        showAppNotification(this, runText(libraryCardPageTexts(language()).printerSettingsFailed), AppNotificationType::error);
        if (done) done(std::nullopt);
    };
    const auto choose = [this, done, fail](std::vector<SystemPrinter> listed) {
        _systemPrinters = std::move(listed);
        _loadingPrinters = false;
        render();
        try {
            QPointer<LibraryCardsPage> self(this);
            const auto chosen = _services.dialogs.pickPrinter
                                    ? _services.dialogs.pickPrinter(this, _systemPrinters, _selectedPrinter)
                                    : pickSystemPrinterDialog(this, _systemPrinters, _selectedPrinter);
            if (!self) return;
            if (chosen) {
                _selectedPrinter = chosen;
                const bool listed = std::any_of(_systemPrinters.begin(), _systemPrinters.end(),
                                                [&](const SystemPrinter& p) { return p.id == chosen->id; });
                if (!listed) _systemPrinters.insert(_systemPrinters.begin(), *chosen);
            }
            render();
            if (done) done(_selectedPrinter);
        } catch (const std::exception& error) {
            fail(error.what());
        }
    };
    _loadingPrinters = true;
    render();
    if (!_systemPrinters.empty() || !_services.printer) {
        choose(_systemPrinters);
        return;
    }
    auto printer = _services.printer;
    runInBackground(
        this, [printer] { return listCardPrinters(*printer); }, choose,
        [fail](std::exception_ptr failure) { fail(failureDetail(failure)); });
}

}  // namespace shelvora
