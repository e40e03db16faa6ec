#include "features/setup_wizard/presentation/steps/completion_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

CompletionStep::CompletionStep(SetupStepContext& context, QWidget* parent) : SetupStepView(context, parent) {
    if (config().mode() == AppMode::Local && options().recoveryKey) {
        try {
            _notice = options().recoveryKey();
        } catch (const std::exception& failure) {
            SupportLogger::error("CompletionStep", "recoveryKey", failure.what());
        }
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 0, 32, 32);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    _badge = new QLabel(this);
    _badge->setPixmap(ControlIcons::checkCircleOutline(72, QColor::fromRgba(AppColors::secondary)));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setFixedSize(104, 104);
    _badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 52px;")
                              .arg(AppColors::withOpacity(AppColors::secondary, 0.1).name(QColor::HexArgb)));
    column->addWidget(_badge, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    _title = new QLabel(this);
    _title->setFont(AppTheme::textFont(22, QFont::Bold));
    _title->setAlignment(Qt::AlignCenter);
    _subtitle = new QLabel(this);
    _subtitle->setFont(AppTheme::textFont(16));
    _subtitle->setAlignment(Qt::AlignCenter);
    _subtitle->setWordWrap(true);
    column->addWidget(_title);
    column->addSpacing(8);
    column->addWidget(_subtitle);

    if (config().mode() == AppMode::Local) {
        _keyBox = new QFrame(this);
        _keyBox->setObjectName(QStringLiteral("recovery_key_box"));
        _keyBox->setStyleSheet(QStringLiteral("#recovery_key_box { border: 1px solid %1; border-radius: 12px; background: %2; }")
                                   .arg(AppColors::withOpacity(AppColors::brandTeal, 0.3).name(QColor::HexArgb),
                                        AppColors::withOpacity(AppColors::brandTeal, 0.05).name(QColor::HexArgb)));
        auto* box = new QVBoxLayout(_keyBox);
        box->setContentsMargins(16, 12, 16, 12);
        _keyTitle = new QLabel(_keyBox);
        _keyTitle->setFont(AppTheme::textFont(14, QFont::Bold));
        box->addWidget(_keyTitle);
        if (_notice.source == RecoveryKeyNotice::Source::Installation) {
            auto* row = new QHBoxLayout;
            _key = new QLabel(QString::fromStdString(_notice.key), _keyBox);
            _key->setObjectName(QStringLiteral("recovery_key_value"));
            _key->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            _key->setFont(QFont(QStringLiteral("monospace"), 11));
            _key->setWordWrap(true);
            _copy = new CopyIconButton(QString::fromStdString(_notice.key),
                                       {.tooltip = LocalizationScope::text(texts().copy),
                                        .copiedTooltip = LocalizationScope::text(texts().copied),
                                        .size = 18},
                                       _keyBox);
            _copy->setObjectName(QStringLiteral("recovery_key_copy"));
            _copy->setFocusPolicy(Qt::StrongFocus);
            row->addWidget(_key, 1);
            row->addWidget(_copy);
            box->addLayout(row);
        }
        _keyAdvice = new QLabel(_keyBox);
        _keyAdvice->setWordWrap(true);
        _keyAdvice->setFont(AppTheme::textFont(12));
        box->addWidget(_keyAdvice);
        column->addSpacing(20);
        column->addWidget(_keyBox);
    }

    column->addSpacing(24);
    _finish = new QPushButton(this);
    _finish->setObjectName(QStringLiteral("finish_setup_button"));
    _finish->setFixedSize(220, 46);
    _finish->setDefault(true);
    _finish->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border-radius: 12px; }")
                               .arg(QColor::fromRgba(AppColors::brandTeal).name()));
    connect(_finish, &QPushButton::clicked, this, [this] {
        SupportLogger::log("CompletionStep: User finished setup wizard.");
        if (this->context().onFinish) this->context().onFinish();
    });
    column->addWidget(_finish, 0, Qt::AlignHCenter);

    auto* centred = new QHBoxLayout;
    centred->addStretch();
    auto* holder = new QWidget(this);
    holder->setMaximumWidth(560);
    holder->setLayout(column);
    centred->addWidget(holder, 1);
    centred->addStretch();
    outer->addLayout(centred);
    outer->addStretch();
    retranslate();
}

void CompletionStep::retranslate() {
    const SetupWizardTexts& t = texts();
    _title->setText(LocalizationScope::text(t.completeTitle));
    _subtitle->setText(LocalizationScope::text(t.completeBody));
    _finish->setText(LocalizationScope::text(t.goToSignIn));
    if (_keyBox) {
        _keyTitle->setText(LocalizationScope::text(t.recoveryKeyTitle));
        switch (_notice.source) {
            case RecoveryKeyNotice::Source::Installation: _keyAdvice->setText(LocalizationScope::text(t.recoveryKeyAdvice)); break;
            case RecoveryKeyNotice::Source::DeploymentSetting:
                _keyAdvice->setText(LocalizationScope::text(t.recoveryKeyFromSetting));
                break;
            case RecoveryKeyNotice::Source::Unavailable:
                _keyAdvice->setText(LocalizationScope::text(t.recoveryKeyUnavailable));
                break;
        }
    }
}

}  // namespace shelvora

#include "moc_completion_step.cpp"
