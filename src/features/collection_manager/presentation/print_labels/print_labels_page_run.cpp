#include "features/collection_manager/presentation/print_labels/print_labels_page.h"

#include <QPointer>

#include <chrono>

#include "core/localization/print_progress_texts.h"
#include "core/printing/background_print.h"
#include "core/printing/document_printer.h"
#include "core/printing/labels/label_sheet_pdf.h"
#include "core/services/interfaces/print_label_service.h"
#include "core/utils/atomic_file.h"
#include "core/utils/iso_time.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/print_progress_dialog.h"
#include "features/collection_manager/domain/print_labels/label_generation_job.h"
#include "core/domain/print_labels/label_sheet_grid.h"
#include "features/collection_manager/domain/print_labels/page_layout_settings.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"
#include "features/collection_manager/presentation/print_labels/label_preview.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"

namespace shelvora {
namespace {

using print_labels::Json;

// Writes the bytes to exactly this path through a file beside it, so a failed write leaves the
// old file (or none) rather than half a sheet.
void writePdfFile(const std::filesystem::path& path, const QByteArray& bytes) {
    try {
        writeFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const std::exception& error) {
        throw std::runtime_error("Unable to write " + path.string() + ": " + error.what());
    }
}

}  // namespace

// What one generation run carries from step to step: the state it started from.
struct PrintLabelsPage::RunContext {
    std::string output;
    std::string tenantId;
    std::optional<std::string> jobListId;
    std::string templateId;
    Json labelTemplate;
    Json layout;
    std::optional<Json> profile;
    std::string fileName;
    std::vector<Json> items;
    Json job;
    int limit = 100;
    std::optional<print_labels::GenerationJobWatch> watch;
};

void PrintLabelsPage::openGenerateLabelsDialog() {
    const auto& t = printLabelsTexts();
    const long long count = print_labels::selectedGenerationItemCount(_state);
    if (count <= 0) {
        showNotice(printLabelsText(t.noItems), AppNotificationType::warning);
        return;
    }
    PrintLabelGenerateRequest request;
    request.initialOutput = print_labels::labelTextAt(_state.settings, "default_output");
    if (request.initialOutput.empty()) request.initialOutput = "pdf";
    request.labelTemplate = print_labels::selectedLabelTemplate(_state);
    request.pageLayout = print_labels::currentPageLayout(_state);
    request.listName = print_labels::selectedLabelListName(_state);
    request.itemCount = count;
    QPointer<PrintLabelsPage> self(this);
    request.selectedPrinter = [self] { return self ? self->_selectedPrinter : std::nullopt; };
    request.loadingPrinters = [self] { return self && self->_loadingPrinters; };
    request.pickPrinter = [self](std::function<void()> done) {
        if (self) {
            self->pickSystemPrinter(std::move(done));
        } else if (done) {
            done();
        }
    };
    request.dismissible = !_busy;
    const auto chosen = _services.dialogs.generate ? _services.dialogs.generate(this, request)
                                                   : openPrintLabelGenerateDialog(this, request);
    if (!self || !chosen || isBlank(*chosen)) return;
    generateLabels(trim(*chosen));
}

void PrintLabelsPage::generateLabels(const std::string& word) {
    auto run = std::make_shared<RunContext>();
    run->output = word == "print" ? "print" : "pdf";
    run->tenantId = tenant();
    const std::vector<std::string> ids = print_labels::validSelectedListIds(_state);
    if (ids.size() == 1) run->jobListId = ids.front();
    run->templateId = _state.selectedTemplateId.value_or("");
    run->labelTemplate = print_labels::selectedLabelTemplate(_state);
    run->layout = print_labels::currentPageLayout(_state);
    if (const Json* profile = print_labels::defaultPrinterProfile(_state.printerProfiles)) run->profile = *profile;
    run->fileName = print_labels::outputPdfFileName(_state);
    setBusy(true);
    gatherRunItems(run);
}

void PrintLabelsPage::gatherRunItems(std::shared_ptr<RunContext> run) {
    const std::vector<std::string> ids = print_labels::validSelectedListIds(_state);
    auto carryOn = [this, run](std::vector<Json> items) {
        run->items = std::move(items);
        if (run->items.empty()) {
            showNotice(printLabelsText(printLabelsTexts().noItems), AppNotificationType::warning);
            setBusy(false);
            emit generationEnded(false);
            return;
        }
        if (run->jobListId) {
            startJob(run);
        } else {
            buildSheet(run);
        }
    };
    if (ids.empty()) {
        carryOn(_state.labelLists.empty() ? _state.listItems : std::vector<Json>{});
        return;
    }
    if (ids.size() == 1 && _state.activeListId == ids.front()) {
        carryOn(_state.listItems);
        return;
    }
    auto service = labels();
    runInBackground(
        this,
        [service, ids] {
            // One list after another, in ticking order; a copy in several lists prints each time.
            std::vector<Json> items;
            for (const std::string& id : ids) {
                const Json detail = service->getLabelListDetail(id);
                for (Json& item : print_labels::labelObjectEntries(detail.is_object() ? detail.value("items", Json()) : Json())) {
                    items.push_back(std::move(item));
                }
            }
            return items;
        },
        carryOn, [this](std::exception_ptr failure) { failRun(failureDetail(failure)); });
}

void PrintLabelsPage::startJob(std::shared_ptr<RunContext> run) {
    auto service = labels();
    runInBackground(
        this,
        [service, run] {
            return service->createGenerationJob(run->tenantId, run->templateId, *run->jobListId, run->output, "list");
        },
        [this, run](Json job) {
            run->job = job;
            run->limit = print_labels::generationBatchLimit(job);
            run->watch.emplace(job, run->limit);
            _state.generationJob = job;
            render();
            processJob(run);
        },
        [this](std::exception_ptr failure) { failRun(failureDetail(failure)); });
}

void PrintLabelsPage::processJob(std::shared_ptr<RunContext> run) {
    const std::string status = print_labels::labelTextAt(run->job, "status");
    auto afterJob = [this, run] {
        if (print_labels::isPrintLabelJobFailed(run->job)) {
            failRun(print_labels::generationFailureNote(run->job, std::string(printLabelsTexts().generateFailed)));
            return;
        }
        auto service = labels();
        runInBackground(
            this, [service, run] { return service->generateLabelList(*run->jobListId, run->templateId, run->output); },
            [this, run](Json answer) {
                // The store stamped the list; its row shows that stamp (or this moment) now.
                std::string stamp = print_labels::labelTextAt(answer, "last_generated_at");
                if (stamp.empty()) stamp = formatUtcIsoTimeMillis(_services.now());
                print_labels::stampLabelListGenerated(_state, *run->jobListId, stamp);
                render();
                buildSheet(run);
            },
            [this](std::exception_ptr failure) { failRun(failureDetail(failure)); });
    };
    if (print_labels::isTerminalGenerationStatus(status)) {
        afterJob();
        return;
    }
    auto service = labels();
    const std::string jobId = print_labels::labelTextAt(run->job, "id");
    runInBackground(
        this, [service, jobId, run] { return service->processGenerationJob(jobId, run->limit); },
        [this, run, afterJob](Json job) {
            run->job = job;
            _state.generationJob = job;
            render();
            switch (run->watch->record(job)) {
                case print_labels::GenerationJobWatch::Step::Finished:
                    afterJob();
                    return;
                case print_labels::GenerationJobWatch::Step::GiveUp:
                    SupportLogger::log(std::string(kLogSource) + ": generation job made no progress | calls=" +
                                       std::to_string(run->watch->maxCalls()));
                    failRun(std::string(printLabelsTexts().generateFailed));
                    return;
                case print_labels::GenerationJobWatch::Step::Continue:
                    break;
            }
            QPointer<PrintLabelsPage> self(this);
            _pause.start(print_labels::kGenerationPauseMs, [self, run] {
                if (self) self->processJob(run);
            });
        },
        [this](std::exception_ptr failure) { failRun(failureDetail(failure)); });
}

void PrintLabelsPage::buildSheet(std::shared_ptr<RunContext> run) {
    if (run->output == "print") {
        printSheet(run);
        return;
    }
    // The sheet is composed on a worker: thousands of labels must not hold up the page.
    runInBackground(
        this,
        [run] {
            const auto sheet = labels::buildLabelSheetPdf(run->labelTemplate, run->layout,
                                                          run->profile ? &*run->profile : nullptr, run->items,
                                                          labelPreviewEncoder());
            return sheet.bytes;
        },
        [this, run](QByteArray pdf) { deliverSheet(run, std::move(pdf)); },
        [this](std::exception_ptr failure) { failRun(failureDetail(failure)); });
}

void PrintLabelsPage::printSheet(std::shared_ptr<RunContext> run) {
    const QString name = QStringLiteral("Print Labels");
    std::unique_ptr<PrinterSession> session;
    try {
        if (!_services.printer) throw std::runtime_error("Printing is not available.");
        // The dialog, if any, only chooses the printer; nothing is painted on this thread.
        const pdf::PageFormat format = labels::labelSheetPageFormat(run->layout);
        const auto target = chosenPrinterTarget();
        session = target ? _services.printer->openDirect(*target, name, format)
                         : _services.printer->openWithDialog(name, format);
    } catch (const std::exception& error) {
        failRun(error.what());
        return;
    }
    if (!session) {
        finishRun(run);
        return;
    }
    _printStop = std::stop_source();
    auto* note = new PrintProgressDialog(name, LocalizationScope::current().language(), this);
    note->setAttribute(Qt::WA_DeleteOnClose);
    _printNote = note;
    connect(note, &PrintProgressDialog::cancelAsked, this, [this] { _printStop.request_stop(); });
    note->open();

    BackgroundPrintJob job;
    job.total = static_cast<int>(run->items.size());
    // The printer gets the sheet as composed, whatever paper its dialog was set to.
    job.paint = [run](QPagedPaintDevice& device, const pdf::PageFormat&, PrintSteps& steps) {
        labels::paintLabelSheet(device, run->labelTemplate, run->layout, run->profile ? &*run->profile : nullptr,
                                run->items, labelPreviewEncoder(), nullptr, &steps);
        return !steps.aborted();
    };
    QPointer<PrintProgressDialog> shown(note);
    printInBackground(this, std::move(session), std::move(job), _printStop.get_token(),
                      {[shown](int done, int total) {
                           if (shown) shown->setProgress(done, total);
                       },
                       [this, run](PrintOutcome outcome) { endPrint(run, std::nullopt, outcome == PrintOutcome::Cancelled); },
                       [this, run](std::exception_ptr failure) { endPrint(run, failureDetail(failure), false); }});
}

void PrintLabelsPage::endPrint(std::shared_ptr<RunContext> run, std::optional<std::string> failure, bool cancelled) {
    if (_printNote) _printNote->done(QDialog::Accepted);
    if (failure) {
        failRun(*failure);
        return;
    }
    if (!cancelled) {
        finishRun(run);
        return;
    }
    SupportLogger::log(std::string(kLogSource) + ": print cancelled | labels=" + std::to_string(run->items.size()));
    showNotice(LocalizationScope::text(printProgressTexts(LocalizationScope::current().language()).cancelled),
               AppNotificationType::info);
    setBusy(false);
    emit generationEnded(false);
}

void PrintLabelsPage::deliverSheet(std::shared_ptr<RunContext> run, QByteArray pdf) {
    const QString title = printLabelsText(printLabelsTexts().savePdfTitle);
    const QString fileName = QString::fromStdString(run->fileName);
    const auto path = chooseSavePath(this, _services.dialogs.savePath, title, fileName, QStringLiteral(".pdf"),
                                     QStringLiteral("PDF (*.pdf)"));
    if (!path) {
        finishRun(run);
        return;
    }
    const std::filesystem::path target = *path;
    runInBackground(
        this, [target, pdf] { writePdfFile(target, pdf); }, [this, run] { finishRun(run); },
        [this](std::exception_ptr failure) { failRun(failureDetail(failure)); });
}

void PrintLabelsPage::finishRun(std::shared_ptr<RunContext> run) {
    persistDefaultOutput(run->output);
    _state.generationJob = print_labels::completedGenerationJob(_state.generationJob);
    showNotice(printLabelsText(printLabelsTexts().labelsGenerated), AppNotificationType::success);
    setBusy(false);
    emit generationEnded(true);
}

void PrintLabelsPage::failRun(const std::string& error) {
    SupportLogger::error(kLogSource, "generate labels", error);
    if (_state.generationJob) _state.generationJob = print_labels::failedGenerationJob(*_state.generationJob, error);
    showNotice(printLabelsText(printLabelsTexts().generateFailed), AppNotificationType::error);
    setBusy(false);
    emit generationEnded(false);
}

void PrintLabelsPage::persistDefaultOutput(const std::string& output) {
    if (!print_labels::shouldStoreDefaultOutput(_state.settings, output)) return;
    if (!allowed("print_labels.settings")) {
        SupportLogger::log(std::string(kLogSource) +
                           ": persist default output skipped | the user may not change label settings");
        return;
    }
    Json settings = _state.settings;
    settings["default_output"] = output;
    const std::string tenantId = tenant();
    auto service = labels();
    runInBackground(
        this, [service, settings, tenantId] { return service->saveSettings(settings, tenantId); },
        [this](Json saved) {
            try {
                _state.settings = print_labels::normalizedPrintLabelSettings(saved, _services.now());
            } catch (const std::exception& error) {
                SupportLogger::error(kLogSource, "persist default output", error.what());
            }
        },
        [](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "persist default output", failureDetail(failure));
        });
}

}  // namespace shelvora
