#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/library_locations/presentation/inventory/inventory_workspace.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

// "Start stock check": the check's name, and all shelf locations or the chosen ones. Start is
// offered once the name is not blank and all locations or at least one shelf is ticked. The
// shelves ticked stay chosen when "All shelf locations" is ticked again. With a save, Start runs
// it and the dialog stays open, with its name and shelves and the refusal, until the check starts.
class InventoryStartDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    InventoryStartDialog(const std::vector<Json>& locations, const QString& name, QWidget* parent = nullptr,
                         InventoryStartSave save = {});

    // The answer once confirmed; none when cancelled.
    std::optional<InventoryStartChoice> choice() const;
    // What Start sends (the name trimmed).
    InventoryStartChoice current() const;

    QLineEdit* nameField() const { return _name; }
    QCheckBox* allLocationsBox() const { return _all; }
    std::vector<QCheckBox*> locationBoxes() const { return _boxes; }
    QPushButton* startButton() const { return _start; }
    const std::vector<std::string>& chosenCodes() const { return _codes; }
    InPlaceSave* saver() const { return _saver; }

private:
    void refresh();
    void confirm();

    QLineEdit* _name = nullptr;
    QCheckBox* _all = nullptr;
    QWidget* _shelves = nullptr;
    std::vector<QCheckBox*> _boxes;
    QPushButton* _start = nullptr;
    std::vector<std::string> _codes;
    InventoryStartSave _save;
    InPlaceSave* _saver = nullptr;
};

// The verification view of one stock check, full screen. Back and Escape do not close it while a
// step runs.
class InventoryCheckDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    InventoryCheckDialog(InventoryWorkspaceServices services, const std::vector<Json>& locations, const Json& session,
                         QWidget* parent = nullptr);

    InventoryWorkspace* workspace() const { return _workspace; }
    void reject() override;

private:
    InventoryWorkspace* _workspace = nullptr;
};

}  // namespace shelvora
