#include "core/widgets/document_print_note.h"

#include <QPointer>

#include <memory>
#include <stop_token>
#include <utility>

#include "core/localization/print_progress_texts.h"
#include "core/printing/document_print_run.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/print_progress_dialog.h"
#include "core/widgets/snack_bar.h"

namespace shelvora {

PrintProgressDialog* printDocumentWithNote(QWidget* owner, DocumentPrinter& printer, PrintJob job,
                                           const std::optional<PrinterTarget>& target, DocumentPrintEnded ended) {
    std::unique_ptr<PrinterSession> session =
        target ? printer.openDirect(*target, job.name, job.format) : printer.openWithDialog(job.name, job.format);
    if (!session) {
        if (ended) ended(DocumentPrintEnd::NotPrinted, {});
        return nullptr;
    }
    const AppLanguage language = LocalizationScope::current().language();
    auto stop = std::make_shared<std::stop_source>();
    auto* note = new PrintProgressDialog(job.name, language, owner);
    note->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(note, &PrintProgressDialog::cancelAsked, note, [stop] { stop->request_stop(); });
    note->open();
    QPointer<PrintProgressDialog> shown(note);
    QPointer<QWidget> context(owner);
    const QString name = job.name;
    const auto close = [shown] {
        if (shown) shown->done(QDialog::Accepted);
    };
    printDocumentInBackground(
        owner, std::move(session), std::move(job), stop->get_token(),
        {[shown](int done, int total) {
             if (shown) shown->setProgress(done, total);
         },
         [close, context, ended, language, name](PrintOutcome outcome) {
             close();
             if (outcome == PrintOutcome::Cancelled) {
                 SupportLogger::log("DocumentPrint: print cancelled | " + name.toStdString());
                 if (context) {
                     showAppNotification(context, LocalizationScope::text(printProgressTexts(language).cancelled),
                                         AppNotificationType::info);
                 }
             }
             if (ended) ended(outcome == PrintOutcome::Printed ? DocumentPrintEnd::Printed : DocumentPrintEnd::Cancelled, {});
         },
         [close, ended, name](std::exception_ptr failure) {
             close();
             const std::string text = failureLogText(failure);
             SupportLogger::error("DocumentPrint", "print " + name.toStdString(), text);
             if (ended) ended(DocumentPrintEnd::Failed, text);
         }});
    return note;
}

void buildAndPrintDocument(QWidget* owner, DocumentPrinter& printer, std::function<PrintJob()> build,
                           std::optional<PrinterTarget> target, DocumentPrintEnded ended, DocumentHandOver handOver) {
    auto finish = std::make_shared<DocumentPrintEnded>(std::move(ended));
    const auto failed = [finish](const std::exception_ptr& failure) {
        const std::string text = failureLogText(failure);
        SupportLogger::error("DocumentPrint", "prepare document", text);
        if (*finish) (*finish)(DocumentPrintEnd::Failed, text);
    };
    runInBackground(
        owner, [build = std::move(build)] { return build(); },
        [owner, &printer, target = std::move(target), finish, handOver, failed](PrintJob job) {
            try {
                if (handOver == DocumentHandOver::Share) {
                    printer.share(job.pdf, job.name);
                    if (*finish) (*finish)(DocumentPrintEnd::Printed, {});
                    return;
                }
                printDocumentWithNote(owner, printer, std::move(job), target, *finish);
            } catch (...) {
                failed(std::current_exception());
            }
        },
        failed);
}

std::optional<PrinterTarget> defaultPrinterTarget(DocumentPrinter& printer) {
    for (const PrinterTarget& target : printer.printers()) {
        if (target.isDefault) return target;
    }
    return std::nullopt;
}

}  // namespace shelvora
