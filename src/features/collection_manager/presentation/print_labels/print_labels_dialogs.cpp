#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/window_overlay_dialog.h"
#include "features/collection_manager/domain/print_labels/label_manager_texts.h"
#include "core/domain/print_labels/page_layout.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using print_labels::Json;

QFrame* dialogDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(print_labels_style::softBorderColor().name(QColor::HexArgb)));
    return line;
}

// The overlay of the label dialogs; a click outside closes it unless it was opened while busy.
class PrintLabelOverlayDialog final : public WindowOverlayDialog {
public:
    PrintLabelOverlayDialog(QWidget* context, bool dismissible) : WindowOverlayDialog(context, 24), _dismissible(dismissible) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (_dismissible) WindowOverlayDialog::mousePressEvent(event);
    }

private:
    bool _dismissible;
};


}  // namespace

// Shows the card over the window of `context` until one of its buttons or the barrier ends it;
// `accepted` reads the card's answer before the card goes.
bool runPrintLabelDialogCard(QWidget* context, PrintLabelDialogCard* card, QSize most, const std::function<void()>& accepted,
                             bool dismissible) {
    PrintLabelOverlayDialog dialog(context, dismissible);
    const QSize room = dialog.room();
    const int width = std::min(most.width(), room.width());
    card->setFixedWidth(width);
    card->resize(width, std::min({most.height(), room.height(), card->heightForWidth(width) > 0
                                                                    ? card->heightForWidth(width)
                                                                    : card->sizeHint().height()}));
    QPointer<PrintLabelOverlayDialog> shown(&dialog);
    card->finish = [shown](bool ok) {
        if (!shown) return;
        if (ok) {
            shown->accept();
        } else {
            shown->reject();
        }
    };
    dialog.setCard(card);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok && accepted) accepted();
    return ok;
}


PrintLabelDialogCard::PrintLabelDialogCard(const QString& glyph, QColor colour, const QString& title,
                                           const QString& closeTooltip, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("printLabelDialogCard"));
    const QColor fill = QColor::fromRgb(AppColors::forTheme(AppTheme::isDarkActive()).surface);
    setStyleSheet(QStringLiteral("QFrame#printLabelDialogCard { background: %1; border: 1px solid %2; border-radius: 22px; }")
                      .arg(fill.name(), print_labels_style::softBorderColor().name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(print_labels_style::iconTile(glyph, colour, this));
    auto* heading = print_labels_style::titleLabel(title, 17, this);
    heading->setWordWrap(true);
    head->addWidget(heading, 1);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("print-label-dialog-close"));
    _close->setText(QStringLiteral("✕"));
    _close->setToolTip(closeTooltip);
    _close->setAccessibleName(closeTooltip);
    _close->setAutoRaise(true);
    connect(_close, &QToolButton::clicked, this, [this] {
        if (finish) finish(false);
    });
    head->addWidget(_close);
    column->addLayout(head);
    column->addWidget(dialogDivider(this));
    _body = new QVBoxLayout;
    _body->setSpacing(12);
    column->addLayout(_body, 1);
    column->addWidget(dialogDivider(this));
    _foot = new QHBoxLayout;
    _foot->setSpacing(10);
    _foot->addStretch(1);
    column->addLayout(_foot);
}

void PrintLabelDialogCard::placeFormAndSummary(QWidget* form, QWidget* summary) {
    _split = new QBoxLayout(QBoxLayout::LeftToRight);
    _split->setSpacing(16);
    _split->addWidget(form, 1);
    _split->addWidget(summary);
    _body->addLayout(_split);
}

QPushButton* PrintLabelDialogCard::addCancelAndPrimary(const QString& primaryLabel, const QString& primaryName,
                                                      std::function<void()> primary) {
    auto* cancel = new QPushButton(printLabelsText(printLabelsTexts().cancel), this);
    print_labels_style::styleOutlinedButton(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (finish) finish(false);
    });
    auto* filled = new QPushButton(primaryLabel, this);
    filled->setObjectName(primaryName);
    print_labels_style::styleFilledButton(filled);
    connect(filled, &QPushButton::clicked, this, std::move(primary));
    _foot->addWidget(cancel);
    _foot->addWidget(filled);
    return filled;
}

void PrintLabelDialogCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (_split) _split->setDirection(event->size().width() >= 860 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

PrintLabelGenerateCard::PrintLabelGenerateCard(PrintLabelGenerateRequest request, QWidget* parent)
    : PrintLabelDialogCard(QStringLiteral("✦"), QColor::fromRgb(print_labels_style::kAccent),
                           printLabelsText(printLabelsTexts().generateTitle), printLabelsText(printLabelsTexts().close), parent),
      _request(std::move(request)),
      _outputType(_request.initialOutput == "print" ? "print" : "pdf") {
    setObjectName(QStringLiteral("printLabelDialogCard"));
    const auto& t = printLabelsTexts();
    auto* panels = new QBoxLayout(QBoxLayout::LeftToRight);
    panels->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    auto* outputs = new QHBoxLayout;
    _pdf = new QPushButton(QStringLiteral("⇩  ") + printLabelsText(t.savePdf), this);
    _pdf->setObjectName(QStringLiteral("print-label-output-pdf"));
    _print = new QPushButton(QStringLiteral("⎙  ") + printLabelsText(t.print), this);
    _print->setObjectName(QStringLiteral("print-label-output-print"));
    for (QPushButton* button : {_pdf, _print}) {
        button->setMinimumHeight(44);
        outputs->addWidget(button, 1);
    }
    connect(_pdf, &QPushButton::clicked, this, [this] { setOutputType("pdf"); });
    connect(_print, &QPushButton::clicked, this, [this] { setOutputType("print"); });
    left->addLayout(outputs);
    _printer = new QPushButton(this);
    _printer->setObjectName(QStringLiteral("print-label-printer"));
    print_labels_style::styleOutlinedButton(_printer);
    connect(_printer, &QPushButton::clicked, this, [this] {
        if (!_request.pickPrinter || _picking) return;
        _picking = true;
        refresh();
        QPointer<PrintLabelGenerateCard> self(this);
        _request.pickPrinter([self] {
            if (!self) return;
            self->_picking = false;
            self->refresh();
        });
    });
    left->addWidget(_printer);
    left->addWidget(print_labels_style::metricChip(
        printLabelsText(t.templateField), QString::fromStdString([&] {
            const std::string name = print_labels::labelTextAt(_request.labelTemplate, "name");
            return name.empty() ? std::string("-") : name;
        }()),
        this));
    left->addWidget(print_labels_style::metricChip(
        printLabelsText(t.layout), QString::fromStdString(print_labels::pageLayoutSummary(_request.pageLayout)), this));
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(print_labels_style::metricChip(
        printLabelsText(t.savedList),
        _request.listName ? QString::fromStdString(*_request.listName) : printLabelsText(t.previewSample), this));
    right->addWidget(print_labels_style::metricChip(printLabelsText(t.items), QString::number(_request.itemCount), this));
    right->addWidget(print_labels_style::mutedLabel(printLabelsText(t.sameLayoutNote), this));
    right->addStretch(1);
    panels->addLayout(left, 1);
    panels->addLayout(right, 1);
    body()->addLayout(panels);

    auto* cancel = new QPushButton(printLabelsText(t.cancel), this);
    cancel->setObjectName(QStringLiteral("print-label-generate-cancel"));
    print_labels_style::styleOutlinedButton(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (finish) finish(false);
    });
    _confirm = new QPushButton(this);
    _confirm->setObjectName(QStringLiteral("print-label-generate-confirm"));
    print_labels_style::styleFilledButton(_confirm);
    connect(_confirm, &QPushButton::clicked, this, [this] {
        if (finish) finish(true);
    });
    foot()->addWidget(cancel);
    foot()->addWidget(_confirm);
    refresh();
}

void PrintLabelGenerateCard::setOutputType(const std::string& output) {
    _outputType = output == "print" ? "print" : "pdf";
    refresh();
}

void PrintLabelGenerateCard::refresh() {
    const auto& t = printLabelsTexts();
    const bool print = _outputType == "print";
    print_labels_style::styleTabButton(_pdf, !print);
    print_labels_style::styleTabButton(_print, print);
    _printer->setVisible(print);
    const auto selected = _request.selectedPrinter ? _request.selectedPrinter() : std::nullopt;
    const QString caption = selected ? QString::fromStdString(selected->name) : printLabelsText(t.systemPrintDialog);
    const bool listing = _picking || (_request.loadingPrinters && _request.loadingPrinters());
    _printer->setText((listing ? QStringLiteral("…  ") : QStringLiteral("⎙  ")) +
                      _printer->fontMetrics().elidedText(caption, Qt::ElideRight, 300));
    _printer->setToolTip(caption);
    _printer->setEnabled(!listing);
    _confirm->setText(printLabelsText(print ? t.print : t.savePdf));
}

LabelListNameCard::LabelListNameCard(const QString& currentName, const QString& title, QWidget* parent)
    : PrintLabelDialogCard(QStringLiteral("✎"), QColor::fromRgb(print_labels_style::kAccent), title,
                           printLabelsText(printLabelsTexts().cancel), parent) {
    const auto& t = printLabelsTexts();
    auto* caption = new QLabel(printLabelsText(t.listName), this);
    body()->addWidget(caption);
    _field = new QLineEdit(currentName, this);
    field_limits::limitField(_field, field_bounds::TextKind::Name);
    _field->setObjectName(QStringLiteral("print-label-list-name"));
    _field->setAccessibleName(printLabelsText(t.listName));
    _field->setMinimumHeight(40);
    body()->addWidget(_field);
    auto* cancel = new QPushButton(printLabelsText(t.cancel), this);
    print_labels_style::styleOutlinedButton(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (finish) finish(false);
    });
    _save = new QPushButton(printLabelsText(t.save), this);
    _save->setObjectName(QStringLiteral("print-label-list-name-save"));
    print_labels_style::styleFilledButton(_save);
    connect(_save, &QPushButton::clicked, this, [this] {
        if (finish) finish(true);
    });
    connect(_field, &QLineEdit::returnPressed, this, [this] {
        if (finish) finish(true);
    });
    foot()->addWidget(cancel);
    foot()->addWidget(_save);
    _field->setFocus();
}

PrintLabelConfirmCard::PrintLabelConfirmCard(const PrintLabelConfirmRequest& request, QWidget* parent)
    : PrintLabelDialogCard(request.destructive ? QStringLiteral("🗑") : QStringLiteral("✓"),
                           QColor::fromRgb(request.destructive ? print_labels_style::kDanger : print_labels_style::kAccent),
                           request.title, printLabelsText(printLabelsTexts().cancel), parent) {
    const auto& t = printLabelsTexts();
    auto* message = new QLabel(request.message, this);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    body()->addWidget(message);
    auto* cancel = new QPushButton(printLabelsText(t.cancel), this);
    print_labels_style::styleOutlinedButton(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (finish) finish(false);
    });
    _confirm = new QPushButton(request.confirmLabel, this);
    _confirm->setObjectName(QStringLiteral("print-label-confirm"));
    print_labels_style::styleFilledButton(
        _confirm, QColor::fromRgb(request.destructive ? print_labels_style::kDanger : print_labels_style::kAccent));
    connect(_confirm, &QPushButton::clicked, this, [this] {
        if (finish) finish(true);
    });
    foot()->addWidget(cancel);
    foot()->addWidget(_confirm);
}

LabelListSourceCard::LabelListSourceCard(QWidget* parent)
    : PrintLabelDialogCard(QStringLiteral("+"), QColor::fromRgb(print_labels_style::kAccent),
                           printLabelsText(printLabelsTexts().createList), printLabelsText(printLabelsTexts().cancel), parent) {
    const auto& t = printLabelsTexts();
    const std::pair<std::string, std::pair<const char*, std::string_view>> sources[] = {
        {"collections", {"▤", t.sourceCollections}}, {"periodicals", {"▥", t.sourcePeriodicals}}};
    for (const auto& [key, look] : sources) {
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        auto* tile = new QPushButton(QString::fromUtf8(look.first) + QStringLiteral("   ") + printLabelsText(look.second) +
                                         (rightToLeft ? QStringLiteral("   ‹") : QStringLiteral("   ›")),
                                     this);
        tile->setObjectName(QString::fromStdString("print-label-source-" + key));
        tile->setMinimumHeight(56);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setStyleSheet(QStringLiteral("QPushButton { text-align: %1; padding: 0 16px; border: 1px solid %2;"
                                           " border-radius: 16px; font-weight: 700; background: transparent; color: %4;"
                                           " min-height: 56px; }"
                                           "QPushButton:hover { background: %3; }")
                                .arg(rightToLeft ? QStringLiteral("right") : QStringLiteral("left"),
                                     print_labels_style::softBorderColor().name(QColor::HexArgb),
                                     AppColors::withOpacity(print_labels_style::kAccent, 0.08).name(QColor::HexArgb),
                                     QColor::fromRgb(AppColors::forTheme(AppTheme::isDarkActive()).text).name()));
        connect(tile, &QPushButton::clicked, this, [this, key] {
            chosen = key;
            if (finish) finish(true);
        });
        body()->addWidget(tile);
        _tiles.emplace_back(key, tile);
    }
}

QPushButton* LabelListSourceCard::tile(const std::string& source) const {
    for (const auto& [key, button] : _tiles) {
        if (key == source) return button;
    }
    return nullptr;
}

SystemPrinterCard::SystemPrinterCard(const std::vector<print_labels::SystemPrinter>& printers,
                                     const std::optional<print_labels::SystemPrinter>& selected, QWidget* parent)
    : PrintLabelDialogCard(QStringLiteral("⎙"), QColor::fromRgb(print_labels_style::kAccent),
                           printLabelsText(print_labels::labelManagerTexts(LocalizationScope::current().language()).pickerTitle),
                           printLabelsText(printLabelsTexts().close), parent) {
    const auto& t = printLabelsTexts();
    const auto& m = print_labels::labelManagerTexts(LocalizationScope::current().language());
    const bool dark = AppTheme::isDarkActive();
    const QColor accent = QColor::fromRgb(print_labels_style::kAccent);
    if (printers.empty()) {
        auto* empty = print_labels_style::mutedLabel(printLabelsText(m.pickerEmpty), this);
        empty->setObjectName(QStringLiteral("print-label-no-printers"));
        empty->setAlignment(Qt::AlignCenter);
        body()->addWidget(empty);
    }
    for (const auto& printer : printers) {
        const bool chosenBefore = selected && selected->id == printer.id;
        auto* entry = new QPushButton(this);
        entry->setObjectName(QStringLiteral("print-label-printer-entry"));
        entry->setAccessibleName(QString::fromStdString(printer.name));
        entry->setCursor(Qt::PointingHandCursor);
        entry->setCheckable(true);
        entry->setChecked(chosenBefore);
        const QColor fill = chosenBefore ? AppColors::withOpacity(print_labels_style::kAccent, dark ? 0.18 : 0.08) : QColor(Qt::transparent);
        entry->setStyleSheet(QStringLiteral("QPushButton#print-label-printer-entry { background: %1; border: 1px solid %2;"
                                            " border-radius: 14px; text-align: left; padding: 0; }"
                                            "QPushButton#print-label-printer-entry:hover { border-color: %3; }")
                                 .arg(fill.name(QColor::HexArgb), print_labels_style::softBorderColor().name(QColor::HexArgb), accent.name()));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        auto* icon = new QLabel(chosenBefore ? QStringLiteral("✔") : QStringLiteral("⎙"), entry);
        icon->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; background: transparent; border: none;")
                                .arg(chosenBefore ? accent.name() : QColor::fromRgb(AppColors::forTheme(dark).mutedText).name()));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = print_labels_style::titleLabel(QString::fromStdString(printer.name), 14, entry);
        name->setWordWrap(true);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(name);
        if (printer.isDefault) {
            auto* mark = new QLabel(printLabelsText(m.pickerDefault), entry);
            mark->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; background: transparent; border: none;").arg(accent.name()));
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(mark);
        }
        row->addLayout(texts, 1);
        // A button does not grow with its layout on its own.
        entry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        entry->setMinimumHeight(std::max(row->sizeHint().height(), printer.isDefault ? 64 : 48));
        connect(entry, &QPushButton::clicked, this, [this, printer] {
            chosen = printer;
            if (finish) finish(true);
        });
        body()->addWidget(entry);
        body()->addSpacing(8);
    }
    auto* cancel = new QPushButton(printLabelsText(t.cancel), this);
    cancel->setObjectName(QStringLiteral("print-label-printer-cancel"));
    print_labels_style::styleOutlinedButton(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (finish) finish(false);
    });
    foot()->addWidget(cancel);
}

std::optional<std::string> openPrintLabelGenerateDialog(QWidget* context, const PrintLabelGenerateRequest& request) {
    auto* card = new PrintLabelGenerateCard(request);
    std::optional<std::string> output;
    runPrintLabelDialogCard(context, card, QSize(760, 620), [&] { output = card->outputType(); }, request.dismissible);
    return output;
}

bool confirmPrintLabelAction(QWidget* context, const PrintLabelConfirmRequest& request) {
    return runPrintLabelDialogCard(context, new PrintLabelConfirmCard(request), QSize(460, 400));
}

std::optional<std::string> promptForLabelListName(QWidget* context, const QString& currentName, const QString& title) {
    auto* card = new LabelListNameCard(currentName, title);
    std::optional<std::string> name;
    runPrintLabelDialogCard(context, card, QSize(460, 320), [&] { name = card->field()->text().trimmed().toStdString(); });
    return name;
}

std::optional<std::string> chooseLabelListSource(QWidget* context) {
    auto* card = new LabelListSourceCard;
    std::optional<std::string> chosen;
    runPrintLabelDialogCard(context, card, QSize(480, 320), [&] { chosen = card->chosen; });
    return chosen;
}

std::optional<print_labels::SystemPrinter> pickSystemPrinterDialog(
    QWidget* context, const std::vector<print_labels::SystemPrinter>& printers,
    const std::optional<print_labels::SystemPrinter>& selected) {
    auto* card = new SystemPrinterCard(printers, selected);
    std::optional<print_labels::SystemPrinter> chosen;
    runPrintLabelDialogCard(context, card, QSize(460, 520), [&] { chosen = card->chosen; });
    return chosen;
}

}  // namespace shelvora

#include "moc_print_labels_dialogs.cpp"
