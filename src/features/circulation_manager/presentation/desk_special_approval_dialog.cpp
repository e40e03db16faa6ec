#include "features/circulation_manager/presentation/desk_special_approval_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/circulation_desk_texts.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {
namespace {

QString approvalDialogText(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace

std::optional<std::string> requestSpecialApprovalReason(QWidget* parent) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("desk-special-approval"));
    dialog.setWindowTitle(approvalDialogText(texts.specialApprovalTitle));
    auto* layout = new QVBoxLayout(&dialog);
    auto* note = new QLabel(approvalDialogText(texts.specialApprovalNote), &dialog);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* field = new QPlainTextEdit(&dialog);
    field->setObjectName(QStringLiteral("desk-approval-reason"));
    field->setPlaceholderText(approvalDialogText(texts.approvalReason));
    field->setAccessibleName(approvalDialogText(texts.approvalReason));
    field->setMaximumHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(approvalDialogText(texts.cancel), QDialogButtonBox::RejectRole);
    QPushButton* proceed = buttons->addButton(approvalDialogText(texts.continueAction), QDialogButtonBox::AcceptRole);
    proceed->setObjectName(QStringLiteral("desk-approval-continue"));
    proceed->setEnabled(false);
    QObject::connect(field, &QPlainTextEdit::textChanged, &dialog,
                     [field, proceed] { proceed->setEnabled(!field->toPlainText().trimmed().isEmpty()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::string reason = trim(field->toPlainText().toStdString());
    if (reason.empty()) return std::nullopt;
    SupportLogger::action("CirculationManagerPage", "approveSpecialLendingRestriction");
    return reason;
}

}  // namespace shelvora
