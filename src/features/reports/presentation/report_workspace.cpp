#include "features/reports/presentation/report_workspace.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/database/sqlite/modules/reporting/report_runner.h"
#include "core/localization/navigation_hub_texts.h"
#include "core/localization/report_workspace_texts.h"
#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_progress.h"
#include "core/reports/report_export_values.h"
#include "core/services/backend/unavailable_accounts_reporting_services.h"
#include "core/services/interfaces/reporting_service.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "features/reports/domain/localized_report_name.h"
#include "features/reports/presentation/report_chart_view.h"
#include "features/reports/presentation/report_export_dialog.h"
#include "features/reports/presentation/report_workspace_parts.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/typed_date_notice.h"
#include "core/utils/typed_date.h"

namespace shelvora {

namespace report_workspace_detail {
namespace {

using Json = nlohmann::ordered_json;
namespace rules = report_workspace;

constexpr int kReportKeyRole = Qt::UserRole + 1;
constexpr long long kPageSize = 50;


// "d/m/Y" as a librarian reads it: "DD/MM/YYYY".
QString patternHint(const std::string& pattern) {
    QString hint;
    for (char c : pattern) {
        switch (c) {
            case 'd': hint += QStringLiteral("DD"); break;
            case 'j': hint += QStringLiteral("D"); break;
            case 'm': hint += QStringLiteral("MM"); break;
            case 'n': hint += QStringLiteral("M"); break;
            case 'Y': hint += QStringLiteral("YYYY"); break;
            case 'y': hint += QStringLiteral("YY"); break;
            default: hint += QChar::fromLatin1(c);
        }
    }
    return hint;
}

const NavigationHubCardTexts& moduleTexts(const NavigationHubTexts& hub, const std::string& module) {
    if (module == "circulation") return hub.circulationReports;
    if (module == "members") return hub.memberReports;
    if (module == "accounts") return hub.accountsReports;
    if (module == "visitors") return hub.visitorReports;
    if (module == "reading_room") return hub.readingRoomReports;
    if (module == "acquisitions") return hub.acquisitionReports;
    if (module == "ill") return hub.interlibraryLoanReports;
    return hub.collectionReports;
}

QFrame* card(QWidget* parent, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid palette(mid);border-radius:16px;background:palette(base);}")
                             .arg(QString::fromLatin1(name)));
    return frame;
}

}  // namespace
}  // namespace report_workspace_detail

ReportWorkspace::ReportWorkspace(ReportWorkspaceServices services, std::string module, ReportWorkspaceStart start,
                                 QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _module(std::move(module)), _start(std::move(start)) {
    setObjectName(QStringLiteral("report-workspace"));
    build();
    retranslate();
    reload();
}

ReportWorkspace::~ReportWorkspace() {
    if (_exportProgress) _exportProgress->cancel();
}

const ReportWorkspaceTexts& ReportWorkspace::texts() const {
    return reportWorkspaceTexts(LocalizationScope::current().language());
}

std::string ReportWorkspace::language() const { return LocalizationScope::currentLanguage(); }

std::string ReportWorkspace::localized(const std::string& english) const {
    return localizedReportName(language(), english);
}

bool ReportWorkspace::canExport() const {
    return report_workspace::moduleAllows(_module, "export", _services.hasPermission);
}

void ReportWorkspace::build() {
    using namespace report_workspace_detail;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    outer->setSpacing(16);

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("report-workspace-title"));
    AppTheme::setTextRole(_title, TextRole::HeadlineSmall);
    _subtitle = new QLabel(this);
    _subtitle->setWordWrap(true);
    AppTheme::setTextRole(_subtitle, TextRole::BodyMedium);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    top->addLayout(titles, 1);
    _viewsField = new AppSelectField<std::string>(AppSelectFieldOptions{.hideLabel = true}, {}, std::nullopt,
                                                  [this](std::optional<std::string> id) {
                                                      if (id && !_filling) chooseView(*id);
                                                  },
                                                  this);
    _viewsField->setObjectName(QStringLiteral("report-saved-views"));
    _viewsField->setFixedWidth(220);
    _saveViewButton = new QPushButton(this);
    _saveViewButton->setObjectName(QStringLiteral("report-save-view"));
    AppTheme::setButtonVariant(_saveViewButton, ButtonVariant::Secondary);
    connect(_saveViewButton, &QPushButton::clicked, this, [this] { saveView(); });
    _deleteViewButton = new QPushButton(this);
    _deleteViewButton->setObjectName(QStringLiteral("report-delete-view"));
    AppTheme::setButtonVariant(_deleteViewButton, ButtonVariant::Secondary);
    connect(_deleteViewButton, &QPushButton::clicked, this, [this] { deleteView(); });
    _exportButton = new QPushButton(this);
    _exportButton->setObjectName(QStringLiteral("report-export"));
    connect(_exportButton, &QPushButton::clicked, this, [this] { openExport(); });
    _exportProgressLabel = new QLabel(this);
    _exportProgressLabel->setObjectName(QStringLiteral("report-export-progress"));
    AppTheme::setTextRole(_exportProgressLabel, TextRole::BodyMedium);
    _exportProgressLabel->setVisible(false);
    _cancelExportButton = new QPushButton(this);
    _cancelExportButton->setObjectName(QStringLiteral("report-export-cancel"));
    AppTheme::setButtonVariant(_cancelExportButton, ButtonVariant::Secondary);
    _cancelExportButton->setVisible(false);
    connect(_cancelExportButton, &QPushButton::clicked, this, [this] { cancelExport(); });
    _exportProgressTimer = new QTimer(this);
    _exportProgressTimer->setInterval(250);
    connect(_exportProgressTimer, &QTimer::timeout, this, [this] { showExportProgress(); });
    top->addWidget(_viewsField, 0, Qt::AlignTop);
    top->addWidget(_deleteViewButton, 0, Qt::AlignTop);
    top->addWidget(_saveViewButton, 0, Qt::AlignTop);
    top->addWidget(_exportProgressLabel, 0, Qt::AlignVCenter);
    top->addWidget(_cancelExportButton, 0, Qt::AlignTop);
    top->addWidget(_exportButton, 0, Qt::AlignTop);
    outer->addLayout(top);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    QFrame* listCard = card(this, "report-list-card");
    listCard->setFixedWidth(320);
    auto* listColumn = new QVBoxLayout(listCard);
    listColumn->setContentsMargins(12, 12, 12, 12);
    _search = new QLineEdit(listCard);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("report-search"));
    _search->setClearButtonEnabled(true);
    connect(_search, &QLineEdit::textChanged, this, [this] { rebuildList(); });
    _list = new QListWidget(listCard);
    _list->setObjectName(QStringLiteral("report-list"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setWordWrap(true);
    _list->setSpacing(1);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString key = item->data(kReportKeyRole).toString();
        if (!key.isEmpty()) chooseReport(key.toStdString());
    });
    listColumn->addWidget(_search);
    listColumn->addWidget(_list, 1);
    body->addWidget(listCard);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("report-run-scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(16);

    _form = card(content, "report-form-card");
    auto* formColumn = new QVBoxLayout(_form);
    formColumn->setContentsMargins(20, 16, 20, 16);
    formColumn->setSpacing(10);
    _reportTitle = new QLabel(_form);
    _reportTitle->setObjectName(QStringLiteral("report-name"));
    AppTheme::setTextRole(_reportTitle, TextRole::TitleLarge);
    _reportDescription = new QLabel(_form);
    _reportDescription->setWordWrap(true);
    AppTheme::setTextRole(_reportDescription, TextRole::BodyMedium);
    formColumn->addWidget(_reportTitle);
    formColumn->addWidget(_reportDescription);
    auto* filterHost = new QWidget(_form);
    _filterFlow = new FlowLayout(filterHost, 12, 10);
    formColumn->addWidget(filterHost);

    auto* periodRow = new QWidget(_form);
    auto* periodFlow = new FlowLayout(periodRow, 12, 10);
    _periodField = new AppSelectField<std::string>(AppSelectFieldOptions{.labelAbove = true}, {}, std::string("this_month"),
                                                   [this](std::optional<std::string> preset) {
                                                       if (preset && !_filling) setPeriodPreset(*preset);
                                                   },
                                                   periodRow);
    _periodField->setObjectName(QStringLiteral("report-period"));
    _periodField->setFixedWidth(200);
    _fromField = new QLineEdit(periodRow);
    field_limits::limitField(_fromField, "From", field_bounds::TextKind::Number);
    _fromField->setObjectName(QStringLiteral("report-date-from"));
    _toField = new QLineEdit(periodRow);
    field_limits::limitField(_toField, "To", field_bounds::TextKind::Number);
    _toField->setObjectName(QStringLiteral("report-date-to"));
    for (QLineEdit* date : {_fromField, _toField}) {
        date->setFixedWidth(150);
        connect(date, &QLineEdit::textChanged, this, [this] {
            if (!_filling) setCustomDates(_fromField->text(), _toField->text());
        });
        connect(date, &QLineEdit::returnPressed, this, [this] {
            if (canRun()) run();
        });
    }
    _dateHint = new QLabel(periodRow);
    _dateHint->setObjectName(QStringLiteral("report-date-hint"));
    AppTheme::setTextRole(_dateHint, TextRole::LabelSmall);
    _compareBox = new QCheckBox(periodRow);
    _compareBox->setObjectName(QStringLiteral("report-compare"));
    connect(_compareBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!_filling) setComparePrevious(on);
    });
    _runButton = new QPushButton(periodRow);
    _runButton->setObjectName(QStringLiteral("report-run"));
    connect(_runButton, &QPushButton::clicked, this, [this] { run(); });
    periodFlow->addWidget(_periodField);
    periodFlow->addWidget(_fromField);
    periodFlow->addWidget(_toField);
    periodFlow->addWidget(_dateHint);
    periodFlow->addWidget(_compareBox);
    periodFlow->addWidget(_runButton);
    formColumn->addWidget(periodRow);
    column->addWidget(_form);

    _message = new QLabel(content);
    _message->setObjectName(QStringLiteral("report-message"));
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignCenter);
    _message->setMinimumHeight(80);
    AppTheme::setTextRole(_message, TextRole::BodyLarge);
    column->addWidget(_message);

    _resultBox = new QWidget(content);
    auto* resultColumn = new QVBoxLayout(_resultBox);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(16);
    _appliedLine = new QLabel(_resultBox);
    _appliedLine->setObjectName(QStringLiteral("report-applied"));
    _appliedLine->setWordWrap(true);
    AppTheme::setTextRole(_appliedLine, TextRole::BodyMedium);
    resultColumn->addWidget(_appliedLine);
    _figures = new QWidget(_resultBox);
    _figures->setObjectName(QStringLiteral("report-figures"));
    _figureFlow = new FlowLayout(_figures, 12, 12);
    resultColumn->addWidget(_figures);
    QFrame* chartCard = card(_resultBox, "report-chart-card");
    auto* chartColumn = new QVBoxLayout(chartCard);
    chartColumn->setContentsMargins(12, 12, 12, 12);
    _chart = new ReportChartView(chartCard);
    chartColumn->addWidget(_chart);
    resultColumn->addWidget(chartCard);
    QFrame* tableCard = card(_resultBox, "report-table-card");
    auto* tableColumn = new QVBoxLayout(tableCard);
    tableColumn->setContentsMargins(12, 12, 12, 12);
    _model = new QStandardItemModel(this);
    StickyDataTableOptions tableOptions;
    tableOptions.headingRowHeight = 44;
    tableOptions.minRowHeight = 40;
    tableOptions.maxRowHeight = 44;
    tableOptions.maxBodyHeight = 520;
    _table = new StickyDataTableViewport(_model, tableOptions, tableCard);
    _table->setObjectName(QStringLiteral("report-table"));
    tableColumn->addWidget(_table);
    DataPaginationOptions pagerOptions;
    pagerOptions.pageSizeOptions = {static_cast<int>(kPageSize)};
    pagerOptions.onPageChanged = [this](int page) { goToPage(page); };
    _pager = new DataPagination({}, std::move(pagerOptions), tableCard);
    _pager->setObjectName(QStringLiteral("report-pagination"));
    tableColumn->addWidget(_pager);
    resultColumn->addWidget(tableCard);
    column->addWidget(_resultBox);
    column->addStretch();
    _scroll->setWidget(content);
    body->addWidget(_scroll, 1);
    outer->addLayout(body, 1);
}

void ReportWorkspace::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        rebuildList();
        rebuildFilters();
        if (!_result.empty()) showResult();
        refresh();
    }
}

void ReportWorkspace::retranslate() {
    using namespace report_workspace_detail;
    const ReportWorkspaceTexts& t = texts();
    const NavigationHubCardTexts& module = moduleTexts(navigationHubTexts(LocalizationScope::current().language()), _module);
    _title->setText(text(module.title));
    _subtitle->setText(text(module.description));
    _search->setPlaceholderText(text(t.searchReports));
    _saveViewButton->setText(text(t.saveView));
    _deleteViewButton->setText(text(t.deleteView));
    _exportButton->setText(text(t.exportAction));
    _cancelExportButton->setText(text(t.cancelExport));
    showExportProgress();
    _compareBox->setText(text(t.comparePrevious));
    _fromField->setPlaceholderText(text(t.from));
    _toField->setPlaceholderText(text(t.to));
    const std::string pattern = _services.datePattern ? _services.datePattern() : std::string("d/m/Y");
    _dateHint->setText(text(t.dateHint).arg(patternHint(pattern)));
    _filling = true;
    _periodField->setItems({{"all", text(t.anyTime)},
                            {"today", text(t.today)},
                            {"this_month", text(t.thisMonth)},
                            {"this_year", text(t.thisYear)},
                            {"custom", text(t.custom)}});
    _filling = false;
}

void ReportWorkspace::setModule(const std::string& module, ReportWorkspaceStart start) {
    _module = module;
    _start = std::move(start);
    _definitions.clear();
    _sections.clear();
    _savedViews.clear();
    _viewId.reset();
    _selected.reset();
    _result = Json();
    _runs.invalidate();
    _running = false;
    retranslate();
    reload();
}

void ReportWorkspace::reload() {
    _loaded = false;
    showMessage(LocalizationScope::text(texts().loadingReports));
    refresh();
    auto services = _services;
    const std::string module = _module;
    runInBackground(
        this,
        [services, module] {
            const std::string organization = services.organizationId ? services.organizationId() : std::string();
            return services.reporting()->getDefinitions(organization, module);
        },
        [this](std::vector<Json> definitions) {
            _definitions = std::move(definitions);
            _loaded = true;
            rebuildList();
            const std::string chosen = applyStart();
            if (chosen.empty() || !_selected) {
                showMessage(LocalizationScope::text(texts().chooseReport));
            }
            refresh();
            emit stateChanged();
        },
        [this](std::exception_ptr failure) {
            _loaded = true;
            const QString message = QString::fromStdString(describeFailure(failure));
            showMessage(message);
            showAppNotification(this, message, AppNotificationType::error);
            refresh();
            emit stateChanged();
        },
        BackgroundOptions{.sequence = &_definitionLoads});
    loadSavedViews();
}

std::string ReportWorkspace::applyStart() {
    if (_start.report.empty()) return {};
    const std::string key = _start.report;
    chooseReport(key);
    if (!_selected) return {};
    if (_start.filters.is_object()) {
        for (const auto& [filter, value] : _start.filters.items()) {
            if (value.is_string()) setFilter(filter, value.get<std::string>());
        }
    }
    if (!_start.preset.empty() && _start.preset != "custom") setPeriodPreset(_start.preset);
    _start = {};
    return key;
}

void ReportWorkspace::loadSavedViews() {
    auto services = _services;
    const std::string module = _module;
    runInBackground(
        this,
        [services, module] {
            const std::string organization = services.organizationId ? services.organizationId() : std::string();
            return services.reporting()->getSavedViews(organization, module);
        },
        [this](std::vector<Json> views) {
            _savedViews = std::move(views);
            refresh();
            emit stateChanged();
        },
        // A module without saved views still runs its reports.
        [this](std::exception_ptr) {
            _savedViews.clear();
            refresh();
        },
        BackgroundOptions{.sequence = &_viewLoads});
}

void ReportWorkspace::setSearch(const QString& text) { _search->setText(text); }

void ReportWorkspace::rebuildList() {
    using namespace report_workspace_detail;
    const ReportWorkspaceTexts& t = texts();
    const auto shown = report_workspace::matching(_definitions, _search->text().toStdString(),
                                                  [this](const std::string& name) { return localized(name); });
    _sections = _search->text().trimmed().isEmpty() ? report_workspace::sectionsOf(shown)
                                                    : std::vector<report_workspace::ReportSection>{{"search", shown}};
    _list->clear();
    const QColor muted = palette().placeholderText().color();
    for (const auto& section : _sections) {
        if (section.reports.empty()) continue;
        if (section.category != "search") {
            const QString heading = section.category.empty()
                                        ? text(t.popular)
                                        : qtext(localized(ReportingDefinitionCatalog::columnLabel(section.category)));
            auto* header = new QListWidgetItem(heading.toUpper() == heading ? heading : heading, _list);
            header->setFlags(Qt::NoItemFlags);
            QFont font = header->font();
            font.setBold(true);
            header->setFont(font);
            header->setForeground(muted);
        }
        for (const Json& definition : section.reports) {
            auto* item = new QListWidgetItem(qtext(localized(field(definition, "name"))), _list);
            item->setData(kReportKeyRole, qtext(field(definition, "key")));
            item->setToolTip(qtext(localizedReportDescription(language(), field(definition, "description"))));
            if (_selected && field(*_selected, "key") == field(definition, "key")) item->setSelected(true);
        }
    }
    if (_loaded && shown.empty()) {
        auto* none = new QListWidgetItem(text(t.noReports), _list);
        none->setFlags(Qt::NoItemFlags);
    }
}

void ReportWorkspace::chooseReport(const std::string& key) {
    using namespace report_workspace_detail;
    const auto found = std::find_if(_definitions.begin(), _definitions.end(),
                                    [&](const Json& definition) { return field(definition, "key") == key; });
    if (found == _definitions.end()) return;
    _selected = *found;
    // Another report leaves the chosen view; chooseView names it again after this.
    _viewId.reset();
    _filters = Json::object();
    _period = report_workspace::initialPeriod(*_selected);
    _compare = false;
    _fromText.clear();
    _toText.clear();
    _result = Json();
    _runs.invalidate();
    _running = false;
    _noDataSource = false;
    showMessage(QString());
    rebuildFilters();
    for (int row = 0; row < _list->count(); ++row) {
        QListWidgetItem* item = _list->item(row);
        item->setSelected(item->data(kReportKeyRole).toString().toStdString() == key);
    }
    refresh();
    emit stateChanged();
}

QWidget* ReportWorkspace::filterField(const std::string& key) const {
    const auto found = _filterFields.find(key);
    return found == _filterFields.end() ? nullptr : found->second;
}

void ReportWorkspace::rebuildFilters() {
    using namespace report_workspace_detail;
    for (auto& [key, widget] : _filterFields) delete widget;
    _filterFields.clear();
    if (!_selected) return;
    const ReportWorkspaceTexts& t = texts();
    const Json options = _selected->value("filter_options", Json::object());
    for (const std::string& key : report_workspace::formFilters(*_selected)) {
        const QString label = qtext(localized(report_workspace::filterLabel(key)));
        const std::string chosen = field(_filters, key.c_str());
        const Json list = options.is_object() ? options.value(key, Json::array()) : Json::array();
        QWidget* widget = nullptr;
        if (list.is_array() && !list.empty()) {
            std::vector<AppSelectItem<std::string>> items = {{std::string(), text(t.all)}};
            for (const auto& option : list) {
                const std::string value = report_workspace::cellText(option.value("value", Json()));
                items.push_back({value, qtext(option.is_object() ? choiceLabel(key, option) : value)});
            }
            // Decided before the items move into the field: arguments are read in no set order.
            const bool searchable = items.size() > 8;
            auto* select = new AppSelectField<std::string>(
                AppSelectFieldOptions{.label = label, .labelAbove = true, .searchable = searchable}, std::move(items),
                chosen, [this, key](std::optional<std::string> value) { setFilter(key, value.value_or("")); });
            widget = select;
        } else {
            auto* box = new QWidget;
            auto* boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 0);
            boxColumn->setSpacing(4);
            auto* caption = new QLabel(label, box);
            AppTheme::setTextRole(caption, TextRole::LabelSmall);
            auto* edit = new QLineEdit(qtext(chosen), box);
            field_limits::limitSearchField(edit);
            edit->setObjectName(QStringLiteral("report-filter-text"));
            connect(edit, &QLineEdit::textChanged, this,
                    [this, key](const QString& value) { setFilter(key, value.trimmed().toStdString()); });
            boxColumn->addWidget(caption);
            boxColumn->addWidget(edit);
            widget = box;
        }
        widget->setObjectName(QStringLiteral("report-filter-") + qtext(key));
        widget->setFixedWidth(220);
        _filterFlow->addWidget(widget);
        _filterFields.emplace(key, widget);
    }
}

void ReportWorkspace::setFilter(const std::string& key, const std::string& value) {
    if (value.empty()) {
        _filters.erase(key);
    } else {
        _filters[key] = value;
    }
    if (auto* select = dynamic_cast<AppSelectField<std::string>*>(filterField(key))) {
        if (select->value() != value) select->setValue(value);
    }
    refresh();
}

void ReportWorkspace::setPeriodPreset(const std::string& preset) {
    _period.preset = preset;
    if (preset != "custom") {
        _period.dateFrom.reset();
        _period.dateTo.reset();
    } else {
        setCustomDates(_fromText, _toText);
        return;
    }
    refresh();
}

void ReportWorkspace::setCustomDates(const QString& from, const QString& to) {
    _fromText = from;
    _toText = to;
    const std::string pattern = _services.datePattern ? _services.datePattern() : std::string("d/m/Y");
    _period.dateFrom = typed_date::normalize(from.toStdString(), pattern);
    _period.dateTo = typed_date::normalize(to.toStdString(), pattern);
    refresh();
}

void ReportWorkspace::setComparePrevious(bool compare) {
    _compare = compare;
    refresh();
}

// A librarian may run again while a run is still working: the newest run's answer is shown.
bool ReportWorkspace::canRun() const { return _selected.has_value() && _period.complete(); }

void ReportWorkspace::refresh() {
    using namespace report_workspace_detail;
    const ReportWorkspaceTexts& t = texts();
    _filling = true;
    const bool chosen = _selected.has_value();
    _form->setVisible(chosen);
    if (chosen) {
        _reportTitle->setText(qtext(localized(field(*_selected, "name"))));
        _reportDescription->setText(qtext(localizedReportDescription(language(), field(*_selected, "description"))));
    }
    _periodField->setValue(_period.preset);
    const bool custom = _period.preset == "custom";
    _fromField->setVisible(custom);
    _toField->setVisible(custom);
    _dateHint->setVisible(custom);
    if (_fromField->text() != _fromText) _fromField->setText(_fromText);
    if (_toField->text() != _toText) _toField->setText(_toText);
    _dateHint->setToolTip(custom && !_period.complete() ? text(t.customNeedsDates) : QString());
    // A typed day outside the years a date field keeps says so in place of the pattern hint.
    const std::string pattern = _services.datePattern ? _services.datePattern() : std::string("d/m/Y");
    QString dateProblem;
    for (const auto& [box, label] : {std::pair{_fromField, t.from}, std::pair{_toField, t.to}}) {
        if (custom && dateProblem.isEmpty() && typedDateOutsideWindow(box->text().trimmed().toStdString(), pattern)) {
            dateProblem = typedDateWindowText(text(label));
        }
    }
    _dateHint->setText(dateProblem.isEmpty() ? text(t.dateHint).arg(patternHint(pattern)) : dateProblem);
    _compareBox->setChecked(_compare);
    _runButton->setText(text(_running ? t.running : t.run));
    _runButton->setEnabled(canRun());
    _exportButton->setVisible(canExport());
    _exportButton->setEnabled(chosen && !_exporting && !_running && _result.is_object() && !_result.empty());
    _cancelExportButton->setVisible(_exporting);
    _cancelExportButton->setEnabled(_exporting && _exportProgress && !_exportProgress->cancelRequested());
    _exportProgressLabel->setVisible(_exporting);
    _saveViewButton->setVisible(chosen);
    _saveViewButton->setEnabled(chosen && !_running);
    std::vector<AppSelectItem<std::string>> views;
    for (const Json& view : _savedViews) {
        if (field(view, "id").empty() && !view.value("id", Json()).is_number()) continue;
        views.push_back({report_workspace::cellText(view["id"]),
                         qtext(field(view, "name")) + QStringLiteral(" · ") + qtext(localized(
                             [&] {
                                 const std::string key = field(view, "report_key");
                                 for (const Json& d : _definitions) {
                                     if (field(d, "key") == key) return field(d, "name");
                                 }
                                 return key;
                             }()))});
    }
    const bool viewListed = _viewId && std::any_of(views.begin(), views.end(), [&](const auto& item) {
                                return item.value == *_viewId;
                            });
    if (!viewListed) _viewId.reset();
    _viewsField->setVisible(!views.empty());
    _viewsField->setItems(std::move(views));
    _viewsField->setValue(_viewId);
    _deleteViewButton->setVisible(_viewId.has_value());
    _deleteViewButton->setEnabled(_viewId.has_value() && !_running);
    _filling = false;
    _message->setText(_messageText);
    _message->setVisible(!_messageText.isEmpty());
    _resultBox->setVisible(_result.is_object() && !_result.empty() && !_noDataSource);
}

void ReportWorkspace::showMessage(const QString& text, bool noDataSource) {
    _messageText = text;
    _noDataSource = noDataSource;
}

void ReportWorkspace::run() { runPage(1, false); }

void ReportWorkspace::goToPage(int page) {
    if (!_lastRequest.is_object() || _running) return;
    runPage(page + 1, true);
}

void ReportWorkspace::runPage(long long page, bool pageOfRun) {
    using namespace report_workspace_detail;
    if (!_selected || !_period.complete()) return;
    Json request;
    if (pageOfRun && _lastRequest.is_object() && _result.is_object() && !_result.empty()) {
        request = _lastRequest;
        request["page"] = page;
    } else {
        pageOfRun = false;
        request = report_workspace::runRequest(field(*_selected, "key"), _filters, _period, _compare, 1, kPageSize);
    }
    // The run's figures, groups and chart are kept: another page reads its rows alone.
    Json sent = request;
    if (pageOfRun) sent["rows_only"] = true;
    _running = true;
    showMessage(_result.empty() ? QString() : _messageText, false);
    refresh();
    auto services = _services;
    const std::string module = _module;
    SupportLogger::action("ReportWorkspace", "run", field(request, "report_key"));
    runInBackground(
        this,
        [services, module, sent] {
            const std::string organization = services.organizationId ? services.organizationId() : std::string();
            return services.reporting()->runReport(organization, module, sent);
        },
        [this, request, pageOfRun](Json result) {
            _running = false;
            _lastRequest = request;
            if (pageOfRun && _result.is_object() && !_result.empty()) {
                _result["rows"] = result.value("rows", Json::array());
                const Json pagination = result.value("pagination", Json::object());
                if (pagination.is_object()) {
                    for (const auto& [key, value] : pagination.items()) _result["pagination"][key] = value;
                }
            } else {
                _result = std::move(result);
            }
            showMessage(QString());
            showResult();
            refresh();
            emit stateChanged();
        },
        [this](std::exception_ptr failure) {
            _running = false;
            const std::string message = describeFailure(failure);
            if (message == kAccountsReportingLocalUnavailable) {
                // The runner has no records of this module here yet: say so in place of a result.
                _result = Json();
                showMessage(LocalizationScope::text(texts().noDataSource), true);
            } else {
                showAppNotification(this, QString::fromStdString(message), AppNotificationType::error);
                if (_result.empty()) showMessage(QString::fromStdString(message));
            }
            refresh();
            emit stateChanged();
        },
        BackgroundOptions{.sequence = &_runs});
}

void ReportWorkspace::showResult() {
    using namespace report_workspace_detail;
    const ReportWorkspaceTexts& t = texts();
    Json applied = _result.value("applied", Json::object());
    // The runner applies the library as the run's scope, not as a filter; the line names it too.
    if (applied.is_object() && _lastRequest.is_object() && _lastRequest.contains("filters")) {
        if (!applied.contains("filters") || !applied["filters"].is_object()) applied["filters"] = Json::object();
        for (const auto& [key, value] : _lastRequest["filters"].items()) {
            if (!applied["filters"].contains(key)) applied["filters"][key] = value;
        }
    }
    Json filterValues = Json::object();
    if (_selected) {
        const Json options = _selected->value("filter_options", Json::object());
        for (const auto& [key, value] : applied["filters"].items()) {
            std::string shown = report_workspace::cellText(value);
            if (options.is_object() && options.contains(key) && options[key].is_array()) {
                for (const auto& option : options[key]) {
                    if (report_workspace::cellText(option.value("value", Json())) == shown && option.contains("label")) {
                        shown = report_workspace::cellText(option["label"]);
                    }
                }
            }
            filterValues[key] = localized(shown);
        }
    }
    const Json presented = presentation();
    const std::string pattern = _services.datePattern ? _services.datePattern() : std::string("d/m/Y");
    const std::string line = ReportExportBuilder::describeApplied(
        applied, pattern, presented.value("localized_labels", Json::object()),
        presented.value("export_text", Json::object()), filterValues,
        presented.value("localized_filter_labels", Json::object()));
    _appliedLine->setText(text(t.applied).arg(qtext(line)));
    showFigures();
    const Json chart = _result.value("chart", Json());
    // Chart labels read as the table's cells do: days in the date format, codes by their labels.
    const Json labelled{{"options", presented}, {"chart", chart}};
    _chart->setChart(chart,
                     [this, labelled](const std::string& label) {
                         return localized(report_export::chartLabelText(labelled, Json{{"label", label}}));
                     },
                     report_workspace::foundNoRecords(_result) ? text(t.noRows)
                     : chart.is_object()                      ? QString()
                                                              : text(t.noChart));
    // Records without a chart (Budget Utilization) leave no empty chart card above their table.
    _chart->parentWidget()->setVisible(!_chart->shownKind().empty() || report_workspace::foundNoRecords(_result));
    showTable();
}

void ReportWorkspace::showFigures() {
    using namespace report_workspace_detail;
    const ReportWorkspaceTexts& t = texts();
    while (QLayoutItem* item = _figureFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Json kpis = _result.value("kpis", Json::array());
    Json previous = Json::array();
    if (_result.contains("comparison") && _result["comparison"].is_object()) {
        previous = _result["comparison"].value("kpis", Json::array());
    }
    for (const auto& kpi : kpis) {
        QFrame* tile = card(_figures, "report-figure");
        // At least this wide, and wider for a sum in its currency ("BDT 12,345,678.00").
        tile->setMinimumWidth(190);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(16, 12, 16, 12);
        auto* label = new QLabel(qtext(localized(field(kpi, "label"))), tile);
        AppTheme::setTextRole(label, TextRole::LabelSmall);
        auto* value = new QLabel(qtext(ReportExportBuilder::_kpiValue(kpi, LocalizationScope::currentLanguage())), tile);
        value->setObjectName(QStringLiteral("report-figure-value"));
        AppTheme::setTextRole(value, TextRole::HeadlineSmall);
        column->addWidget(label);
        column->addWidget(value);
        for (const auto& before : previous) {
            if (field(before, "key") != field(kpi, "key")) continue;
            auto* earlier = new QLabel(text(t.previousPeriod).arg(qtext(ReportExportBuilder::_kpiValue(before, LocalizationScope::currentLanguage()))), tile);
            earlier->setObjectName(QStringLiteral("report-figure-previous"));
            AppTheme::setTextRole(earlier, TextRole::LabelSmall);
            column->addWidget(earlier);
        }
        _figureFlow->addWidget(tile);
    }
}

void ReportWorkspace::showTable() {
    using namespace report_workspace_detail;
    const Json definition = _result.value("definition", Json::object());
    const Json applied = _result.value("applied", Json::object());
    std::vector<std::string> keys;
    for (const auto& key : applied.value("columns", Json::array())) {
        if (key.is_string()) keys.push_back(key.get<std::string>());
    }
    _model->clear();
    QStringList headings;
    const Json formats = _result.value("column_formats", Json::object());
    Json columns = Json::array();
    for (const auto& key : keys) {
        const std::string label = localized(columnLabelOf(_selected.value_or(definition), key));
        headings << qtext(label);
        columns.push_back(report_export::exportColumn(key, label, formats));
    }
    _model->setColumnCount(headings.size());
    _model->setHorizontalHeaderLabels(headings);
    const Json presented = presentation();
    // The cells follow the export's display rules, so the table reads as the saved file does.
    const report_export::CellDisplay display(
        Json{{"options", presented}, {"text", presented.value("export_text", Json::object())}, {"columns", columns}});
    const Json none;
    for (const auto& row : _result.value("rows", Json::array())) {
        QList<QStandardItem*> cells;
        for (const auto& key : keys) {
            const Json* found = row.is_object() ? report_export::given(row, key) : nullptr;
            const Json& value = found ? *found : none;
            auto* item = new QStandardItem(qtext(display.text(key, value)));
            item->setFlags(Qt::ItemIsEnabled);
            item->setToolTip(item->text());
            if (value.is_number()) item->setTextAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            cells << item;
        }
        _model->appendRow(cells);
    }
    std::vector<int> widths(keys.size(), 170);
    _table->setColumns(widths, 170.0 * static_cast<double>(keys.size()));
    const Json pagination = _result.value("pagination", Json::object());
    DataPaginationState state;
    state.page = static_cast<int>(pagination.value("page", 1LL) - 1);
    state.perPage = static_cast<int>(pagination.value("per_page", kPageSize));
    state.total = pagination.value("total", 0LL);
    state.lastPage = static_cast<int>(pagination.value("last_page", 1LL));
    _pager->setState(state);
    if (_model->rowCount() == 0) showMessage(text(texts().noRows));
}

// The label of every code the result can show, in the screen's language: the closed lists the
// runner declares and the codes of the rows at hand.
}  // namespace shelvora

#include "moc_report_workspace.cpp"
