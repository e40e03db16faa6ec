#include "features/collection_manager/presentation/print_labels/print_labels_page.h"

#include <QPointer>

#include "core/utils/support_logger.h"
#include "features/collection_manager/domain/print_labels/label_file_io.h"
#include "features/collection_manager/domain/print_labels/label_manager_texts.h"
#include "features/collection_manager/domain/print_labels/page_layout_rows.h"
#include "features/collection_manager/domain/print_labels/page_layout_settings.h"
#include "features/collection_manager/presentation/print_labels/page_layout_editor_card.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"

namespace shelvora {
namespace {

using print_labels::Json;

}  // namespace

void PrintLabelsPage::openLayoutTemplateEditor(const Json* layoutTemplate, bool copy) {
    print_labels::LayoutEditorOpening opening;
    try {
        opening = print_labels::layoutEditorOpening(layoutTemplate, copy, _state.settings, print_labels::currentPageLayout(_state),
                                                    _state.layoutPresets, _services.now());
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, "open page layout editor", error.what());
        showNotice(printLabelsText(managerTexts().layoutSaveFailed), AppNotificationType::error);
        return;
    }
    QPointer<PrintLabelsPage> self(this);
    const std::optional<Json> answer = _services.dialogs.editLayout ? _services.dialogs.editLayout(this, opening)
                                                                    : openPageLayoutEditor(this, opening, !_busy);
    if (!self || !answer) return;
    saveLayoutTemplateDraft(*answer);
}

void PrintLabelsPage::saveLayoutTemplateDraft(const Json& answer) {
    const auto& m = managerTexts();
    std::optional<Json> next;
    try {
        next = print_labels::settingsWithSavedLayoutTemplate(_state.settings, answer, _services.now());
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, "save page layout template", error.what());
        showNotice(printLabelsText(m.layoutSaveFailed), AppNotificationType::error);
        return;
    }
    if (!next) return;
    const std::string detail = "tenant=" + tenant();
    storeSettings(std::move(*next), "save page layout template", detail, detail, printLabelsText(m.layoutSaved),
                  printLabelsText(m.layoutSaveFailed));
}

void PrintLabelsPage::importLayoutTemplate() {
    const auto& m = managerTexts();
    importLabelFile(printLabelsText(m.importLayoutTitle), ".shvlayout", print_labels::kInvalidLayoutPackage,
                    "import page layout template", printLabelsText(m.layoutImportFailed),
                    [this](const Json& package, const std::string& fallbackName) {
                        const auto& texts = managerTexts();
                        const SystemTime now = _services.now();
                        const Json imported = print_labels::pageLayoutTemplateFromPortablePackage(package, fallbackName, now);
                        Json next = print_labels::settingsWithImportedLayoutTemplate(_state.settings, imported,
                                                                                     print_labels::currentPageLayout(_state), now);
                        const std::string detail = "tenant=" + tenant();
                        storeSettings(std::move(next), "import page layout template", detail, detail,
                                      printLabelsText(texts.layoutImported), printLabelsText(texts.layoutImportFailed));
                    });
}

void PrintLabelsPage::exportLayoutTemplate(const Json& layoutTemplate) {
    const auto& m = managerTexts();
    const SystemTime now = _services.now();
    exportLabelFile([layoutTemplate, now] { return print_labels::portablePageLayoutPackage(layoutTemplate, now); },
                    printLabelsText(m.exportLayoutTitle), print_labels::pageLayoutExportFileName(layoutTemplate), ".shvlayout",
                    "export page layout template", "template=" + print_labels::labelTextAt(layoutTemplate, "id"),
                    printLabelsText(m.layoutExported), printLabelsText(m.layoutExportFailed));
}

void PrintLabelsPage::deleteLayoutTemplate(const Json& layoutTemplate) {
    const auto& m = managerTexts();
    QPointer<PrintLabelsPage> self(this);
    if (!confirm(printLabelsText(m.deleteLayoutTitle), printLabelsText(m.deleteLayoutMessage),
                 printLabelsText(printLabelsTexts().deleteAction), true) ||
        !self) {
        return;
    }
    Json next = print_labels::settingsWithoutLayoutTemplate(_state.settings, print_labels::labelTextAt(layoutTemplate, "id"),
                                                            print_labels::currentPageLayout(_state), _services.now());
    const std::string detail = "tenant=" + tenant();
    storeSettings(std::move(next), "delete page layout template", detail, detail, printLabelsText(m.layoutDeleted),
                  printLabelsText(m.layoutDeleteFailed));
}

void PrintLabelsPage::setDefaultLayoutTemplate(const Json& layoutTemplate) {
    const auto& m = managerTexts();
    const std::string id = print_labels::labelTextAt(layoutTemplate, "id");
    Json next;
    try {
        next = print_labels::settingsWithDefaultLayoutTemplate(_state.settings, layoutTemplate, _services.now());
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, "set default page layout template", error.what(), "template=" + id);
        showNotice(printLabelsText(m.defaultLayoutFailed), AppNotificationType::error);
        return;
    }
    storeSettings(std::move(next), "set default page layout template", "tenant=" + tenant() + " template=" + id,
                  "template=" + id, printLabelsText(m.defaultLayoutUpdated), printLabelsText(m.defaultLayoutFailed));
}

void PrintLabelsPage::applyLayoutTemplate(const Json& layoutTemplate) {
    try {
        _state.settings = print_labels::settingsWithAppliedLayout(_state.settings, layoutTemplate, _services.now());
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, "apply page layout template", error.what());
        return;
    }
    showNotice(printLabelsText(managerTexts().layoutApplied), AppNotificationType::success);
    render();
}

}  // namespace shelvora
