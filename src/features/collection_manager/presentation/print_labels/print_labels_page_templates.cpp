#include "features/collection_manager/presentation/print_labels/print_labels_page.h"

#include <QPointer>

#include "core/services/interfaces/print_label_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "features/collection_manager/domain/print_labels/label_file_io.h"
#include "features/collection_manager/domain/print_labels/label_manager_texts.h"
#include "core/domain/print_labels/label_template.h"
#include "features/collection_manager/domain/print_labels/label_template_package.h"
#include "features/collection_manager/domain/print_labels/label_template_rows.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"

namespace shelvora {
namespace {

using print_labels::Json;

}  // namespace

void PrintLabelsPage::setTemplateStatusFilter(const std::string& filter) {
    _state.templateStatusFilter = filter == "archived" ? "archived" : "active";
    render();
}

void PrintLabelsPage::openTemplateEditor(const Json& labelTemplate, bool copy) {
    Json draft;
    try {
        draft = print_labels::labelTemplateDraft(labelTemplate, copy);
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, "open template editor", error.what());
        showNotice(printLabelsText(managerTexts().templateSaveFailed), AppNotificationType::error);
        return;
    }
    QPointer<PrintLabelsPage> self(this);
    std::optional<Json> answer;
    try {
        answer = _services.editTemplate ? _services.editTemplate(this, draft) : std::nullopt;
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, "open template editor", error.what());
    }
    if (!self || !answer) return;
    saveTemplate(*answer);
}

void PrintLabelsPage::saveTemplate(const Json& labelTemplate, std::function<void(bool)> done) {
    const std::string tenantId = tenant();
    const std::optional<std::string> editableId = print_labels::editableLabelTemplateId(labelTemplate);
    const Json payload = print_labels::labelTemplateForSave(labelTemplate, tenantId);
    setBusy(true);
    auto service = labels();
    runInBackground(
        this,
        [service, payload, editableId, tenantId] {
            if (!service) throw std::runtime_error("The label service is not available.");
            return service->saveTemplate(payload, editableId, tenantId);
        },
        [this, editableId, done](Json answer) {
            print_labels::applySavedLabelTemplate(_state, editableId, answer);
            showNotice(printLabelsText(managerTexts().templateSaved), AppNotificationType::success);
            setBusy(false);
            if (done) done(true);
        },
        [this, done](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "save template", failureDetail(failure));
            showNotice(printLabelsText(managerTexts().templateSaveFailed), AppNotificationType::error);
            setBusy(false);
            if (done) done(false);
        });
}

void PrintLabelsPage::importTemplate() {
    const auto& m = managerTexts();
    QPointer<PrintLabelsPage> self(this);
    importLabelFile(printLabelsText(m.importTemplateTitle), ".shvlabel", print_labels::kInvalidTemplatePackage, "import template",
                    printLabelsText(m.templateImportFailed), [this, self](const Json& package, const std::string& fallbackName) {
                        const Json imported = print_labels::templateFromPortableLabelPackage(package, fallbackName);
                        saveTemplate(imported, [self](bool saved) {
                            if (self && saved) {
                                self->showNotice(printLabelsText(managerTexts().templateImported), AppNotificationType::success);
                            }
                        });
                    });
}

void PrintLabelsPage::exportTemplate(const Json& labelTemplate) {
    const auto& m = managerTexts();
    const SystemTime now = _services.now();
    std::string fileName = "label-template.shvlabel";
    try {
        fileName = print_labels::templateExportFileName(labelTemplate);
    } catch (const std::exception&) {
    }
    exportLabelFile([labelTemplate, now] { return print_labels::portableLabelTemplatePackage(labelTemplate, now); },
                    printLabelsText(m.exportTemplateTitle), fileName, ".shvlabel", "export template",
                    "template=" + print_labels::labelTextAt(labelTemplate, "id"), printLabelsText(m.templateExported),
                    printLabelsText(m.templateExportFailed));
}

void PrintLabelsPage::duplicateTemplate(const Json& labelTemplate) {
    if (!print_labels::isStoredLabelTemplate(labelTemplate)) {
        openTemplateEditor(labelTemplate, true);
        return;
    }
    const std::string id = print_labels::labelTextAt(labelTemplate, "id");
    setBusy(true);
    auto service = labels();
    runInBackground(
        this, [service, id] { return service->duplicateTemplate(id); },
        [this](Json answer) {
            print_labels::applyDuplicatedLabelTemplate(_state, answer);
            showNotice(printLabelsText(managerTexts().templateDuplicated), AppNotificationType::success);
            setBusy(false);
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "duplicate template", failureDetail(failure));
            showNotice(printLabelsText(managerTexts().templateDuplicateFailed), AppNotificationType::error);
            setBusy(false);
        });
}

void PrintLabelsPage::archiveTemplate(const Json& labelTemplate) {
    if (!print_labels::isStoredLabelTemplate(labelTemplate)) return;
    const auto& m = managerTexts();
    QPointer<PrintLabelsPage> self(this);
    if (!confirm(printLabelsText(m.archiveTemplateTitle), printLabelsText(m.archiveTemplateMessage), printLabelsText(m.archive), false) ||
        !self) {
        return;
    }
    const std::string id = print_labels::labelTextAt(labelTemplate, "id");
    setBusy(true);
    auto service = labels();
    runInBackground(
        this, [service, id] { service->archiveTemplate(id); },
        [this, id] {
            print_labels::applyArchivedLabelTemplate(_state, id);
            showNotice(printLabelsText(managerTexts().templateArchived), AppNotificationType::success);
            setBusy(false);
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "archive template", failureDetail(failure));
            showNotice(printLabelsText(managerTexts().templateArchiveFailed), AppNotificationType::error);
            setBusy(false);
        });
}

void PrintLabelsPage::restoreTemplate(const Json& labelTemplate) {
    const std::string id = print_labels::labelTextAt(labelTemplate, "id");
    if (id.empty() || startsWith(id, "starter-")) return;
    setBusy(true);
    auto service = labels();
    runInBackground(
        this, [service, id] { return service->restoreTemplate(id); },
        [this](Json answer) {
            print_labels::applyRestoredLabelTemplate(_state, answer);
            showNotice(printLabelsText(managerTexts().templateRestored), AppNotificationType::success);
            setBusy(false);
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "restore template", failureDetail(failure));
            showNotice(printLabelsText(managerTexts().templateRestoreFailed), AppNotificationType::error);
            setBusy(false);
        });
}

void PrintLabelsPage::setDefaultTemplate(const Json& labelTemplate) {
    if (!print_labels::isStoredLabelTemplate(labelTemplate)) {
        showNotice(printLabelsText(managerTexts().copyStarterFirst), AppNotificationType::warning);
        return;
    }
    const std::string id = print_labels::labelTextAt(labelTemplate, "id");
    const std::string tenantId = tenant();
    setBusy(true);
    auto service = labels();
    runInBackground(
        this, [service, id, tenantId] { return service->setDefaultTemplate(id, tenantId); },
        [this, id](Json answer) {
            print_labels::applyDefaultLabelTemplate(_state, answer, id);
            showNotice(printLabelsText(managerTexts().defaultTemplateUpdated), AppNotificationType::success);
            setBusy(false);
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "set default template", failureDetail(failure));
            showNotice(printLabelsText(managerTexts().defaultTemplateFailed), AppNotificationType::error);
            setBusy(false);
        });
}

}  // namespace shelvora
