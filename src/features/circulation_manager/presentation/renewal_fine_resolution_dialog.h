#pragma once

#include <QDialog>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace shelvora {

template <typename T>
class AppSelectField;

// How the overdue fine of one loan being renewed is settled. Closes with the answer map
// ({"action", "paymentMethod" for a collected fine, "reference", "reason" when typed}), or with
// nothing on Cancel, which ends the whole renewal.
class RenewalFineResolutionDialog : public QDialog {
    Q_OBJECT
public:
    RenewalFineResolutionDialog(const nlohmann::ordered_json& row, int position, int count, QWidget* parent = nullptr);

    const std::optional<nlohmann::ordered_json>& answer() const { return _answer; }
    void submit();
    void selectAction(const std::string& action);
    void selectPaymentMethod(const std::string& method);

    QLabel* fineLine() const { return _fineLine; }
    QLineEdit* referenceField() const { return _reference; }
    QPlainTextEdit* reasonField() const { return _reason; }
    QPushButton* confirmButton() const { return _confirm; }
    QString fieldMessage(const std::string& field) const;

private:
    void refresh();

    std::string _action = "collect_fine";
    std::string _paymentMethod = "cash";
    bool _attempted = false;
    std::optional<nlohmann::ordered_json> _answer;
    AppSelectField<std::string>* _actionSelect = nullptr;
    AppSelectField<std::string>* _paymentSelect = nullptr;
    QLabel* _fineLine = nullptr;
    QWidget* _referenceBox = nullptr;
    QLineEdit* _reference = nullptr;
    QLabel* _referenceMessage = nullptr;
    QWidget* _reasonBox = nullptr;
    QPlainTextEdit* _reason = nullptr;
    QLabel* _reasonMessage = nullptr;
    QPushButton* _confirm = nullptr;
};

// The label of a renewal fine action; a word outside the first four reads as "collect_at_return".
QString renewalFineActionLabel(const std::string& action);

}  // namespace shelvora
