#include "features/collection_manager/presentation/copies/copy_deletion_confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_copy_deletion.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"

namespace shelvora {

namespace {

QLabel* deletionWarningLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(AppTheme::textFont(12, QFont::Bold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(AppColors::error).name()));
    return label;
}

}  // namespace

CopyDeletionConfirmDialog::CopyDeletionConfirmDialog(
    std::size_t copyCount, std::string code, bool pendingEdits,
    std::function<void(const std::string&, const std::string&)> onConfirm, QWidget* parent)
    : QDialog(parent), _codeText(std::move(code)), _onConfirm(std::move(onConfirm)) {
    const CopiesDialogTexts& texts = copiesDialogTexts(LocalizationScope::current());
    const std::string count = std::to_string(copyCount);
    setObjectName(QStringLiteral("copy-deletion-dialog"));
    setWindowTitle(QString::fromStdString(fillCopiesText(texts.deleteSelected, count)));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(QString::fromStdString(fillCopiesText(texts.deleteQuestion, count)), this);
    question->setWordWrap(true);
    layout->addWidget(question);
    layout->addSpacing(12);
    layout->addWidget(deletionWarningLabel(LocalizationScope::text(texts.onlyUnused), this));
    if (pendingEdits) layout->addWidget(deletionWarningLabel(LocalizationScope::text(texts.pendingEditsSaved), this));
    _failure = deletionWarningLabel(LocalizationScope::text(texts.cannotDelete), this);
    _failure->setObjectName(QStringLiteral("copy-deletion-failure"));
    _failure->hide();
    layout->addWidget(_failure);
    layout->addSpacing(16);
    layout->addWidget(new QLabel(LocalizationScope::text(texts.deletionReason) + QStringLiteral(" *"), this));
    _reason = new QLineEdit(this);
    _reason->setObjectName(QStringLiteral("copy-deletion-reason"));
    _reason->setMaxLength(255);
    layout->addWidget(_reason);
    layout->addSpacing(8);
    layout->addWidget(
        new QLabel(QString::fromStdString(fillCopiesText(texts.typeCode, _codeText)) + QStringLiteral(" *"), this));
    _code = new QLineEdit(this);
    _code->setObjectName(QStringLiteral("copy-deletion-code"));
    _code->setMaxLength(4);
    _code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), _code));
    _code->setInputMethodHints(Qt::ImhDigitsOnly);
    // Digits read left to right in every language.
    _code->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(_code);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    _cancel = new QPushButton(LocalizationScope::text(texts.cancel), this);
    _cancel->setAutoDefault(false);
    _confirm = new QPushButton(LocalizationScope::text(texts.deleteCopies), this);
    _confirm->setObjectName(QStringLiteral("copy-deletion-confirm"));
    _confirm->setDefault(true);
    actions->addWidget(_cancel);
    actions->addWidget(_confirm);
    layout->addLayout(actions);
    connect(_cancel, &QPushButton::clicked, this, &CopyDeletionConfirmDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &CopyDeletionConfirmDialog::confirm);
    connect(_reason, &QLineEdit::textChanged, this, &CopyDeletionConfirmDialog::refresh);
    connect(_code, &QLineEdit::textChanged, this, &CopyDeletionConfirmDialog::refresh);
    connect(_reason, &QLineEdit::returnPressed, this, [this] {
        if (canConfirm()) confirm(); else _code->setFocus();
    });
    connect(_code, &QLineEdit::returnPressed, this, &CopyDeletionConfirmDialog::confirm);
    _reason->setFocus();
    refresh();
}

bool CopyDeletionConfirmDialog::canConfirm() const {
    return !_submitting &&
           copyDeletionCanConfirm(_reason->text().toStdString(), _code->text().toStdString(), _codeText);
}

void CopyDeletionConfirmDialog::confirm() {
    if (!canConfirm()) return;
    _submitting = true;
    _failure->hide();
    refresh();
    if (_onConfirm) _onConfirm(_reason->text().trimmed().toStdString(), _code->text().trimmed().toStdString());
}

void CopyDeletionConfirmDialog::finish(bool deleted) {
    _submitting = false;
    if (deleted) {
        accept();
        return;
    }
    _failure->show();
    refresh();
}

void CopyDeletionConfirmDialog::reject() {
    // A running deletion cannot be left: its answer decides what the user sees.
    if (_submitting) return;
    QDialog::reject();
}

void CopyDeletionConfirmDialog::refresh() {
    const CopiesDialogTexts& texts = copiesDialogTexts(LocalizationScope::current());
    _reason->setEnabled(!_submitting);
    _code->setEnabled(!_submitting);
    _cancel->setEnabled(!_submitting);
    _confirm->setEnabled(canConfirm());
    _confirm->setText(LocalizationScope::text(_submitting ? texts.deleting : texts.deleteCopies));
}

}  // namespace shelvora

#include "moc_copy_deletion_confirm_dialog.cpp"
