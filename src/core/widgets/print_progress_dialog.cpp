#include "core/widgets/print_progress_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "core/localization/print_progress_texts.h"
#include "core/widgets/dialog_fit.h"

namespace shelvora {
namespace {

QString progressDialogText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PrintProgressDialog::PrintProgressDialog(const QString& documentName, AppLanguage language, QWidget* parent)
    : QDialog(parent), _language(language) {
    const auto& t = printProgressTexts(language);
    setObjectName(QStringLiteral("print-progress"));
    setWindowTitle(progressDialogText(t.title) + QStringLiteral(" - ") + documentName);
    setWindowModality(Qt::WindowModal);
    if (language == AppLanguage::Arabic) setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* name = new QLabel(documentName, this);
    name->setObjectName(QStringLiteral("print-progress-document"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    _status = new QLabel(progressDialogText(t.preparing), this);
    _status->setObjectName(QStringLiteral("print-progress-status"));
    column->addWidget(_status);
    _bar = new QProgressBar(this);
    _bar->setObjectName(QStringLiteral("print-progress-bar"));
    _bar->setRange(0, 0);  // busy until the first count arrives
    _bar->setTextVisible(false);
    column->addWidget(_bar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    _cancel = buttons->button(QDialogButtonBox::Cancel);
    _cancel->setText(progressDialogText(t.cancel));
    _cancel->setObjectName(QStringLiteral("print-progress-cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &PrintProgressDialog::reject);
    column->addWidget(buttons);
    fitAndPlaceDialog(this, parent, QSize(420, 0));
}

void PrintProgressDialog::setProgress(int done, int total) {
    if (_cancelling || total <= 0) return;
    _bar->setRange(0, total);
    _bar->setValue(std::min(done, total));
    std::string text(printProgressTexts(_language).progress);
    const auto put = [&text](std::string_view key, int value) {
        if (const auto at = text.find(key); at != std::string::npos) text.replace(at, key.size(), std::to_string(value));
    };
    put("{done}", std::min(done, total));
    put("{total}", total);
    _status->setText(QString::fromStdString(text));
}

QString PrintProgressDialog::statusText() const { return _status->text(); }

void PrintProgressDialog::reject() {
    // Closes only when the owner says the run has ended; a second Cancel changes nothing.
    if (_cancelling) return;
    _cancelling = true;
    _cancel->setEnabled(false);
    _status->setText(progressDialogText(printProgressTexts(_language).cancelling));
    emit cancelAsked();
}

}  // namespace shelvora

#include "moc_print_progress_dialog.cpp"
