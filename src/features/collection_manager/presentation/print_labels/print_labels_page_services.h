#pragma once

#include <QString>

#include <chrono>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/clock.h"
#include "core/widgets/file_path_dialogs.h"
#include "core/widgets/typed_confirmation_dialog.h"
#include "features/collection_manager/domain/print_labels/page_layout_rows.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"

class QWidget;

namespace shelvora {

class AppConfig;
class DocumentPrinter;
class PrintLabelService;

// What the generate dialog is opened with.
struct PrintLabelGenerateRequest {
    std::string initialOutput = "pdf";
    print_labels::Json labelTemplate;
    print_labels::Json pageLayout;
    std::optional<std::string> listName;
    long long itemCount = 0;
    // The page's chosen printer (none: the system print dialog), read again after every pick.
    std::function<std::optional<print_labels::SystemPrinter>()> selectedPrinter;
    std::function<bool()> loadingPrinters;
    // Lets the user choose the page's printer; `done` runs when the pick has ended.
    std::function<void(std::function<void()> done)> pickPrinter;
    // Whether a click outside closes it (not while the page was busy when it opened).
    bool dismissible = true;
};

struct PrintLabelConfirmRequest {
    QString title;
    QString message;
    QString confirmLabel;
    bool destructive = false;
};

// The page's modal dialogs; an empty entry opens the real one. Tests answer them directly.
struct PrintLabelsDialogs {
    // The chosen output ("pdf" or "print"), or none.
    std::function<std::optional<std::string>(QWidget*, const PrintLabelGenerateRequest&)> generate;
    std::function<bool(QWidget*, const PrintLabelConfirmRequest&)> confirm;
    std::function<bool(QWidget*, const TypedConfirmationTexts&)> typedConfirm;
    // The trimmed name saved, or none.
    std::function<std::optional<std::string>(QWidget*, const QString& currentName, const QString& title)> promptName;
    // "collections", "periodicals" or none.
    std::function<std::optional<std::string>(QWidget*)> chooseListSource;
    std::function<std::optional<print_labels::SystemPrinter>(QWidget*, const std::vector<print_labels::SystemPrinter>&,
                                                             const std::optional<print_labels::SystemPrinter>&)>
        pickPrinter;
    // The path chosen in the save-file dialog, or none.
    SavePathPicker savePath;
    // The path chosen in the open-file dialog for one file of `extension` (".shvlabel"), or none.
    OpenPathPicker openPath;
    // The page layout editor's map, or none.
    std::function<std::optional<print_labels::Json>(QWidget*, const print_labels::LayoutEditorOpening&)> editLayout;
    // The printer profile dialog's map (`profile` null: a new profile), or none.
    std::function<std::optional<print_labels::Json>(QWidget*, const print_labels::Json* profile, bool copy)>
        editPrinterProfile;
};

// The label designer opened on a template draft: the edited template, or none when it was closed.
using PrintLabelTemplateEditor =
    std::function<std::optional<print_labels::Json>(QWidget* parent, const print_labels::Json& draft)>;

// Everything the Print Labels page reaches outside itself. Service calls run off the UI thread;
// the label service is asked for anew at every call.
struct PrintLabelsPageServices {
    std::function<std::shared_ptr<PrintLabelService>()> labels;
    // The time source of the page's rules (none: the system clock).
    const Clock* clock = nullptr;
    std::chrono::system_clock::time_point now() const { return (clock ? *clock : systemClockInstance()).now(); }
    std::shared_ptr<DocumentPrinter> printer;
    // The organization of every call (blank: "local-organization").
    std::function<std::string()> tenantId;
    // The signed-in user's key (printer profiles are read for that user).
    std::function<std::string()> userKey;
    // "local" or "cloud", for the support log.
    std::function<std::string()> modeName;
    std::function<bool(std::string_view permission)> hasPermission;
    // The organization's zone and date pattern, for the dates the page shows (none: UTC, d/m/Y).
    std::function<std::string()> timezone;
    std::function<std::string()> datePattern;
    // The stock page layouts (an empty list when the asset cannot be read).
    std::function<std::vector<print_labels::Json>()> loadLayoutPresets;
    std::function<bool(const QString& url)> openUrl;
    // The address of the Print Labels guide.
    QString guideUrl;
    // Opens the Collections ("collections") or Periodicals ("periodicals") workspace as a page of
    // its own; `left` runs once the user has closed it.
    std::function<void(QWidget* parent, const std::string& source, std::function<void()> left)> openListSource;
    // The page's top bar, its back action closing the page (none: no top bar).
    std::function<QWidget*(QWidget* parent)> makeHeader;
    PrintLabelsDialogs dialogs;
    // Opens the designer on a draft; until one is connected nothing is edited.
    PrintLabelTemplateEditor editTemplate = [](QWidget*, const print_labels::Json&) -> std::optional<print_labels::Json> {
        return std::nullopt;
    };

    static PrintLabelsPageServices forAppConfig(AppConfig& config, std::function<void()> onBack);
};

}  // namespace shelvora
