#include "features/collection_manager/presentation/print_labels/print_labels_page.h"

#include <QPointer>

#include "core/services/diagnostic_id.h"
#include "core/services/interfaces/print_label_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "features/collection_manager/domain/print_labels/label_file_io.h"
#include "features/collection_manager/domain/print_labels/label_manager_texts.h"
#include "core/domain/print_labels/printer_profile.h"
#include "features/collection_manager/domain/print_labels/printer_profile_rows.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"
#include "features/collection_manager/presentation/print_labels/printer_profile_card.h"

namespace shelvora {
namespace {

using print_labels::Json;

}  // namespace

void PrintLabelsPage::openPrinterProfileEditor(const Json* profile, bool copy) {
    QPointer<PrintLabelsPage> self(this);
    const std::optional<Json> answer = _services.dialogs.editPrinterProfile ? _services.dialogs.editPrinterProfile(this, profile, copy)
                                                                            : shelvora::openPrinterProfileEditor(this, profile, copy);
    if (!self || !answer) return;
    savePrinterProfile(*answer);
}

void PrintLabelsPage::savePrinterProfile(const Json& profile, std::function<void(bool)> done) {
    const std::string tenantId = tenant();
    const std::string userKey = user();
    SupportLogger::action(kLogSource, "save printer profile",
                          "mode=" + mode() + " tenant=" + tenantId + " user=" + diagnosticId(userKey) +
                              " profile=" + diagnosticId(print_labels::labelTextAt(profile, "id")));
    setBusy(true);
    auto service = labels();
    runInBackground(
        this,
        [service, profile, tenantId, userKey] {
            if (!service) throw std::runtime_error("The label service is not available.");
            return service->savePrinterCalibrationProfile(profile, tenantId, userKey);
        },
        [this, done](Json answer) {
            _state.printerProfiles = print_labels::profilesWithSaved(_state.printerProfiles, answer);
            showNotice(printLabelsText(managerTexts().profileSaved), AppNotificationType::success);
            setBusy(false);
            if (done) done(true);
        },
        [this, done](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "save printer profile", failureDetail(failure));
            showNotice(printLabelsText(managerTexts().profileSaveFailed), AppNotificationType::error);
            setBusy(false);
            if (done) done(false);
        });
}

void PrintLabelsPage::setDefaultPrinterProfile(const Json& profile) { savePrinterProfile(print_labels::profileMarkedDefault(profile)); }

void PrintLabelsPage::importPrinterProfile() {
    const auto& m = managerTexts();
    QPointer<PrintLabelsPage> self(this);
    importLabelFile(printLabelsText(m.importProfileTitle), ".shvprinter", print_labels::kInvalidPrinterProfilePackage,
                    "import printer profile", printLabelsText(m.profileImportFailed),
                    [this, self](const Json& package, const std::string& fallbackName) {
                        const Json imported = print_labels::printerProfileFromPortablePackage(package, fallbackName);
                        savePrinterProfile(imported, [self](bool saved) {
                            if (self && saved) {
                                self->showNotice(printLabelsText(managerTexts().profileImported), AppNotificationType::success);
                            }
                        });
                    });
}

void PrintLabelsPage::exportPrinterProfile(const Json& profile) {
    const auto& m = managerTexts();
    const SystemTime now = _services.now();
    exportLabelFile([profile, now] { return print_labels::portablePrinterProfilePackage(profile, now); },
                    printLabelsText(m.exportProfileTitle), print_labels::printerProfileExportFileName(profile), ".shvprinter",
                    "export printer profile", "profile=" + print_labels::labelTextAt(profile, "id"),
                    printLabelsText(m.profileExported), printLabelsText(m.profileExportFailed));
}

void PrintLabelsPage::deletePrinterProfile(const Json& profile) {
    const auto& m = managerTexts();
    QPointer<PrintLabelsPage> self(this);
    if (!confirm(printLabelsText(m.deleteProfileTitle), printLabelsText(m.deleteProfileMessage),
                 printLabelsText(printLabelsTexts().deleteAction), true) ||
        !self) {
        return;
    }
    const std::string id = print_labels::labelTextAt(profile, "id");
    setBusy(true);
    auto service = labels();
    runInBackground(
        this, [service, id] { service->deletePrinterCalibrationProfile(id); },
        [this, id] {
            _state.printerProfiles = print_labels::profilesWithout(_state.printerProfiles, id);
            showNotice(printLabelsText(managerTexts().profileDeleted), AppNotificationType::success);
            setBusy(false);
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "delete printer profile", failureDetail(failure));
            showNotice(printLabelsText(managerTexts().profileDeleteFailed), AppNotificationType::error);
            setBusy(false);
        });
}

}  // namespace shelvora
