#include "features/library_cards/presentation/card_generate_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/library_card_page_texts.h"
#include "core/utils/text.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"

namespace shelvora {

namespace {

QString dialogText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QLabel* chipLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(20,184,166,0.10); border-radius: 10px; padding: 6px 10px;"
                                        " font-weight: 700; }"));
    return label;
}

}  // namespace

CardGenerateDialog::CardGenerateDialog(CardGenerationHost& host, Setup setup, QWidget* parent)
    : QDialog(parent), _host(host), _setup(std::move(setup)) {
    setObjectName(QStringLiteral("card-generate-dialog"));
    setModal(true);
    _format = _setup.initialOutput == "png" || _setup.initialOutput == "print" ? _setup.initialOutput : "pdf";
    const auto& t = libraryCardPageTexts(_setup.language);
    setWindowTitle(dialogText(t.tabGenerate));
    setLayoutDirection(_setup.language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
    setMaximumSize(760, 620);
    resize(720, 440);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto* head = new QHBoxLayout;
    head->addWidget(print_labels_style::iconTile(QStringLiteral("✦"), QColor::fromRgb(print_labels_style::kAccent), this));
    head->addWidget(print_labels_style::titleLabel(dialogText(t.tabGenerate), 18, this), 1);
    _close = new QPushButton(QStringLiteral("✕"), this);
    _close->setObjectName(QStringLiteral("card-generate-close"));
    _close->setToolTip(dialogText(t.close));
    _close->setFlat(true);
    connect(_close, &QPushButton::clicked, this, &CardGenerateDialog::reject);
    head->addWidget(_close);
    column->addLayout(head);

    auto* bodyRow = new QHBoxLayout;
    bodyRow->setSpacing(16);
    auto* outputPanel = new QFrame(this);
    outputPanel->setObjectName(QStringLiteral("card-generate-output"));
    print_labels_style::decorateCard(outputPanel);
    auto* outputColumn = new QVBoxLayout(outputPanel);
    outputColumn->setContentsMargins(16, 14, 16, 14);
    outputColumn->setSpacing(10);
    outputColumn->addWidget(print_labels_style::titleLabel(dialogText(t.output), 14, outputPanel));
    auto* formats = new QHBoxLayout;
    const auto addFormat = [&](QPushButton*& button, std::string_view label, const std::string& value) {
        button = new QPushButton(dialogText(label), outputPanel);
        button->setObjectName(QStringLiteral("card-generate-format-") + QString::fromStdString(value));
        connect(button, &QPushButton::clicked, this, [this, value] { setFormat(value); });
        formats->addWidget(button, 1);
    };
    addFormat(_pdf, t.outputPdf, "pdf");
    addFormat(_png, t.outputPng, "png");
    addFormat(_print, t.outputPrint, "print");
    outputColumn->addLayout(formats);
    _folder = new QPushButton(outputPanel);
    _folder->setObjectName(QStringLiteral("card-generate-folder"));
    print_labels_style::styleOutlinedButton(_folder);
    connect(_folder, &QPushButton::clicked, this, [this] { chooseFolder(); });
    outputColumn->addWidget(_folder);
    _printer = new QPushButton(outputPanel);
    _printer->setObjectName(QStringLiteral("card-generate-printer"));
    _printer->setMaximumWidth(220);
    _printer->setToolTip(dialogText(t.selectPrinter));
    print_labels_style::styleOutlinedButton(_printer);
    connect(_printer, &QPushButton::clicked, this, [this] { selectPrinter(); });
    outputColumn->addWidget(_printer);
    outputColumn->addWidget(print_labels_style::metricChip(dialogText(t.cardTemplate), QString::fromStdString(_setup.templateName),
                                                           outputPanel));
    outputColumn->addStretch(1);
    bodyRow->addWidget(outputPanel, 1);

    auto* progressPanel = new QFrame(this);
    progressPanel->setObjectName(QStringLiteral("card-generate-progress"));
    print_labels_style::decorateCard(progressPanel);
    auto* progressColumn = new QVBoxLayout(progressPanel);
    progressColumn->setContentsMargins(16, 14, 16, 14);
    progressColumn->setSpacing(10);
    progressColumn->addWidget(print_labels_style::titleLabel(dialogText(t.progress), 14, progressPanel));
    _currentList = chipLabel(progressPanel, QStringLiteral("card-generate-current-list"));
    _currentMember = chipLabel(progressPanel, QStringLiteral("card-generate-current-member"));
    progressColumn->addWidget(_currentList);
    progressColumn->addWidget(_currentMember);
    _bar = new QProgressBar(progressPanel);
    _bar->setObjectName(QStringLiteral("card-generate-bar"));
    _bar->setRange(0, 1000);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(8);
    progressColumn->addWidget(_bar);
    auto* counts = new QHBoxLayout;
    _success = chipLabel(progressPanel, QStringLiteral("card-generate-success"));
    _failed = chipLabel(progressPanel, QStringLiteral("card-generate-failed"));
    counts->addWidget(_success);
    counts->addWidget(_failed);
    counts->addStretch(1);
    progressColumn->addLayout(counts);
    _estimate = print_labels_style::mutedLabel(QString(), progressPanel);
    _estimate->setObjectName(QStringLiteral("card-generate-estimate"));
    progressColumn->addWidget(_estimate);
    progressColumn->addStretch(1);
    bodyRow->addWidget(progressPanel, 1);
    column->addLayout(bodyRow, 1);

    auto* foot = new QHBoxLayout;
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("card-generate-error"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("QLabel { color: #EF4444; font-weight: 600; }"));
    foot->addWidget(_error, 1);
    _cancel = new QPushButton(dialogText(t.cancel), this);
    _cancel->setObjectName(QStringLiteral("card-generate-cancel"));
    print_labels_style::styleOutlinedButton(_cancel);
    connect(_cancel, &QPushButton::clicked, this, &CardGenerateDialog::reject);
    foot->addWidget(_cancel);
    _start = new QPushButton(this);
    _start->setObjectName(QStringLiteral("card-generate-start"));
    print_labels_style::styleFilledButton(_start);
    connect(_start, &QPushButton::clicked, this, &CardGenerateDialog::start);
    foot->addWidget(_start);
    column->addLayout(foot);
    refresh();
}

QPushButton* CardGenerateDialog::outputButton(const std::string& format) const {
    if (format == "png") return _png;
    if (format == "print") return _print;
    return _pdf;
}

void CardGenerateDialog::setFormat(const std::string& format) {
    if (_busy) return;
    _format = format;
    _errorText.clear();
    refresh();
}

void CardGenerateDialog::refresh() {
    const auto& t = libraryCardPageTexts(_setup.language);
    for (const auto& [button, value] : {std::pair{_pdf, "pdf"}, std::pair{_png, "png"}, std::pair{_print, "print"}}) {
        print_labels_style::styleTabButton(button, _format == value);
        button->setEnabled(!_busy);
    }
    const bool printing = _format == "print";
    _folder->setVisible(!printing);
    _folder->setEnabled(!_busy);
    const QString folderText = _outputFolder.trimmed().isEmpty() ? dialogText(t.chooseFolder) : _outputFolder;
    _folder->setText(_folder->fontMetrics().elidedText(folderText, Qt::ElideMiddle, 300));
    _folder->setToolTip(folderText);
    _printer->setVisible(printing);
    const bool loadingPrinters = _host.isLoadingPrinters();
    std::optional<SystemPrinter> printer = _host.selectedPrinter();
    QString printerName = printer ? QString::fromStdString(printer->name).trimmed() : QString();
    if (printerName.isEmpty()) printerName = dialogText(t.selectPrinter);
    _printer->setText((loadingPrinters ? QStringLiteral("…  ") : QStringLiteral("⎙  ")) +
                      _printer->fontMetrics().elidedText(printerName, Qt::ElideRight, 170));
    _printer->setEnabled(!_busy && !loadingPrinters);

    const CardGenerationProgress shown = _progress.value_or(CardGenerationProgress{});
    const auto chip = [](std::string_view label, const std::string& value) {
        return dialogText(label) + QStringLiteral(": ") + QString::fromStdString(value);
    };
    _currentList->setText(chip(t.currentList, _progress ? shown.currentList : "-"));
    _currentMember->setText(chip(t.currentMember, _progress ? shown.currentMember : "-"));
    const double fraction = shown.stepTotal > 0 ? std::clamp(double(shown.stepDone) / shown.stepTotal, 0.0, 1.0) : 0.0;
    _bar->setValue(static_cast<int>(fraction * 1000));
    _success->setText(chip(t.success, std::to_string(shown.successCount)));
    _failed->setText(chip(t.failed, std::to_string(shown.failedCount)));
    _estimate->setText(dialogText(t.estimatedRemaining) + QStringLiteral(": ") +
                       (_busy ? dialogText(t.calculating) : QStringLiteral("-")));
    _error->setText(_errorText);
    _error->setVisible(!_errorText.isEmpty());
    // While the cards go to the printer, Cancel stays available: it stops the job.
    _cancel->setEnabled(!_busy || (printingNow() && !_stopAsked));
    _close->setEnabled(!_busy);
    const std::string_view mainLabel = _format == "png" ? t.outputPng : printing ? t.outputPrint : t.outputPdf;
    _start->setText(_busy ? QStringLiteral("…  ") + dialogText(t.calculating) : dialogText(mainLabel));
    _start->setEnabled(!_busy);
}

bool CardGenerateDialog::chooseFolder() {
    if (_busy) return false;
    const auto& t = libraryCardPageTexts(_setup.language);
    QPointer<CardGenerateDialog> self(this);
    std::optional<std::filesystem::path> picked;
    picked = _host.chooseOutputFolder(this, dialogText(t.chooseFolder));
    if (!self) return false;
    if (picked) {
        _outputFolder = QString::fromStdU16String(picked->u16string());
        _errorText.clear();
        refresh();
        return true;
    }
    return !_outputFolder.trimmed().isEmpty();
}

void CardGenerateDialog::selectPrinter() {
    if (_busy) return;
    QPointer<CardGenerateDialog> self(this);
    _host.pickSystemPrinter([self](std::optional<SystemPrinter>) {
        if (self) self->refresh();
    });
}

void CardGenerateDialog::start() {
    if (_busy) return;
    if (_format != "print" && _outputFolder.trimmed().isEmpty()) {
        if (!chooseFolder()) return;
    }
    _busy = true;
    _stopAsked = false;
    _errorText.clear();
    _progress = CardGenerationProgress{"-", "-", 0, static_cast<int>(_host.selectedListIds().size()), 0, 0};
    refresh();
    QPointer<CardGenerateDialog> self(this);
    _host.runGeneration(
        _format, _format == "print" ? std::string() : _outputFolder.toStdString(),
        [self](const CardGenerationProgress& progress) {
            if (!self) return;
            self->_progress = progress;
            self->refresh();
        },
        [self](std::optional<std::string> error) {
            if (!self) return;
            self->_busy = false;
            if (!error) {
                self->accept();
                return;
            }
            self->_errorText = QString::fromStdString(*error);
            self->refresh();
        });
}

bool CardGenerateDialog::printingNow() const { return _busy && _host.isPrinting(); }

void CardGenerateDialog::reject() {
    if (printingNow()) {
        _host.cancelPrinting();
        _stopAsked = true;
        _cancel->setEnabled(false);
        return;
    }
    if (_busy) return;
    QDialog::reject();
}

}  // namespace shelvora

#include "moc_card_generate_dialog.cpp"
