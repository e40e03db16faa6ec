#include "features/circulation_manager/presentation/desk_special_approval_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/circulation_desk_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

QString approvalDialogText(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace

std::optional<std::string> requestSpecialApprovalReason(QWidget* parent) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("desk-special-approval"));
    dialog.setWindowTitle(approvalDialogText(texts.specialApprovalTitle));
    dialog.setMinimumWidth(440);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSpacing(12);
    auto* title = new QLabel(approvalDialogText(texts.specialApprovalTitle), &dialog);
    title->setObjectName(QStringLiteral("dialogTitle"));
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    layout->addWidget(title);
    auto* note = new QLabel(approvalDialogText(texts.specialApprovalNote), &dialog);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* label = new QLabel(approvalDialogText(texts.approvalReason), &dialog);
    layout->addWidget(label);
    auto* field = new QPlainTextEdit(&dialog);
    field_limits::limitField(field, field_bounds::TextKind::Notes);
    field->setObjectName(QStringLiteral("desk-approval-reason"));
    field->setAccessibleName(approvalDialogText(texts.approvalReason));
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    label->setBuddy(field);
    layout->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(approvalDialogText(texts.cancel), &dialog);
    cancel->setObjectName(QStringLiteral("desk-approval-cancel"));
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    auto* proceed = new QPushButton(approvalDialogText(texts.continueAction), &dialog);
    proceed->setObjectName(QStringLiteral("desk-approval-continue"));
    proceed->setEnabled(false);
    // Enter belongs to the multi-line reason; the buttons are pressed, not defaulted.
    cancel->setAutoDefault(false);
    proceed->setAutoDefault(false);
    QObject::connect(field, &QPlainTextEdit::textChanged, &dialog,
                     [field, proceed] { proceed->setEnabled(!field->toPlainText().trimmed().isEmpty()); });
    QObject::connect(proceed, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addWidget(proceed);
    layout->addLayout(buttons);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::string reason = trim(field->toPlainText().toStdString());
    if (reason.empty()) return std::nullopt;
    SupportLogger::action("CirculationManagerPage", "approveSpecialLendingRestriction");
    return reason;
}

}  // namespace shelvora
