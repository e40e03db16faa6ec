#include "features/members/presentation/member_import_cancel_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

#include "core/localization/member_import_texts.h"
#include "core/localization/member_import_texts_screen.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/widgets/keyboard_scopes.h"
#include "core/widgets/localization_scope.h"
#include "features/members/presentation/member_import_controls.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

const MemberImportScreenTexts& texts() {
    return memberImportScreenTexts(appLanguageFromCode(LocalizationScope::currentLanguage()));
}

int systemMicrosecondPart() {
    const auto now = systemClockInstance().now().time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(now).count() % 1000);
}

}  // namespace

MemberImportCancelDialog::MemberImportCancelDialog(QWidget* parent, std::function<int()> microsecondPart)
    : QDialog(parent), _microsecondPart(microsecondPart ? std::move(microsecondPart) : systemMicrosecondPart) {
    setObjectName(QStringLiteral("member-import-cancel-dialog"));
    setModal(true);
    setMaximumWidth(520);
    setMinimumWidth(420);
    const MemberImportScreenTexts& t = texts();
    setWindowTitle(LocalizationScope::text(t.cancelTitle));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    auto* top = new QHBoxLayout();
    auto* title = new QLabel(LocalizationScope::text(t.cancelTitle), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    top->addWidget(title, 1);
    auto* closeIcon = new QToolButton(this);
    closeIcon->setObjectName(QStringLiteral("member-import-cancel-close"));
    closeIcon->setText(QStringLiteral("✕"));
    closeIcon->setAutoRaise(true);
    connect(closeIcon, &QToolButton::clicked, this, &QDialog::reject);
    top->addWidget(closeIcon);
    layout->addLayout(top);
    layout->addWidget(new MemberImportNotice(QColor::fromRgba(MemberImportColors::amber),
                                             LocalizationScope::text(t.cancelNotice), this));
    auto* label = new QLabel(QString::fromStdString(fillMemberImportText(
                                 t.cancelChallenge, {{"challenge", challenge().toStdString()}})),
                             this);
    label->setObjectName(QStringLiteral("member-import-cancel-label"));
    layout->addWidget(label);
    _field = new QLineEdit(this);
    field_limits::limitField(_field, "Confirmation", field_bounds::TextKind::Name);
    _field->setObjectName(QStringLiteral("member-import-cancel-field"));
    _field->setPlaceholderText(challenge());
    label->setBuddy(_field);
    layout->addWidget(_field);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    _keep = new QPushButton(LocalizationScope::text(t.keepImporting), this);
    _keep->setObjectName(QStringLiteral("member-import-cancel-keep"));
    AppTheme::setButtonVariant(_keep, ButtonVariant::Text);
    _confirm = new QPushButton(LocalizationScope::text(t.cancelImport), this);
    _confirm->setObjectName(QStringLiteral("member-import-cancel-confirm"));
    AppTheme::setButtonVariant(_confirm, ButtonVariant::Error);
    // Enter confirms through the keyboard scope only, never through a default button.
    _keep->setAutoDefault(false);
    _confirm->setAutoDefault(false);
    buttons->addWidget(_keep);
    buttons->addWidget(_confirm);
    layout->addLayout(buttons);
    connect(_keep, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &MemberImportCancelDialog::confirm);
    connect(_field, &QLineEdit::textChanged, this, &MemberImportCancelDialog::refresh);
    connect(_field, &QLineEdit::returnPressed, this, &MemberImportCancelDialog::confirm);
    _keys = new DialogKeyboardScope(this, {.onConfirm = [this] { confirm(); }, .onCancel = [this] { reject(); }});
    _field->setFocus();
    refresh();
}

const QString& MemberImportCancelDialog::challenge() const {
    if (!_challenge) _challenge = QString::number(1000 + (_microsecondPart() % 9000));
    return *_challenge;
}

bool MemberImportCancelDialog::canConfirm() const { return _field->text().trimmed() == challenge(); }

void MemberImportCancelDialog::confirm() {
    if (_closing || !canConfirm()) return;
    _closing = true;
    accept();
}

void MemberImportCancelDialog::refresh() {
    _confirm->setEnabled(canConfirm());
    _keys->setConfirmEnabled(canConfirm());
}

}  // namespace shelvora

#include "moc_member_import_cancel_dialog.cpp"
