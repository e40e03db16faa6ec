#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class QRadioButton;

namespace shelvora {

// "Export members": one row per file format (CSV first and chosen until another row is picked),
// "Cancel" and "Export".
class MemberExportFormatDialog : public QDialog {
    Q_OBJECT
public:
    explicit MemberExportFormatDialog(QWidget* parent = nullptr);

    // The chosen format's key ("csv", "xlsx", "xls" or "ods").
    const std::string& selectedFormat() const { return _selected; }
    void select(const std::string& format);
    QPushButton* exportButton() const { return _export; }
    QPushButton* cancelButton() const { return _cancel; }

private:
    std::string _selected;
    std::vector<std::pair<std::string, QRadioButton*>> _rows;
    QPushButton* _export = nullptr;
    QPushButton* _cancel = nullptr;
};

}  // namespace shelvora
