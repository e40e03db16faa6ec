#include "features/setup_wizard/presentation/steps/password_setup_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/setup_wizard/domain/setup_steps.h"
#include "features/setup_wizard/presentation/setup_save_queue.h"
#include "core/widgets/field_limits.h"
#include "core/services/local_password_rule.h"

namespace shelvora {

PasswordSetupStep::PasswordSetupStep(SetupStepContext& context, QWidget* parent) : SetupStepView(context, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 0, 32, 0);
    layout->setSpacing(0);
    addHeading(layout);
    _password = makeSetupTextField(QStringLiteral("password_field"), this);
    _confirmation = makeSetupTextField(QStringLiteral("confirm_password_field"), this);
    for (QLineEdit* secret : {_password.edit, _confirmation.edit}) field_limits::limitField(secret, "Password", LocalPasswordRule::kMaxLength);
    for (SetupTextField* field : {&_password, &_confirmation}) field->edit->setEchoMode(QLineEdit::Password);
    setTextQuietly(_password.edit, QString::fromStdString(config().pendingPassword()));
    setTextQuietly(_confirmation.edit, QString::fromStdString(config().pendingConfirmPassword()));
    _passwordEye = addEye(_password);
    _confirmationEye = addEye(_confirmation);
    _hint = new QLabel(this);
    _hint->setFont(AppTheme::textFont(12));
    _mismatch = new QLabel(this);
    _mismatch->setObjectName(QStringLiteral("password_mismatch"));
    _mismatch->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::error).name()));
    layout->addWidget(_password.box);
    layout->addSpacing(4);
    layout->addWidget(_hint);
    layout->addSpacing(16);
    layout->addWidget(_confirmation.box);
    layout->addSpacing(8);
    layout->addWidget(_mismatch);
    layout->addStretch();

    // As typed: never trimmed.
    connect(_password.edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        AppConfig& c = config();
        std::string value = text.toStdString();
        saves().post(QStringLiteral("password"), [&c, value] { c.setPassword(value); });
        refreshMismatch();
    });
    connect(_confirmation.edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        AppConfig& c = config();
        std::string value = text.toStdString();
        saves().post(QStringLiteral("confirmPassword"), [&c, value] { c.setConfirmPassword(value); });
        refreshMismatch();
    });
    retranslate();
    refreshMismatch();
}

QToolButton* PasswordSetupStep::addEye(SetupTextField& field) {
    auto* eye = new QToolButton(field.box);
    eye->setObjectName(field.edit->objectName() + QStringLiteral("_visibility"));
    eye->setCheckable(true);
    eye->setText(QStringLiteral("👁"));
    QLineEdit* edit = field.edit;
    connect(eye, &QToolButton::toggled, this, [this, edit, eye](bool shown) {
        edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        eye->setToolTip(LocalizationScope::text(shown ? texts().hidePassword : texts().showPassword));
    });
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* column = static_cast<QVBoxLayout*>(field.box->layout());
    column->removeWidget(edit);
    row->addWidget(edit, 1);
    row->addWidget(eye);
    column->addLayout(row);
    return eye;
}

void PasswordSetupStep::refreshMismatch() {
    // The length rule comes first: a password of the wrong length cannot be saved whatever the
    // confirmation says.
    const bool lengthWrong = setupPasswordLengthWrong(_password.edit->text().toStdString());
    const bool mismatch = setupPasswordsMismatch(_password.edit->text().toStdString(),
                                                 _confirmation.edit->text().toStdString());
    _mismatch->setText(lengthWrong ? LocalizationScope::text(texts().passwordLengthRule)
                       : mismatch  ? LocalizationScope::text(texts().passwordsMismatch)
                                   : QString());
    _mismatch->setVisible(lengthWrong || mismatch);
}

void PasswordSetupStep::retranslate() {
    const SetupWizardTexts& t = texts();
    _title->setText(LocalizationScope::text(t.passwordTitle));
    _subtitle->setText(LocalizationScope::text(t.passwordSubtitle));
    _password.label->setText(LocalizationScope::text(t.password));
    _confirmation.label->setText(LocalizationScope::text(t.confirmPassword));
    _hint->setText(LocalizationScope::text(t.passwordHint));
    for (QToolButton* eye : {_passwordEye, _confirmationEye}) {
        eye->setToolTip(LocalizationScope::text(eye->isChecked() ? t.hidePassword : t.showPassword));
    }
    refreshMismatch();
}

}  // namespace shelvora

#include "moc_password_setup_step.cpp"
