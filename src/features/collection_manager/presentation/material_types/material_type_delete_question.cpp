#include "features/collection_manager/presentation/material_types/material_type_delete_question.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/material_types_page_texts.h"

namespace shelvora {

MaterialTypeDeleteQuestion::MaterialTypeDeleteQuestion(const QString& title, const QString& question, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("material-type-delete-question"));
    setWindowTitle(title);
    setModal(true);
    const auto& t = materialTypesPageTexts(LocalizationScope::current());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto* heading = new QLabel(title, this);
    AppTheme::setTextRole(heading, TextRole::TitleMedium);
    auto* body = new QLabel(question, this);
    body->setObjectName(QStringLiteral("material-type-delete-text"));
    body->setWordWrap(true);
    body->setMinimumWidth(320);
    column->addWidget(heading);
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(LocalizationScope::text(t.cancel), this);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    _delete = new QPushButton(LocalizationScope::text(t.deleteWord), this);
    AppTheme::setButtonVariant(_delete, ButtonVariant::Error);
    buttons->addWidget(_cancel);
    buttons->addWidget(_delete);
    column->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_delete, &QPushButton::clicked, this, &QDialog::accept);
    _cancel->setDefault(true);
}

bool askMaterialTypeDeleteQuestion(QWidget* parent, const QString& title, const QString& question) {
    QPointer<MaterialTypeDeleteQuestion> dialog(new MaterialTypeDeleteQuestion(title, question, parent));
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    return confirmed;
}

}  // namespace shelvora

#include "moc_material_type_delete_question.cpp"
