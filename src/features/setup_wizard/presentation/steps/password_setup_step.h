#pragma once

#include "features/setup_wizard/presentation/setup_step_view.h"

class QToolButton;

namespace shelvora {

// The administrator password and its confirmation, kept as pending values in AppConfig until the
// wizard's forward move stores the password's hash.
class PasswordSetupStep final : public SetupStepView {
    Q_OBJECT
public:
    explicit PasswordSetupStep(SetupStepContext& context, QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    void refreshMismatch();
    QToolButton* addEye(SetupTextField& field);

    SetupTextField _password;
    SetupTextField _confirmation;
    QLabel* _hint = nullptr;
    QLabel* _mismatch = nullptr;
    QToolButton* _passwordEye = nullptr;
    QToolButton* _confirmationEye = nullptr;
};

}  // namespace shelvora
