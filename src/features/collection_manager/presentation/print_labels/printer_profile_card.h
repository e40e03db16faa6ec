#pragma once

#include <map>
#include <optional>
#include <string>

#include "features/collection_manager/domain/print_labels/printer_profile_form.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace shelvora {

// The printer profile dialog: paper, media, orientation and media detection; DPI, offsets, scales,
// density and rotation; mirror, cutting guides and default; the calibration rulers with their
// tolerance status; and a summary beside it. Save answers the profile map (nothing for a blank name).
class PrinterProfileCard : public PrintLabelDialogCard {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    // `profile` null: a new profile.
    PrinterProfileCard(const Json* profile, bool copy, QWidget* parent = nullptr);

    // The form as its fields hold it now.
    print_labels::PrinterProfileForm form() const;
    const std::optional<Json>& result() const { return _result; }
    // The text field of a form value: "name", "dpi", "x_offset", "y_offset", "scale_x", "scale_y",
    // "density", "expected", "horizontal", "vertical".
    QLineEdit* field(const std::string& key) const;
    QCheckBox* switchBox(const std::string& key) const;  // "mirror", "guides", "default"
    QLabel* statusLabel() const { return _status; }
    QLabel* summaryValue(const std::string& key) const;
    QPushButton* saveButton() const { return _save; }
    // What the selects do.
    void choose(const std::string& select, const std::string& value);
    void save();

private:
    void refresh();
    QLineEdit* addField(const std::string& key, const std::string& text, bool redraws);

    std::optional<Json> _profile;
    bool _copy = false;
    print_labels::PrinterProfileForm _form;
    std::optional<Json> _result;
    std::map<std::string, QLineEdit*> _fields;
    std::map<std::string, QCheckBox*> _switches;
    std::map<std::string, QLabel*> _summary;
    std::map<std::string, QWidget*> _selects;
    QLabel* _status = nullptr;
    QLabel* _summaryStatus = nullptr;
    QPushButton* _save = nullptr;
};

std::optional<print_labels::Json> openPrinterProfileEditor(QWidget* context, const print_labels::Json* profile, bool copy);

}  // namespace shelvora
