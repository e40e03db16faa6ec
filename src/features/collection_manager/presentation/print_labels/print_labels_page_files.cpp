#include "features/collection_manager/presentation/print_labels/print_labels_page.h"

#include <QPointer>

#include "core/services/interfaces/print_label_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "features/collection_manager/domain/print_labels/label_file_io.h"
#include "features/collection_manager/domain/print_labels/page_layout_settings.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"

namespace shelvora {
namespace {

using print_labels::Json;

QString extensionText(std::string_view extension) {
    return QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
}

struct ReadLabelFile {
    Json package;
    std::string fallbackName;
};

}  // namespace

bool PrintLabelsPage::confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive) {
    const PrintLabelConfirmRequest request{title, message, confirmLabel, destructive};
    return _services.dialogs.confirm ? _services.dialogs.confirm(this, request) : confirmPrintLabelAction(this, request);
}

void PrintLabelsPage::importLabelFile(const QString& title, std::string_view extension, std::string_view invalidMessage,
                                      const char* logText, const QString& failed,
                                      std::function<void(const Json& package, const std::string& fallbackName)> handle) {
    const auto path = chooseOpenPath(this, _services.dialogs.openPath, title, extensionText(extension));
    if (!path) return;
    const std::filesystem::path file = *path;
    const std::string invalid(invalidMessage);
    const std::string ext(extension);
    const std::string log(logText);
    runInBackground(
        this,
        [file, invalid, ext] {
            return ReadLabelFile{print_labels::readPortableLabelFile(file, invalid), print_labels::portableLabelFallbackName(file, ext)};
        },
        [this, handle, log, failed](ReadLabelFile read) {
            try {
                handle(read.package, read.fallbackName);
            } catch (const std::exception& error) {
                SupportLogger::error(kLogSource, log, error.what());
                showNotice(failed, AppNotificationType::error);
            }
        },
        [this, log, failed](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, log, failureDetail(failure));
            showNotice(failed, AppNotificationType::error);
        });
}

void PrintLabelsPage::exportLabelFile(const std::function<Json()>& build, const QString& title, const std::string& fileName,
                                      std::string_view extension, const char* logText, const std::string& detail,
                                      const QString& written, const QString& failed) {
    const std::string log(logText);
    Json package;
    try {
        // Built before any dialog: an image too large to carry ends the export here.
        package = build();
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, log, error.what(), detail);
        showNotice(failed, AppNotificationType::error);
        return;
    }
    const auto path =
        chooseSavePath(this, _services.dialogs.savePath, title, QString::fromStdString(fileName), extensionText(extension));
    if (!path) return;
    const std::filesystem::path target = *path;
    runInBackground(
        this, [target, package] { print_labels::writePortableLabelFile(target, package); },
        [this, written] { showNotice(written, AppNotificationType::success); },
        [this, log, detail, failed](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, log, failureDetail(failure), detail);
            showNotice(failed, AppNotificationType::error);
        });
}

void PrintLabelsPage::storeSettings(Json settings, const char* logText, std::string actionDetail,
                                    std::string failureDetailText, const QString& savedNotice, const QString& failedNotice) {
    setBusy(true);
    auto service = labels();
    const std::string tenantId = tenant();
    const std::string log(logText);
    const Clock* clock = _services.clock;
    runInBackground(
        this,
        [service, settings, tenantId, clock] {
            if (!service) throw std::runtime_error("The label service is not available.");
            // An answer that cannot be read is a failed store: the page keeps its settings.
            return print_labels::normalizedPrintLabelSettings(service->saveSettings(settings, tenantId),
                                                             (clock ? *clock : systemClockInstance()).now());
        },
        [this, log, actionDetail, savedNotice](Json stored) {
            _state.settings = std::move(stored);
            SupportLogger::action(kLogSource, log, actionDetail);
            showNotice(savedNotice, AppNotificationType::success);
            setBusy(false);
        },
        [this, log, failureDetailText, failedNotice](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, log, failureDetail(failure), failureDetailText);
            showNotice(failedNotice, AppNotificationType::error);
            setBusy(false);
        });
}

}  // namespace shelvora
