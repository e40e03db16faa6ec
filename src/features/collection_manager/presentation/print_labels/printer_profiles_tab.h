#pragma once

#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

#include "features/collection_manager/domain/print_labels/printer_profile_rows.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"

class QPushButton;

namespace shelvora {

class LabelManagerTable;

// "Printer Settings": the chosen system printer, Import and New Profile, and one table of the
// three built-in profiles merged with the user's saved ones, the default marked. No state of its own.
class PrinterProfilesTab : public QFrame {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    struct View {
        std::vector<Json> profiles;
        bool busy = false;
        std::optional<print_labels::SystemPrinter> printer;
        bool loadingPrinters = false;
    };
    struct Actions {
        std::function<void()> pickPrinter;
        std::function<void()> newProfile;
        std::function<void()> importFile;
        std::function<void(const Json&)> edit;
        std::function<void(const Json&)> copyAndModify;
        std::function<void(const Json&)> alignmentTest;
        std::function<void(const Json&)> exportFile;
        std::function<void(const Json&)> setDefault;
        std::function<void(const Json&)> remove;
    };

    PrinterProfilesTab(View view, Actions actions, QWidget* parent = nullptr);
    const std::vector<print_labels::PrinterProfileRow>& rows() const { return _rows; }
    LabelManagerTable* table() const { return _table; }
    QPushButton* printerButton() const { return _printer; }
    QPushButton* importButton() const { return _import; }
    QPushButton* newProfileButton() const { return _new; }

private:
    View _view;
    Actions _actions;
    std::vector<print_labels::PrinterProfileRow> _rows;
    LabelManagerTable* _table = nullptr;
    QPushButton* _printer = nullptr;
    QPushButton* _import = nullptr;
    QPushButton* _new = nullptr;
};

// The built-in profiles named in the current language.
std::vector<print_labels::Json> localizedPrinterProfilePresets();

}  // namespace shelvora
