#include "features/migration_remap/presentation/migration_remap_preview_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/migration_remap_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "features/migration_remap/presentation/migration_remap_values_table.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {


QString remapPreviewCode(const nlohmann::ordered_json& preview) {
    const auto it = preview.find("confirmation_code");
    if (it == preview.end() || it->is_null()) return {};
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

QString remapPreviewTotal(const nlohmann::ordered_json& preview) {
    const auto it = preview.find("total");
    if (it == preview.end() || it->is_null()) return QStringLiteral("0");
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

}  // namespace

MigrationRemapPreviewDialog::MigrationRemapPreviewDialog(const Json& preview, std::function<bool()> isCurrent,
                                                         QWidget* parent)
    : QDialog(parent), _code(remapPreviewCode(preview)), _isCurrent(std::move(isCurrent)) {
    setObjectName(QStringLiteral("migration-remap-preview-dialog"));
    const auto& texts = migrationRemapTexts(LocalizationScope::current().language());
    setWindowTitle(LocalizationScope::text(texts.previewTitle));
    setModal(true);
    setMinimumWidth(1120);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* title = new QLabel(LocalizationScope::text(texts.previewTitle), this);
    title->setObjectName(QStringLiteral("migration-remap-preview-title"));
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    layout->addWidget(title);
    auto* help = new QLabel(LocalizationScope::text(texts.previewHelp).arg(remapPreviewTotal(preview)), this);
    help->setObjectName(QStringLiteral("migration-remap-preview-help"));
    help->setWordWrap(true);
    layout->addWidget(help);

    std::vector<Json> items;
    if (const auto it = preview.find("items"); it != preview.end() && it->is_array()) {
        for (const Json& item : *it) items.push_back(item.is_object() ? item : Json::object());
    }
    auto* table = new MigrationRemapValuesTable(std::nullopt, this);
    table->setRows(items, std::nullopt, false);
    layout->addWidget(table);

    auto* label = new RequiredFieldLabel(LocalizationScope::text(texts.confirmCode).arg(_code), true, this);
    label->setObjectName(QStringLiteral("migration-remap-code-label"));
    layout->addWidget(label);
    _input = new QLineEdit(this);
    field_limits::limitField(_input, "Code", field_bounds::TextKind::Name);
    _input->setObjectName(QStringLiteral("migration-remap-code-input"));
    // A code reads left to right in every language.
    _input->setLayoutDirection(Qt::LeftToRight);
    _input->setAlignment(Qt::AlignLeft);
    _input->setInputMethodHints(Qt::ImhDigitsOnly);
    _input->setAccessibleName(LocalizationScope::text(texts.confirmCode).arg(_code));
    layout->addWidget(_input);
    connect(_input, &QLineEdit::textChanged, this, [this] { refreshState(); });
    connect(_input, &QLineEdit::returnPressed, this, [this] { submit(); });

    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(LocalizationScope::text(texts.cancel), this);
    _cancel->setObjectName(QStringLiteral("migration-remap-preview-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    _cancel->setAutoDefault(false);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    _apply = new QPushButton(LocalizationScope::text(texts.applyApproved), this);
    _apply->setObjectName(QStringLiteral("migration-remap-preview-apply"));
    _apply->setAutoDefault(false);
    connect(_apply, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(_cancel);
    buttons->addWidget(_apply);
    layout->addLayout(buttons);
    refreshState();
    _input->setFocus();
}

void MigrationRemapPreviewDialog::refreshState() {
    const bool current = _isCurrent && _isCurrent();
    _apply->setEnabled(current && !_code.isEmpty() && _input->text().trimmed() == _code);
}

void MigrationRemapPreviewDialog::submit() {
    const QString typed = _input->text().trimmed();
    if (!_isCurrent || !_isCurrent() || _code.isEmpty() || typed != _code) {
        refreshState();
        return;
    }
    _answer = typed.toStdString();
    accept();
}

}  // namespace shelvora

#include "moc_migration_remap_preview_dialog.cpp"
