#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/localization/app_language.h"
#include "core/printing/document_printer.h"
#include "core/printing/library_card/card_image_cache.h"
#include "core/utils/clock.h"
#include "core/widgets/file_path_dialogs.h"
#include "features/library_cards/domain/card_print_setup_rows.h"
#include "features/library_cards/domain/card_template_package.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"

class QWidget;

namespace shelvora {

class AppConfig;
class BarcodeEncoder;
class LibraryCardService;
class MemberTypeService;
struct MemberType;

using SystemPrinter = print_labels::SystemPrinter;

// The page's modal questions; an empty entry opens the real dialog. Tests answer them directly.
struct LibraryCardsDialogs {
    // "Delete Card List": true to delete.
    std::function<bool(QWidget*, const QString& title, const QString& message)> confirmDelete;
    // The folder picked, or none.
    std::function<std::optional<std::filesystem::path>(QWidget*, const QString& title)> chooseFolder;
    // The printer picked, or none when the picker was closed.
    std::function<std::optional<SystemPrinter>(QWidget*, const std::vector<SystemPrinter>&,
                                               const std::optional<SystemPrinter>&)>
        pickPrinter;
    // The template designer on a template: the saved template, or none when it was closed.
    std::function<std::optional<library_cards::CardTemplate>(QWidget*, const library_cards::CardTemplate&,
                                                             const std::vector<MemberType>&)>
        designTemplate;
    // The page layout (media tab) or printer profile editor: its result after Save, or none.
    std::function<std::optional<library_cards::CardPrintEditorResult>(
        QWidget*, library_cards::CardPrintSettingsTab, library_cards::CardPrintEditorMode,
        const library_cards::CardPrintSettings&, const std::optional<library_cards::CardPrintSetupRow>&)>
        editPrintSetup;
    // The template, layout and profile files.
    OpenPathPicker openPath;
    SavePathPicker savePath;
};

// Everything the Library Cards page reaches outside itself. Service calls run off the UI thread;
// the services are asked for anew at every call.
struct LibraryCardsPageServices {
    std::function<std::shared_ptr<LibraryCardService>()> cards;
    std::function<std::shared_ptr<MemberTypeService>()> memberTypes;
    std::shared_ptr<DocumentPrinter> printer;
    std::shared_ptr<const BarcodeEncoder> encoder;
    card_printing::CardImageCache::Rules pictures;  // member photos and the logo
    // The time of a run's file names; null: the system clock.
    const Clock* clock = nullptr;
    card_printing::CardImageFetcher fetchLogo;      // a web logo of the sample sheet
    // The web images of an exported template (default: HTTPS with the package's limits).
    library_cards::ShvcardImageDownloader downloadTemplateImage;
    // The organization of every call (blank: "local-organization").
    std::function<std::string()> tenantId;
    std::function<std::string()> userKey;
    std::function<bool()> canManageAll;
    // "local" or "cloud", for the support log.
    std::function<std::string()> modeName;
    // The organization's name, address and logo, for the cards that show them.
    std::function<library_cards::CardOrganization()> organization;
    // The organization's display zone, for the lists' dates.
    std::function<std::string()> timezone;
    // None: every action is offered.
    std::function<bool(std::string_view permission)> hasPermission;
    // The print preset catalogue's text (none: it could not be read).
    std::function<std::optional<std::string>()> presetCatalog;
    std::function<bool(const QString& url)> openUrl;
    QString guideUrl;
    // Opens the members page over this one, where card lists are made.
    std::function<void()> openMembersPage;
    // The page's top bar, its back action closing the page (none: no top bar).
    std::function<QWidget*(QWidget* parent)> makeHeader;
    LibraryCardsDialogs dialogs;

    static LibraryCardsPageServices forAppConfig(AppConfig& config, std::function<void()> onBack,
                                                 std::function<void()> openMembersPage);
};

}  // namespace shelvora
