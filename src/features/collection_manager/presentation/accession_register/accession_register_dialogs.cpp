#include "features/collection_manager/presentation/accession_register/accession_register_dialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/stored_value_names.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/snack_bar.h"
#include "features/collection_manager/domain/accession_gap_request.h"
#include "features/collection_manager/domain/accession_register_query.h"
#include "features/collection_manager/domain/accession_register_texts.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

const AccessionRegisterTexts& accessionDialogTexts() { return accessionRegisterTexts(LocalizationScope::current()); }
QString accessionDialogText(std::string_view text) { return LocalizationScope::text(text); }

// A value as shown: its text, or "-" when absent or blank.
QString accessionDialogValue(const Json& map, const char* key) {
    return QString::fromStdString(accessionCellText(map, key));
}

// A rounded box on the page background with a hairline border, as the timeline and detail cards are.
QFrame* accessionDialogCard() {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("accessionDialogCard"));
    const auto& colors = AppColors::forTheme(AppTheme::isDarkActive());
    card->setStyleSheet(QStringLiteral("QFrame#accessionDialogCard{border:1px solid %1;border-radius:14px;background:%2}")
                            .arg(QColor::fromRgba(colors.border).name(), QColor::fromRgba(colors.pageBackground).name()));
    return card;
}

QLabel* accessionDialogLabel(const QString& text, const char* style = nullptr) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(readingSideAlignment());
    if (style) label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

// One row of the gap table: equal cells; the header row in muted bold text.
QWidget* accessionGapTableRow(const std::vector<QString>& cells, bool header) {
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("accession-gap-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 12, 16, 12);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const char* style = header ? "color:#64748B;font-size:12px;font-weight:900"
                                   : (i == 0 ? "font-size:14px;font-weight:900" : "font-size:14px;font-weight:600");
        line->addWidget(accessionDialogLabel(cells[i], style), 1);
    }
    row->setMinimumHeight(48);
    if (!header) row->setStyleSheet(QStringLiteral("QFrame#accession-gap-row{border-top:1px solid rgba(100,116,139,0.3)}"));
    return row;
}

}  // namespace

// --- Shell ----------------------------------------------------------------------------------

AccessionDialogShell::AccessionDialogShell(const QString& title, QSize maximum, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    setMaximumSize(maximum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(20, 18, 12, 18);
    head->setSpacing(12);
    auto* tile = new QLabel(QStringLiteral("\u2116"));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("color:#14B8A6;background:rgba(20,184,166,0.12);border-radius:12px;"
                                       "font-size:20px;font-weight:900"));
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("accession-dialog-title"));
    heading->setStyleSheet(QStringLiteral("font-size:20px;font-weight:900"));
    auto* close = new QToolButton;
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(accessionDialogText(accessionDialogTexts().close));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(tile);
    head->addWidget(heading, 1);
    head->addWidget(close);
    outer->addLayout(head);
    auto divider = [] {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        return line;
    };
    outer->addWidget(divider());
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    _body = new QVBoxLayout(content);
    _body->setContentsMargins(20, 20, 20, 20);
    _body->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    outer->addWidget(divider());
    _actions = new QWidget;
    auto* actions = new QHBoxLayout(_actions);
    actions->setContentsMargins(16, 16, 16, 16);
    actions->setSpacing(8);
    actions->addStretch(1);
    outer->addWidget(_actions);
    _close = addAction(accessionDialogText(accessionDialogTexts().close));
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* AccessionDialogShell::addAction(const QString& text) {
    auto* button = new QPushButton(text);
    _actions->layout()->addWidget(button);
    return button;
}

// --- Gap finder -----------------------------------------------------------------------------

AccessionGapDialog::AccessionGapDialog(const std::vector<Library>& libraries, const std::string& libraryId,
                                       FindGaps findGaps, QWidget* parent)
    : AccessionDialogShell(accessionDialogText(accessionDialogTexts().gapFinder), QSize(920, 640), parent), _findGaps(std::move(findGaps)) {
    const auto& t = accessionDialogTexts();
    resize(880, 560);
    auto* fields = new QWidget;
    fields->setObjectName(QStringLiteral("accession-gap-fields"));
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    std::vector<AppSelectItem<std::string>> choices{{std::string(), accessionDialogText(t.selectLibrary)}};
    bool known = false;
    for (const auto& library : libraries) {
        choices.push_back({library.id, QString::fromStdString(library.name)});
        known = known || library.id == libraryId;
    }
    AppSelectFieldOptions options;
    options.label = accessionDialogText(t.selectLibrary);
    _library = new AppSelectField<std::string>(std::move(options), std::move(choices),
                                               known ? libraryId : std::string(), {});
    _library->setObjectName(QStringLiteral("accession-gap-library"));
    _library->setOnChanged([this](const std::optional<std::string>& chosen) { _library->setValue(chosen.value_or("")); });
    _prefix = new QLineEdit;
    _prefix->setPlaceholderText(accessionDialogText(t.gapPrefix));
    _prefix->setMaxLength(static_cast<int>(kAccessionGapPrefixLimit));
    _start = new QLineEdit;
    field_limits::limitField(_start, "Gap start", field_bounds::TextKind::Number);
    _end = new QLineEdit;
    field_limits::limitField(_end, "Gap end", field_bounds::TextKind::Number);
    for (auto [field, hint] : {std::pair{_start, t.gapStart}, std::pair{_end, t.gapEnd}}) {
        field->setPlaceholderText(accessionDialogText(hint));
        field->setMaxLength(static_cast<int>(kAccessionGapDigitLimit));
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), field));
        field->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{_library, _prefix, _start, _end}) {
        widget->setMinimumHeight(54);
        row->addWidget(widget, 1);
    }
    body()->addWidget(fields);
    _table = new QWidget;
    _table->setObjectName(QStringLiteral("accession-gap-results"));
    _table->setMinimumWidth(760);
    _tableRows = new QVBoxLayout(_table);
    _tableRows->setContentsMargins(0, 20, 0, 0);
    _tableRows->setSpacing(0);
    _table->hide();
    body()->addWidget(_table);
    body()->addStretch(1);
    _run = addAction(accessionDialogText(t.findGaps));
    _run->setObjectName(QStringLiteral("accession-gap-run"));
    _run->setDefault(true);
    connect(_run, &QPushButton::clicked, this, &AccessionGapDialog::run);
}

void AccessionGapDialog::run() {
    // One search at a time: a second press while one runs is ignored.
    if (_running) return;
    const auto request = accessionGapRequest(_library->value().value_or(""),
                                             _prefix->text().toStdString(), _start->text().toStdString(),
                                             _end->text().toStdString());
    if (!request) {
        SnackBar::showMessage(this, accessionDialogText(accessionDialogTexts().selectLibraryFirst));
        return;
    }
    if (!_findGaps) return;
    _running = true;
    _run->setEnabled(false);
    _run->setText(QStringLiteral("\u25CC"));
    auto find = _findGaps;
    const AccessionGapRequest asked = *request;
    QPointer<AccessionGapDialog> self(this);
    const auto finish = [self] {
        if (self->_closed) return;
        self->_running = false;
        self->_hasRun = true;
        self->_run->setEnabled(true);
        self->_run->setText(accessionDialogText(accessionDialogTexts().findGaps));
        self->showResults();
        emit self->answered();
    };
    // The dialog is the owner: an answer after it closed (and was deleted) is dropped.
    runInBackground(
        this, [find, asked] { return find(asked.libraryId, asked.prefix, asked.start, asked.end); },
        [self, finish](Json answer) {
            // A closed dialog drops the answer.
            if (self->_closed) return;
            self->_failure.reset();
            self->_results = accessionAnswerItems(answer);
            finish();
        },
        [self, finish](std::exception_ptr) {
            if (self->_closed) return;
            // A failed search must not leave older results looking current.
            self->_failure = accessionDialogText(accessionDialogTexts().gapsFailed);
            self->_results = Json::array();
            finish();
        });
}

void AccessionGapDialog::done(int result) {
    _closed = true;
    AccessionDialogShell::done(result);
}

void AccessionGapDialog::showResults() {
    while (QLayoutItem* item = _tableRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& t = accessionDialogTexts();
    _table->setVisible(_hasRun);
    if (_failure) {
        auto* failure = accessionDialogLabel(*_failure, "color:#EF4444;font-weight:800");
        failure->setObjectName(QStringLiteral("accession-gap-failure"));
        _tableRows->addWidget(failure);
        return;
    }
    _tableRows->addWidget(accessionGapTableRow({accessionDialogText(t.gapMissing), accessionDialogText(t.gapPrevious), accessionDialogText(t.gapNext)}, true));
    if (_results.empty()) {
        auto* none = accessionDialogLabel(accessionDialogText(t.noGaps));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 28, 0, 28);
        _tableRows->addWidget(none);
        return;
    }
    for (const auto& result : _results) {
        _tableRows->addWidget(accessionGapTableRow(
            {accessionDialogValue(result, "accessionNumber"), accessionDialogValue(result, "previous"), accessionDialogValue(result, "next")}, false));
    }
}

// --- Duplicates, timeline and detail --------------------------------------------------------

AccessionDialogShell* makeAccessionDuplicatesDialog(const Json& groups, QWidget* parent) {
    const auto& t = accessionDialogTexts();
    auto* dialog = new AccessionDialogShell(accessionDialogText(t.duplicates), QSize(820, 560), parent);
    dialog->resize(800, 520);
    if (!groups.is_array() || groups.empty()) {
        auto* none = accessionDialogLabel(accessionDialogText(t.noDuplicates));
        none->setAlignment(Qt::AlignCenter);
        dialog->body()->addWidget(none, 1);
        return dialog;
    }
    bool first = true;
    for (const auto& group : groups) {
        if (!first) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            dialog->body()->addWidget(line);
        }
        first = false;
        const QString heading = accessionDialogValue(group, "accessionNumber") + QStringLiteral(" (") +
                                accessionDialogValue(group, "count") + QStringLiteral(")");
        dialog->body()->addWidget(accessionDialogLabel(heading, "font-weight:900"));
        const auto rows = group.find("rows");
        if (rows == group.end() || !rows->is_array()) continue;
        for (const auto& row : *rows) {
            if (!row.is_object()) continue;
            dialog->body()->addWidget(accessionDialogLabel(accessionDialogValue(row, "title") + QStringLiteral(" / ") +
                                                  accessionDialogValue(row, "libraryName") + QStringLiteral(" / ") +
                                                  accessionDialogValue(row, "shelfLocation")));
        }
    }
    dialog->body()->addStretch(1);
    return dialog;
}

AccessionDialogShell* makeAccessionTimelineDialog(const QString& heading, const Json& events, QWidget* parent) {
    const auto& t = accessionDialogTexts();
    auto* dialog = new AccessionDialogShell(accessionDialogText(t.actionTimeline), QSize(820, 620), parent);
    dialog->resize(800, 580);
    dialog->body()->addWidget(accessionDialogLabel(heading, "color:#14B8A6;font-weight:900"));
    if (!events.is_array() || events.empty()) {
        auto* none = accessionDialogLabel(accessionDialogText(t.noTimeline));
        none->setAlignment(Qt::AlignCenter);
        dialog->body()->addWidget(none, 1);
        return dialog;
    }
    for (const auto& event : events) {
        auto* card = accessionDialogCard();
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(6);
        auto* top = new QHBoxLayout;
        QString title = accessionDialogValue(event, "label");
        if (title == QStringLiteral("-")) title = accessionDialogValue(event, "eventType");
        top->addWidget(accessionDialogLabel(title, "font-weight:900"), 1);
        top->addWidget(accessionDialogLabel(accessionDialogValue(event, "occurredAt"), "color:#64748B;font-weight:700"));
        column->addLayout(top);
        QStringList parts;
        const QString subtype = accessionDialogValue(event, "eventSubtype");
        if (subtype != QStringLiteral("-")) parts << subtype;
        const QString actor = accessionDialogValue(event, "actor");
        if (actor != QStringLiteral("-")) {
            parts << QString::fromStdString(fillCollectionsText(t.byActor, {{"actor", actor.toStdString()}}));
        }
        const QString source = accessionDialogValue(event, "source");
        if (source != QStringLiteral("-")) parts << source;
        column->addWidget(accessionDialogLabel(parts.join(QStringLiteral(" | ")), "color:#64748B;font-weight:700"));
        dialog->body()->addWidget(card);
    }
    dialog->body()->addStretch(1);
    return dialog;
}

AccessionDialogShell* makeAccessionDetailDialog(const Json& row, QWidget* parent) {
    const auto& t = accessionDialogTexts();
    auto* dialog = new AccessionDialogShell(accessionDialogText(t.copyInformation), QSize(820, 560), parent);
    dialog->resize(800, 540);
    struct DetailItem {
        std::string_view label;
        std::vector<const char*> keys;
        bool copyable;
    };
    const DetailItem items[] = {
        {t.columnAccession, {"accessionNumber"}, true},      {t.columnTitle, {"title"}, false},
        {t.columnLibrary, {"libraryName"}, false},          {t.columnShelfLocation, {"shelfLocation"}, false},
        {t.columnStatus, {"status"}, false},                {t.columnMaterialType, {"materialType"}, false},
        {t.columnBarcode, {"barcode", "qrCode"}, true},     {t.columnRfid, {"rfidUid"}, true},
        {t.columnAcquisitionSource, {"acquisitionSource"}, false}, {t.columnVendor, {"vendor"}, false},
        {t.columnPrice, {"price"}, false},                  {t.columnPages, {"numberOfPages"}, false},
        {t.columnLastTransaction, {"lastTransaction"}, false}};
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    int index = 0;
    for (const auto& item : items) {
        auto* card = accessionDialogCard();
        card->setFixedWidth(340);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(6);
        column->addWidget(accessionDialogLabel(accessionDialogText(item.label), "color:#64748B;font-size:12px;font-weight:900"));
        if (!item.copyable) {
            QString value = accessionDialogValue(row, item.keys.front());
            const std::string_view key = item.keys.front();
            if (key == "status" || key == "materialType") {
                const auto vocabulary = key == "status" ? StoredVocabulary::CopyStatus : StoredVocabulary::MaterialType;
                if (const auto name = knownStoredValueName(vocabulary, value.toStdString(),
                                                           LocalizationScope::current().language())) {
                    value = QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size()));
                }
            }
            column->addWidget(accessionDialogLabel(value, "font-weight:800"));
        } else {
            bool any = false;
            for (const char* key : item.keys) {
                const QString value = accessionDialogValue(row, key);
                if (value == QStringLiteral("-")) continue;
                any = true;
                auto* line = new QHBoxLayout;
                line->addWidget(accessionDialogLabel(value), 1);
                CopyIconButtonOptions options;
                options.tooltip = accessionDialogText(t.copy);
                options.copiedTooltip = accessionDialogText(t.copied);
                line->addWidget(new CopyIconButton(value, options));
                column->addLayout(line);
            }
            if (!any) column->addWidget(accessionDialogLabel(QStringLiteral("-"), "font-weight:800"));
        }
        grid->addWidget(card, index / 2, index % 2);
        ++index;
    }
    dialog->body()->addLayout(grid);
    dialog->body()->addStretch(1);
    return dialog;
}

}  // namespace shelvora

#include "moc_accession_register_dialogs.cpp"
