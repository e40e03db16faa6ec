#pragma once

#include <map>
#include <optional>
#include <string>

#include "features/collection_manager/domain/print_labels/page_layout_rows.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace shelvora {

template <typename T>
class AppSelectField;

// The page layout editor: the template's name, media, paper, orientation, grid and start slot,
// gaps and margins, beside a summary with the page size and the "Set Default" tick. Every change
// replaces one key of the working copy and normalises it again; Save answers the editor's map.
class PageLayoutEditorCard : public PrintLabelDialogCard {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    explicit PageLayoutEditorCard(print_labels::LayoutEditorOpening opening, QWidget* parent = nullptr);

    const Json& draft() const { return _draft; }
    bool setDefault() const { return _setDefault; }
    const std::optional<Json>& result() const { return _result; }
    QLineEdit* nameField() const { return _name; }
    // The number field of a layout key ("columns", "margin_left", ...).
    QLineEdit* numberField(const std::string& key) const;
    QPushButton* saveButton() const { return _save; }
    QCheckBox* defaultBox() const { return _default; }
    QLabel* summaryValue(const std::string& which) const;
    // What choosing in the three selects does.
    void chooseMediaType(const std::string& media);
    void choosePaper(const std::string& paper);
    void chooseOrientation(const std::string& orientation);
    void save();

private:
    void patch(const std::string& key, const Json& value);
    void refresh();
    QWidget* numberControl(const QString& label, const std::string& key, double minimum, std::optional<double> maximum,
                           bool whole, QWidget* parent);

    print_labels::LayoutEditorOpening _opening;
    Json _draft;
    bool _setDefault = false;
    std::optional<Json> _result;
    QLineEdit* _name = nullptr;
    QPushButton* _save = nullptr;
    QCheckBox* _default = nullptr;
    AppSelectField<std::string>* _media = nullptr;
    AppSelectField<std::string>* _paper = nullptr;
    AppSelectField<std::string>* _orientation = nullptr;
    std::map<std::string, QLineEdit*> _numbers;
    std::map<std::string, QLabel*> _summary;
};

// Opens the editor over `context`'s window; the editor's map, or none when it was closed. A click
// outside does not close it while `dismissible` is false (the page was busy).
std::optional<print_labels::Json> openPageLayoutEditor(QWidget* context, const print_labels::LayoutEditorOpening& opening,
                                                       bool dismissible);

}  // namespace shelvora
