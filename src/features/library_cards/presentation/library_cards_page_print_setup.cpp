#include <QPointer>

#include "core/localization/library_card_setup_texts.h"
#include "core/widgets/localization_scope.h"
#include "core/services/interfaces/library_card_service.h"
#include "core/utils/support_logger.h"
#include "features/library_cards/domain/card_print_files.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "features/library_cards/presentation/print_setup/card_page_layout_editor.h"
#include "features/library_cards/presentation/print_setup/card_printer_profile_editor.h"

namespace shelvora {

using library_cards::CardPrintEditorMode;
using library_cards::CardPrintFileKind;
using library_cards::CardPrintSettings;
using library_cards::CardPrintSettingsTab;
using library_cards::CardPrintSetup;
using library_cards::CardPrintSetupRow;
using library_cards::Json;

namespace {

bool isMediaTab(CardPrintSettingsTab tab) { return tab == CardPrintSettingsTab::Media; }
CardPrintFileKind printFileKind(CardPrintSettingsTab tab) {
    return isMediaTab(tab) ? CardPrintFileKind::PageLayout : CardPrintFileKind::PrinterProfile;
}

}  // namespace

library_cards::CardPrintSetupScope LibraryCardsPage::printSetupScope() const { return {tenant(), user(), mode()}; }

library_cards::CardPrintSetupSources LibraryCardsPage::printSetupSources(CardPrintSettingsTab tab) const {
    library_cards::CardPrintSetupSources sources;
    sources.current = _printSettings;
    const char* key = isMediaTab(tab) ? "default_media_template_id" : "default_printer_profile_id";
    if (_cardSettings.contains(key) && !_cardSettings[key].is_null()) {
        sources.defaultId = library_cards::recordText(_cardSettings, key);
    }
    sources.mediaPresets = _mediaPresets;
    sources.calibrationPresets = _calibrationPresets;
    sources.savedLayouts = library_cards::mediaTemplatesFromSettings(_cardSettings);
    sources.printerProfiles = _printerProfiles;
    return sources;
}

void LibraryCardsPage::openPrintSetupEditor(CardPrintSettingsTab tab, CardPrintEditorMode mode,
                                            const std::optional<CardPrintSetupRow>& row) {
    const CardPrintSettings start = row ? row->settings
                                        : isMediaTab(tab) ? library_cards::a4StandardPageLayoutSettings(_mediaPresets, _printSettings)
                                                       : _printSettings;
    QPointer<LibraryCardsPage> self(this);
    std::optional<library_cards::CardPrintEditorResult> result;
    if (_services.dialogs.editPrintSetup) {
        result = _services.dialogs.editPrintSetup(this, tab, mode, start, row);
    } else if (isMediaTab(tab)) {
        result = openCardPageLayoutEditor(this, language(), mode, start, row);
    } else {
        result = openCardPrinterProfileEditor(this, language(), mode, start, row);
    }
    if (!self || !result) return;
    auto service = cardService();
    const auto scope = printSetupScope();
    const Clock* clockPointer = &clock();
    // A copy is a new layout or profile; only an edit keeps the row's id.
    const std::optional<std::string> id = mode == CardPrintEditorMode::Edit && row ? std::optional(row->id) : std::nullopt;
    const CardPrintSettings current = _printSettings;
    const library_cards::CardPrintEditorResult edited = *result;
    runBusy(
        [this, service, scope, clockPointer, id, current, edited, tab]() -> std::function<void()> {
            if (!service) throw std::runtime_error("The library card service is not available.");
            const CardPrintSetup setup(*service, scope, *clockPointer);
            auto saved = isMediaTab(tab) ? setup.savePageLayoutEditorResult(edited, id, current)
                                      : setup.savePrinterProfileEditorResult(edited, id, current);
            return [this, saved = std::move(saved), tab] {
                if (saved.cardSettings) _cardSettings = *saved.cardSettings;
                if (!isMediaTab(tab)) _printerProfiles = library_cards::profilesWithSavedFirst(_printerProfiles, saved.saved);
                if (saved.printSettings) _printSettings = *saved.printSettings;
                render();
                const auto& t = libraryCardSetupTexts(language());
                if (saved.defaultSaveFailed) {
                    notify(t.defaultSetupSaveFailed, false);
                } else {
                    notify(isMediaTab(tab) ? t.pageLayoutSaved : t.printerProfileSaved, true);
                }
            };
        },
        // The save has logged it; the lists stay as they were.
        {});
}

void LibraryCardsPage::setDefaultPrintSetup(const CardPrintSetupRow& row, CardPrintSettingsTab tab) {
    auto service = cardService();
    const auto scope = printSetupScope();
    const Clock* clockPointer = &clock();
    // The new layer holds for this session at once, whatever the store says.
    const CardPrintSettings current = _printSettings;
    _printSettings = library_cards::defaultPrintSettingsFor(row, tab, current);
    render();
    runBusy(
        [this, service, scope, clockPointer, row, tab, current]() -> std::function<void()> {
            std::optional<Json> stored;
            if (service) stored = CardPrintSetup(*service, scope, *clockPointer).setDefaultPrintSetup(row, tab, current).cardSettings;
            return [this, stored, tab] {
                const auto& t = libraryCardSetupTexts(language());
                if (!stored) {
                    notify(t.defaultSetupSaveFailed, false);
                    return;
                }
                _cardSettings = *stored;
                render();
                notify(isMediaTab(tab) ? t.pageLayoutSaved : t.printerProfileSaved, true);
            };
        },
        {});
}

void LibraryCardsPage::deletePrintSetup(const std::string& id, CardPrintSettingsTab tab) {
    auto service = cardService();
    const auto scope = printSetupScope();
    const Clock* clockPointer = &clock();
    runBusy(
        [this, service, scope, clockPointer, id, tab]() -> std::function<void()> {
            if (!service) throw std::runtime_error("The library card service is not available.");
            const CardPrintSetup setup(*service, scope, *clockPointer);
            if (isMediaTab(tab)) {
                Json settings = setup.deleteMediaTemplate(id);
                return [this, settings = std::move(settings)] {
                    _cardSettings = settings;
                    render();
                };
            }
            setup.deletePrinterCalibrationProfile(id);
            return [this, id] {
                _printerProfiles = library_cards::profilesWithout(_printerProfiles, id);
                render();
            };
        },
        // Logged by the delete; nothing is shown for it.
        {});
}

void LibraryCardsPage::exportPrintSetup(const CardPrintSetupRow& row, CardPrintSettingsTab tab) {
    if (row.isPredefined) return;
    const auto& t = libraryCardSetupTexts(language());
    const CardPrintFileKind kind = printFileKind(tab);
    const auto target = chooseSavePath(this, _services.dialogs.savePath, LocalizationScope::text(isMediaTab(tab) ? t.exportPageLayout : t.exportPrinterProfile),
                                       QString::fromStdString(library_cards::proposedCardPrintFileName(row.name, kind)),
                                       QString::fromUtf8(library_cards::cardPrintFileExtension(kind).data()));
    if (!target) return;
    auto service = cardService();
    const auto scope = printSetupScope();
    const Clock* clockPointer = &clock();
    const std::filesystem::path path = *target;
    runInBackground(
        this,
        [service, scope, clockPointer, row, kind, path] {
            if (!service) throw std::runtime_error("The library card service is not available.");
            const CardPrintSetup setup(*service, scope, *clockPointer);
            library_cards::CardPrintFiles(setup, *clockPointer).exportRow(row, kind, path);
        },
        [this, tab] {
            const auto& texts = libraryCardSetupTexts(language());
            notify(isMediaTab(tab) ? texts.pageLayoutExported : texts.printerProfileExported, true);
        },
        [this, tab](std::exception_ptr) {
            const auto& texts = libraryCardSetupTexts(language());
            notify(isMediaTab(tab) ? texts.pageLayoutExportFailed : texts.printerProfileExportFailed, false);
        });
}

void LibraryCardsPage::importPageLayout() { importPrintSetup(CardPrintSettingsTab::Media); }
void LibraryCardsPage::importPrinterProfile() { importPrintSetup(CardPrintSettingsTab::Calibration); }

void LibraryCardsPage::importPrintSetup(CardPrintSettingsTab tab) {
    const auto& t = libraryCardSetupTexts(language());
    const CardPrintFileKind kind = printFileKind(tab);
    const auto chosen = chooseOpenPath(this, _services.dialogs.openPath,
                                       LocalizationScope::text(isMediaTab(tab) ? t.importPageLayout : t.importPrinterProfile),
                                       QString::fromUtf8(library_cards::cardPrintFileExtension(kind).data()));
    if (!chosen) return;
    auto service = cardService();
    const auto scope = printSetupScope();
    const Clock* clockPointer = &clock();
    const std::filesystem::path file = *chosen;
    const std::string fallback(isMediaTab(tab) ? t.pageLayout : t.printerProfile);
    const CardPrintSettings current = _printSettings;
    runBusy(
        [this, service, scope, clockPointer, file, kind, fallback, current, tab]() -> std::function<void()> {
            if (!service) throw std::runtime_error("The library card service is not available.");
            const CardPrintSetup setup(*service, scope, *clockPointer);
            auto saved = library_cards::CardPrintFiles(setup, *clockPointer).importFile(file, kind, fallback, current);
            return [this, saved = std::move(saved), tab] {
                if (saved.cardSettings) _cardSettings = *saved.cardSettings;
                if (!isMediaTab(tab)) _printerProfiles = library_cards::profilesWithSavedFirst(_printerProfiles, saved.saved);
                render();
                const auto& texts = libraryCardSetupTexts(language());
                notify(isMediaTab(tab) ? texts.pageLayoutImported : texts.printerProfileImported, true);
            };
        },
        [this, tab](std::exception_ptr) {
            const auto& texts = libraryCardSetupTexts(language());
            notify(isMediaTab(tab) ? texts.pageLayoutImportFailed : texts.printerProfileImportFailed, false);
        });
}

}  // namespace shelvora
