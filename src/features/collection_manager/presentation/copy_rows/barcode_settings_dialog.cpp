#include "features/collection_manager/presentation/copy_rows/barcode_settings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/collection_manager/domain/copy_rows_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/copy_numbering.h"
#include "features/collection_manager/presentation/copy_rows/numbering_dialog_parts.h"
#include "features/collection_manager/presentation/copy_rows/numbering_settings_fields.h"

namespace shelvora {
namespace {

QString barcodeText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

BarcodeSettingsDialog::BarcodeSettingsDialog(const EntryBarcodeSettings& settings, QString sampleAccessionNumber,
                                             QWidget* parent)
    : QDialog(parent), _draft(settings), _sample(std::move(sampleAccessionNumber)) {
    const CopyRowsTexts& texts = copyRowsTexts(LocalizationScope::current());
    setObjectName(QStringLiteral("barcode-settings-dialog"));
    QToolButton* close = nullptr;
    QVBoxLayout* column = numberingDialogColumn(this, barcodeText(texts.barcodeSettings), barcodeText(texts.close),
                                                QStringLiteral("barcode-settings-close"), &close);

    _mode = new NumberingSegmentSelector(barcodeText(texts.manual), barcodeText(texts.autoGenerate), _draft.autoGenerate,
                                         [this](bool on) { edit({.autoGenerate = on}); }, this);
    column->addWidget(_mode);

    _sourceSection = new QWidget(this);
    auto* sourceColumn = new QVBoxLayout(_sourceSection);
    sourceColumn->setContentsMargins(0, 0, 0, 0);
    sourceColumn->setSpacing(12);
    _source = new NumberingSegmentSelector(
        barcodeText(texts.generateBarcode), barcodeText(texts.useAccessionAsBarcode), _draft.source == "accession",
        [this](bool accession) { edit({.source = std::string(accession ? "accession" : "sequence")}); }, _sourceSection);
    sourceColumn->addWidget(_source);
    _preview = numberingPreviewLabel(_sourceSection);
    _preview->setObjectName(QStringLiteral("barcode-settings-preview"));
    sourceColumn->addWidget(_preview);
    column->addWidget(_sourceSection);

    _sequenceSection = new SettingsFieldGrid(this);
    auto* grid = static_cast<SettingsFieldGrid*>(_sequenceSection);
    grid->addField(new SettingsNumberField(barcodeText(texts.startingNumber), _draft.startingNumber, 999'999'999,
                                           [this](long long n) { edit({.startingNumber = n}); }));
    grid->addField(new SettingsNumberField(barcodeText(texts.totalDigits), _draft.totalDigits, 24,
                                           [this](long long n) { edit({.totalDigits = static_cast<int>(n)}); }));
    grid->addField(new SettingsTextField(barcodeText(texts.prefix), QString::fromStdString(_draft.prefix),
                                         [this](const QString& t) { edit({.prefix = t.toStdString()}); }));
    grid->addField(new SettingsTextField(barcodeText(texts.postfix), QString::fromStdString(_draft.postfix),
                                         [this](const QString& t) { edit({.postfix = t.toStdString()}); }));
    grid->addField(new SettingsTextField(barcodeText(texts.separator), QString::fromStdString(_draft.separator),
                                         [this](const QString& t) { edit({.separator = t.toStdString()}); }));
    column->addWidget(_sequenceSection);
    column->addStretch(1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(barcodeText(texts.cancel), this);
    cancel->setObjectName(QStringLiteral("barcode-settings-cancel"));
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    connect(cancel, &QPushButton::clicked, this, &BarcodeSettingsDialog::reject);
    footer->addWidget(cancel);
    _save = new QPushButton(barcodeText(texts.save), this);
    _save->setObjectName(QStringLiteral("barcode-settings-save"));
    connect(_save, &QPushButton::clicked, this, [this] {
        _saved = _draft;
        accept();
    });
    footer->addWidget(_save);
    column->addLayout(footer);
    refresh();
}

QString BarcodeSettingsDialog::previewText() const {
    if (_draft.source == "accession") {
        const QString sample = _sample.trimmed();
        return sample.isEmpty() ? barcodeText(copyRowsTexts(LocalizationScope::current()).sameAsAccession) : sample;
    }
    return QString::fromStdString(buildBarcodeNumber(_draft));
}

void BarcodeSettingsDialog::edit(const EntryBarcodeSettings::Changes& changes) {
    _draft = _draft.copyWith(changes);
    refresh();
}

void BarcodeSettingsDialog::refresh() {
    _mode->setSecondSelected(_draft.autoGenerate);
    _source->setSecondSelected(_draft.source == "accession");
    _sourceSection->setVisible(_draft.autoGenerate);
    _sequenceSection->setVisible(_draft.autoGenerate && _draft.source != "accession");
    _preview->setText(previewText());
}

}  // namespace shelvora

#include "moc_barcode_settings_dialog.cpp"
