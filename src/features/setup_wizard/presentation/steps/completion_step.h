#pragma once

#include "features/setup_wizard/presentation/setup_step_view.h"

class QPushButton;

namespace shelvora {

class CopyIconButton;

// The last page: setup is stored; in local mode it shows the installation's recovery key once,
// with a copy button and the advice to keep it safe; "Go to Sign In" runs the wizard's finish.
class CompletionStep final : public SetupStepView {
    Q_OBJECT
public:
    explicit CompletionStep(SetupStepContext& context, QWidget* parent = nullptr);

    QPushButton* finishButton() const { return _finish; }

protected:
    void retranslate() override;

private:
    RecoveryKeyNotice _notice;
    QLabel* _badge = nullptr;
    QFrame* _keyBox = nullptr;
    QLabel* _keyTitle = nullptr;
    QLabel* _key = nullptr;
    QLabel* _keyAdvice = nullptr;
    CopyIconButton* _copy = nullptr;
    QPushButton* _finish = nullptr;
};

}  // namespace shelvora
