#include <QPointer>

#include <exception>

#include "core/config/app_config.h"
#include "core/localization/circulation_desk_texts.h"
#include "core/printing/circulation_receipt/circulation_receipt_pdf.h"
#include "core/printing/document_printer.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/widgets/document_print_note.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/desk_queue_rules.h"
#include "features/circulation_manager/domain/desk_receipt_plan.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"

namespace shelvora {

void CirculationManagerPage::printDeskReceipt(const std::string& kind, const Json& result,
                                              const std::vector<Json>& rows) {
    const auto plan = desk_receipt::planFor(_preferences, kind, desk_queue::batchOutcome(result, rows.size()).success);
    if (!plan) return;
    try {
        CirculationReceiptData::Inputs inputs;
        const std::optional<std::string> establishment = _config.establishmentName();
        const std::string libraryName = desk_receipt::libraryName(rows, establishment);
        const std::string organizationName = desk_receipt::organizationName(establishment);
        const std::string staffName = desk_receipt::staffName(_config.sessionName(), _config.sessionEmail());
        const std::string language = _config.language();
        inputs.type = kind;
        inputs.libraryName = libraryName;
        inputs.organizationName = organizationName;
        inputs.processedBy = staffName;
        inputs.languageCode = language;
        inputs.member = _selectedMember ? nlohmann::json(*_selectedMember) : nlohmann::json();
        inputs.queuedRows = nlohmann::json::array();
        for (const Json& row : rows) inputs.queuedRows.push_back(nlohmann::json(row));
        inputs.result = nlohmann::json(result);
        const SystemClock clock;
        const CirculationReceiptData data = CirculationReceiptData::fromTransaction(inputs, clock);
        const CirculationReceiptTemplate layout = circulationReceiptTemplateFrom(plan->layout);
        // Direct printing goes to the system's default printer; without one, the print dialog.
        const auto target = plan->direct ? defaultPrinterTarget(*_options.printer) : std::nullopt;
        QPointer<CirculationManagerPage> self(this);
        // The memo is laid out on a worker; the desk answers meanwhile.
        buildAndPrintDocument(
            this, *_options.printer, [data, layout] { return circulationReceiptPrintJob(data, layout); }, target,
            [self, kind](DocumentPrintEnd end, const std::string& failure) {
                if (end != DocumentPrintEnd::Failed) return;
                SupportLogger::error(kLogSource, "print " + kind + " transaction memo", failure);
                if (self) self->showMemoNotPrinted();
            });
    } catch (const std::exception& failure) {
        SupportLogger::error(kLogSource, "print " + kind + " transaction memo", failure.what());
        showMemoNotPrinted();
    }
}

void CirculationManagerPage::showMemoNotPrinted() {
    if (!isMounted()) return;
    showFeedback(LocalizationScope::text(circulationDeskTexts(LocalizationScope::current()).memoNotPrinted), true);
}

}  // namespace shelvora
