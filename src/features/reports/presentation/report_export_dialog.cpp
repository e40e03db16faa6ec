#include "features/reports/presentation/report_export_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "core/localization/report_workspace_texts.h"
#include "core/reports/report_export_builder.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"

namespace shelvora {

namespace report_export_dialog_detail {
namespace {

QString text(std::string_view utf8) { return LocalizationScope::text(utf8); }

using Items = std::vector<AppSelectItem<std::string>>;

}  // namespace
}  // namespace report_export_dialog_detail

ReportExportDialog::ReportExportDialog(const ReportWorkspaceTexts& texts, Json runRequest, Json presentation,
                                       LoadPreview previewLoader, QWidget* parent)
    : QDialog(parent),
      _texts(texts),
      _runRequest(std::move(runRequest)),
      _presentation(std::move(presentation)),
      _loadPreview(std::move(previewLoader)) {
    using namespace report_export_dialog_detail;
    setObjectName(QStringLiteral("report-export-dialog"));
    setWindowTitle(text(texts.exportTitle));
    setModal(true);
    resize(880, 680);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* title = new QLabel(text(texts.exportTitle), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    column->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    const auto select = [&](const QString& label, Items items, const std::string& value,
                            std::function<void(const std::string&)> chosen, const char* name) {
        auto* field = new AppSelectField<std::string>(
            AppSelectFieldOptions{.label = label, .labelAbove = true}, std::move(items), value,
            [this, chosen = std::move(chosen)](std::optional<std::string> picked) {
                if (!picked) return;
                chosen(*picked);
                loadPreview();
            },
            this);
        field->setObjectName(QString::fromLatin1(name));
        return field;
    };
    Items formats = {{"csv", text(texts.csv)}, {"excel", text(texts.excel)}, {"word", text(texts.word)}};
    if (ReportExportBuilder::pdfWriter()) formats.push_back({"pdf", text(texts.pdf)});
    _format = select(text(texts.format), std::move(formats), _choice.format,
                     [this](const std::string& v) { _choice.format = v; }, "report-export-format");
    _paper = select(text(texts.paper), {{"A4", QStringLiteral("A4")}, {"A3", QStringLiteral("A3")}, {"Letter", QStringLiteral("Letter")}},
                    _choice.paper, [this](const std::string& v) { _choice.paper = v; }, "report-export-paper");
    _orientation = select(text(texts.orientation),
                          {{"portrait", text(texts.portrait)}, {"landscape", text(texts.landscape)}}, _choice.orientation,
                          [this](const std::string& v) { _choice.orientation = v; }, "report-export-orientation");
    grid->addWidget(_format, 0, 0);
    grid->addWidget(_paper, 0, 1);
    grid->addWidget(_orientation, 0, 2);
    column->addLayout(grid);

    auto* switches = new QGridLayout;
    switches->setHorizontalSpacing(16);
    const std::pair<const char*, std::string_view> parts[] = {{"filters", texts.includeFilters},
                                                              {"summary", texts.includeSummary},
                                                              {"chart", texts.includeChart},
                                                              {"table", texts.includeTable},
                                                              {"generated_by", texts.includeGeneratedBy}};
    int index = 0;
    for (const auto& [key, label] : parts) {
        auto* box = new QCheckBox(text(label), this);
        box->setObjectName(QStringLiteral("report-export-include-") + QString::fromLatin1(key));
        box->setChecked(true);
        const std::string part = key;
        connect(box, &QCheckBox::toggled, this, [this, part](bool on) { setIncluded(part, on); });
        switches->addWidget(box, index / 3, index % 3);
        _switches.emplace_back(part, box);
        ++index;
    }
    column->addLayout(switches);

    _previewTitle = new QLabel(text(texts.preview), this);
    AppTheme::setTextRole(_previewTitle, TextRole::TitleMedium);
    column->addWidget(_previewTitle);
    _previewArea = new QStackedWidget(this);
    _previewState = new QLabel(_previewArea);
    _previewState->setObjectName(QStringLiteral("report-export-preview-state"));
    _previewState->setAlignment(Qt::AlignCenter);
    _previewState->setWordWrap(true);
    _model = new QStandardItemModel(this);
    StickyDataTableOptions tableOptions;
    tableOptions.maxBodyHeight = 360;
    tableOptions.minRowHeight = 36;
    tableOptions.maxRowHeight = 40;
    tableOptions.headingRowHeight = 40;
    _table = new StickyDataTableViewport(_model, tableOptions, _previewArea);
    _table->setObjectName(QStringLiteral("report-export-preview"));
    _previewArea->addWidget(_previewState);
    _previewArea->addWidget(_table);
    column->addWidget(_previewArea, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(text(texts.cancel), this);
    cancel->setObjectName(QStringLiteral("report-export-cancel"));
    AppTheme::setButtonVariant(cancel, ButtonVariant::Secondary);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _save = new QPushButton(text(texts.saveFile), this);
    _save->setObjectName(QStringLiteral("report-export-save"));
    _save->setDefault(true);
    connect(_save, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(cancel);
    actions->addWidget(_save);
    column->addLayout(actions);
    loadPreview();
}

ReportExportDialog::Json ReportExportDialog::request() const {
    return report_workspace::exportRequest(_runRequest, _choice, _presentation);
}

void ReportExportDialog::setFormat(const std::string& format) {
    _choice.format = format;
    _format->setValue(format);
    loadPreview();
}

void ReportExportDialog::setIncluded(const std::string& part, bool included) {
    if (part == "filters") _choice.includeFilters = included;
    if (part == "summary") _choice.includeSummary = included;
    if (part == "chart") _choice.includeChart = included;
    if (part == "table") _choice.includeTable = included;
    if (part == "generated_by") _choice.includeGeneratedBy = included;
    for (const auto& [key, box] : _switches) {
        if (key == part && box->isChecked() != included) box->setChecked(included);
    }
    loadPreview();
}

void ReportExportDialog::loadPreview() {
    using namespace report_export_dialog_detail;
    _loading = true;
    _failure.clear();
    _previewState->setText(text(_texts.loadingPreview));
    _previewArea->setCurrentWidget(_previewState);
    auto load = _loadPreview;
    const Json request = this->request();
    runInBackground(
        this, [load, request] { return load ? load(request) : Json::object(); },
        [this](Json payload) {
            _loading = false;
            _payload = std::move(payload);
            showPreview();
            emit previewChanged();
        },
        [this](std::exception_ptr failure) {
            _loading = false;
            _payload = Json::object();
            _failure = QString::fromStdString(describeFailure(failure));
            _previewState->setText(_failure);
            _previewArea->setCurrentWidget(_previewState);
            emit previewChanged();
        },
        BackgroundOptions{.sequence = &_previews});
}

void ReportExportDialog::showPreview() {
    using namespace report_export_dialog_detail;
    const SpreadsheetTable table = reportExportTable(_payload);
    _model->clear();
    if (table.empty() || table.front().empty() || table.size() == 1) {
        _previewState->setText(text(_texts.noRows));
        _previewArea->setCurrentWidget(_previewState);
        if (table.empty() || table.front().empty()) return;
    }
    QStringList headings;
    for (const auto& label : table.front()) headings << QString::fromStdString(label);
    _model->setColumnCount(headings.size());
    _model->setHorizontalHeaderLabels(headings);
    for (std::size_t r = 1; r < table.size(); ++r) {
        QList<QStandardItem*> cells;
        for (const auto& cell : table[r]) {
            auto* item = new QStandardItem(QString::fromStdString(cell));
            item->setFlags(Qt::ItemIsEnabled);
            cells << item;
        }
        _model->appendRow(cells);
    }
    std::vector<int> widths(static_cast<std::size_t>(headings.size()), 160);
    _table->setColumns(widths, 160.0 * headings.size());
    if (table.size() > 1) _previewArea->setCurrentWidget(_table);
}

}  // namespace shelvora

#include "moc_report_export_dialog.cpp"
