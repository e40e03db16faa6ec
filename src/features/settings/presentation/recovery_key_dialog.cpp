#include "features/settings/presentation/recovery_key_dialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors/errors.h"
#include "core/localization/restore_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/async_task.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using LocalizationScope::text;

const RestoreTexts& recoveryKeyTexts() { return restoreTexts(LocalizationScope::current().language()); }

}  // namespace

RecoveryKeyDialog::RecoveryKeyDialog(Reveal reveal, QWidget* parent) : QDialog(parent), _reveal(std::move(reveal)) {
    const auto& t = recoveryKeyTexts();
    setObjectName(QStringLiteral("recovery-key-dialog"));
    setWindowTitle(text(t.keyTitle));
    setMinimumWidth(480);
    setMaximumWidth(620);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* title = new QLabel(text(t.keyTitle), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    layout->addWidget(title);
    auto* advice = new QLabel(text(t.keyAdvice), this);
    advice->setWordWrap(true);
    AppTheme::setTextRole(advice, TextRole::BodyMedium);
    layout->addWidget(advice);

    _ask = new QWidget(this);
    auto* ask = new QVBoxLayout(_ask);
    ask->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(text(t.keyPassword), _ask);
    _password = new QLineEdit(_ask);
    field_limits::limitField(_password, "Password", field_bounds::TextKind::Name);
    _password->setObjectName(QStringLiteral("recoveryKeyPassword"));
    _password->setEchoMode(QLineEdit::Password);
    caption->setBuddy(_password);
    ask->addWidget(caption);
    ask->addWidget(_password);
    layout->addWidget(_ask);

    _answer = new QWidget(this);
    auto* answer = new QHBoxLayout(_answer);
    answer->setContentsMargins(0, 0, 0, 0);
    _key = new QLabel(_answer);
    _key->setObjectName(QStringLiteral("recoveryKeyText"));
    _key->setWordWrap(true);
    _key->setTextFormat(Qt::PlainText);
    _key->setLayoutDirection(Qt::LeftToRight);
    _key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    answer->addWidget(_key, 1);
    _answer->hide();
    layout->addWidget(_answer);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("recoveryKeyError"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::error).name()));
    _error->hide();
    layout->addWidget(_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(text(t.close), this);
    close->setObjectName(QStringLiteral("recoveryKeyClose"));
    AppTheme::setButtonVariant(close, ButtonVariant::Secondary);
    close->setAutoDefault(false);
    _show = new QPushButton(text(t.keyShow), this);
    _show->setObjectName(QStringLiteral("recoveryKeyShow"));
    AppTheme::setButtonVariant(_show, ButtonVariant::Primary);
    _show->setDefault(true);
    buttons->addWidget(close);
    buttons->addWidget(_show);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_show, &QPushButton::clicked, this, &RecoveryKeyDialog::showKey);
    connect(_password, &QLineEdit::textChanged, this, [this] {
        _error->hide();
        _show->setEnabled(!_working && !_password->text().isEmpty());
    });
    _show->setEnabled(false);
}

QString RecoveryKeyDialog::keyText() const { return _answer->isHidden() ? QString() : _key->text(); }

QString RecoveryKeyDialog::errorText() const { return _error->isHidden() ? QString() : _error->text(); }

void RecoveryKeyDialog::showKey() {
    if (_working || _password->text().isEmpty() || !_reveal) return;
    _working = true;
    _show->setEnabled(false);
    _error->hide();
    const std::string password = _password->text().toStdString();
    Reveal reveal = _reveal;
    QPointer<RecoveryKeyDialog> self(this);
    runInBackground(
        this, [reveal, password] { return reveal(password); },
        [self](RecoveryKeyView view) {
            if (!self) return;
            self->_working = false;
            const auto& t = recoveryKeyTexts();
            self->_password->clear();
            self->_ask->hide();
            self->_show->hide();
            if (view.source == RecoveryKeyView::Source::DeploymentSetting) {
                self->_key->setText(text(t.keyFromSetting));
                self->_key->setLayoutDirection(self->layoutDirection());
            } else {
                const QString key = QString::fromStdString(view.text);
                self->_key->setText(key);
                self->_key->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
                auto* copy = new CopyIconButton(key, {.tooltip = text(t.copy), .copiedTooltip = text(t.copied)}, self->_answer);
                copy->setObjectName(QStringLiteral("recoveryKeyCopy"));
                self->_answer->layout()->addWidget(copy);
            }
            self->_answer->show();
        },
        [self](std::exception_ptr failure) {
            if (!self) return;
            self->_working = false;
            const auto& t = recoveryKeyTexts();
            QString message = text(t.keyUnavailable);
            try {
                std::rethrow_exception(failure);
            } catch (const StateError& error) {
                if (std::string_view(error.what()) == "recovery_key_wrong_password") message = text(t.keyWrongPassword);
            } catch (...) {
            }
            self->_error->setText(message);
            self->_error->show();
            self->_show->setEnabled(!self->_password->text().isEmpty());
        });
}

}  // namespace shelvora

#include "moc_recovery_key_dialog.cpp"
