#pragma once

#include <QDialog>

#include <nlohmann/json.hpp>

class QPlainTextEdit;
class QPushButton;

namespace shelvora {

// One staged MARC record's mapped catalogue fields and MARC record as indented JSON, selectable
// and always left to right (also in Arabic), with a close button.
class MarcDetailsDialog : public QDialog {
    Q_OBJECT
public:
    MarcDetailsDialog(const nlohmann::ordered_json& dataFields, const nlohmann::ordered_json& record,
                      QWidget* parent = nullptr);

    QPlainTextEdit* jsonView() const { return _json; }
    QPushButton* closeButton() const { return _close; }

private:
    QPlainTextEdit* _json = nullptr;
    QPushButton* _close = nullptr;
};

// Shows the details dialog modally over `parent` until it is closed.
void showMarcDetailsDialog(QWidget* parent, const nlohmann::ordered_json& dataFields,
                           const nlohmann::ordered_json& record);

}  // namespace shelvora
