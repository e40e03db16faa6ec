#include "features/collection_manager/presentation/copy_rows/accession_settings_dialog.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/collection_manager/domain/copy_rows_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/copy_numbering.h"
#include "features/collection_manager/presentation/copy_rows/numbering_dialog_parts.h"
#include "features/collection_manager/presentation/copy_rows/numbering_settings_fields.h"

namespace shelvora {

namespace {

QString copyText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

AccessionSettingsDialog::AccessionSettingsDialog(const EntryAccessionSettings& settings, QString categorySource,
                                                 bool modeChangeAllowed, Save save, QWidget* parent)
    : QDialog(parent),
      _initial(settings),
      _draft(settings),
      _categorySource(std::move(categorySource)),
      _modeChangeAllowed(modeChangeAllowed),
      _saveSettings(std::move(save)) {
    const CopyRowsTexts& texts = copyRowsTexts(LocalizationScope::current());
    setObjectName(QStringLiteral("accession-settings-dialog"));
    QVBoxLayout* column = numberingDialogColumn(this, copyText(texts.accessionSettings), copyText(texts.close),
                                                QStringLiteral("accession-settings-close"), &_close);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("accession-settings-save-error"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 8px 12px; }")
                              .arg(QColor(AppColors::error).name(),
                                   AppColors::withOpacity(AppColors::error, 0.10).name(QColor::HexArgb)));
    _error->hide();
    column->addWidget(_error);

    _mode = new NumberingSegmentSelector(copyText(texts.manual), copyText(texts.autoGenerate), _draft.autoGenerate,
                                         [this](bool autoGenerate) { edit({.autoGenerate = autoGenerate}); }, this);
    _mode->setObjectName(QStringLiteral("accession-generation-mode-selector"));
    column->addWidget(_mode);

    _autoSection = new QWidget(this);
    auto* autoColumn = new QVBoxLayout(_autoSection);
    autoColumn->setContentsMargins(0, 0, 0, 0);
    autoColumn->setSpacing(12);
    _preview = numberingPreviewLabel(_autoSection);
    _preview->setObjectName(QStringLiteral("accession-settings-preview"));
    autoColumn->addWidget(_preview);
    auto* grid = new SettingsFieldGrid(_autoSection);
    grid->addField(new SettingsNumberField(copyText(texts.startingNumber), _draft.startingNumber, 999'999'999,
                                           [this](long long n) { edit({.startingNumber = n}); }));
    grid->addField(new SettingsNumberField(copyText(texts.totalDigits), _draft.totalDigits, 12,
                                           [this](long long n) { edit({.totalDigits = static_cast<int>(n)}); }));
    grid->addField(new SettingsTextField(copyText(texts.prefix), QString::fromStdString(_draft.prefix),
                                         [this](const QString& t) { edit({.prefix = t.toStdString()}); }));
    grid->addField(new SettingsTextField(copyText(texts.postfix), QString::fromStdString(_draft.postfix),
                                         [this](const QString& t) { edit({.postfix = t.toStdString()}); }));
    auto* useCategory = new SettingsToggleField(copyText(texts.useCategoryCode), _draft.useCategoryCode,
                                                [this](bool on) { edit({.useCategoryCode = on}); });
    useCategory->setObjectName(QStringLiteral("accession-use-category-code-toggle"));
    grid->addField(useCategory);
    grid->addField(new SettingsNumberField(copyText(texts.categoryCodeCharacters), _draft.categoryCodeCharacters, 4,
                                           [this](long long n) { edit({.categoryCodeCharacters = static_cast<int>(n)}); }));
    grid->addField(new SettingsTextField(copyText(texts.separator), QString::fromStdString(_draft.separator),
                                         [this](const QString& t) { edit({.separator = t.toStdString()}); }));
    autoColumn->addWidget(grid);
    column->addWidget(_autoSection);
    column->addStretch(1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    _cancel = new QPushButton(copyText(texts.cancel), this);
    _cancel->setObjectName(QStringLiteral("accession-settings-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &AccessionSettingsDialog::reject);
    footer->addWidget(_cancel);
    _save = new QPushButton(copyText(texts.save), this);
    _save->setObjectName(QStringLiteral("accession-settings-save"));
    connect(_save, &QPushButton::clicked, this, &AccessionSettingsDialog::startSave);
    footer->addWidget(_save);
    column->addLayout(footer);
    refresh();
}

QString AccessionSettingsDialog::previewText() const {
    return QString::fromStdString(buildAccessionNumber(_draft, 0, _categorySource.toStdString()));
}

void AccessionSettingsDialog::edit(const EntryAccessionSettings::Changes& changes) {
    if (_saving) return;
    _draft = _draft.copyWith(changes);
    refresh();
}

void AccessionSettingsDialog::refresh() {
    const CopyRowsTexts& texts = copyRowsTexts(LocalizationScope::current());
    _mode->setSecondSelected(_draft.autoGenerate);
    _mode->setEnabled(_modeChangeAllowed && !_saving);
    _autoSection->setVisible(_draft.autoGenerate);
    _autoSection->setEnabled(!_saving);
    _preview->setText(previewText());
    _close->setEnabled(!_saving);
    _cancel->setEnabled(!_saving);
    _save->setEnabled(isDirty() && !_saving);
    _save->setText(copyText(_saving ? texts.saving : texts.save));
}

void AccessionSettingsDialog::startSave() {
    if (!isDirty() || _saving) return;
    _saving = true;
    _error->hide();
    refresh();
    QPointer<AccessionSettingsDialog> self(this);
    const EntryAccessionSettings submitted = _draft;
    _saveSettings(submitted, [self, submitted](std::optional<QString> refusal) {
        if (!self) return;
        self->_saving = false;
        if (!refusal) {
            self->_saved = submitted;
            self->accept();
            return;
        }
        // The generic sentence, then why the save was refused, so a stale revision is not retried blindly.
        QString text = copyText(copyRowsTexts(LocalizationScope::current()).saveFailed);
        if (!refusal->trimmed().isEmpty()) text += QStringLiteral("\n") + refusal->trimmed();
        self->_error->setText(text);
        self->_error->show();
        QAccessibleEvent announcement(self->_error, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&announcement);
        self->refresh();
    });
}

void AccessionSettingsDialog::reject() {
    if (_saving) return;
    QDialog::reject();
}

}  // namespace shelvora

#include "moc_accession_settings_dialog.cpp"
