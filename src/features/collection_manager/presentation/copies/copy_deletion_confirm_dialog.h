#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shelvora {

// Asks for a reason and the shown 4-digit code before ticked copies are deleted. "Delete copies"
// hands both (trimmed) to `onConfirm`, which answers later through finish(): success closes the
// dialog, failure shows the failure line and lets the user try again or cancel.
class CopyDeletionConfirmDialog : public QDialog {
    Q_OBJECT
public:
    CopyDeletionConfirmDialog(std::size_t copyCount, std::string code, bool pendingEdits,
                              std::function<void(const std::string& reason, const std::string& input)> onConfirm,
                              QWidget* parent = nullptr);

    void setConfirmHandler(std::function<void(const std::string& reason, const std::string& input)> onConfirm) {
        _onConfirm = std::move(onConfirm);
    }

    bool canConfirm() const;
    void confirm();
    // The answer of `onConfirm`.
    void finish(bool deleted);

    QLineEdit* reasonField() const { return _reason; }
    QLineEdit* codeField() const { return _code; }
    QPushButton* confirmButton() const { return _confirm; }
    QLabel* failureText() const { return _failure; }
    const std::string& code() const { return _codeText; }

    void reject() override;

private:
    void refresh();

    std::string _codeText;
    std::function<void(const std::string&, const std::string&)> _onConfirm;
    bool _submitting = false;
    QLineEdit* _reason = nullptr;
    QLineEdit* _code = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _confirm = nullptr;
    QLabel* _failure = nullptr;
};

}  // namespace shelvora
