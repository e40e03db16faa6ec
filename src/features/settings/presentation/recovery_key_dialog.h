#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "features/settings/domain/recovery_key_reveal.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace shelvora {

// This installation's recovery key, shown once the administrator has typed their password
// again: the advice to keep it safe, the key as selectable text and a copy button.
class RecoveryKeyDialog : public QDialog {
    Q_OBJECT
public:
    // Checks the password and answers the key; throws StateError with a "recovery_key_" code.
    using Reveal = std::function<RecoveryKeyView(const std::string& password)>;

    explicit RecoveryKeyDialog(Reveal reveal, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return _password; }
    QPushButton* showButton() const { return _show; }
    // The key text once shown, else empty.
    QString keyText() const;
    QString errorText() const;
    bool isWorking() const { return _working; }
    void showKey();

private:
    Reveal _reveal;
    bool _working = false;
    QWidget* _ask = nullptr;
    QLineEdit* _password = nullptr;
    QPushButton* _show = nullptr;
    QLabel* _error = nullptr;
    QWidget* _answer = nullptr;
    QLabel* _key = nullptr;
};

}  // namespace shelvora
