#include "features/collection_manager/presentation/periodical_register/periodical_register_page.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/reports/report_export_builder.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/contextual_bulk_action_overlay.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/width_watch.h"
#include "features/collection_manager/domain/accession_register_query.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/periodical_register_texts.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_table.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

namespace reg = periodical_register;
constexpr const char* kRegisterPageSource = "PeriodicalRegisterPage";

QString registerPageText(std::string_view text) { return LocalizationScope::text(text); }

QLabel* metricPill(const char* name) {
    auto* pill = new QLabel;
    pill->setObjectName(QString::fromLatin1(name));
    pill->setStyleSheet(QStringLiteral("QLabel{color:#14B8A6;background:rgba(20,184,166,0.10);border-radius:16px;"
                                       "padding:0 12px;min-height:32px;font-size:12px;font-weight:900}"));
    return pill;
}

QFrame* pageCard(const char* name) {
    auto* card = new QFrame;
    card->setObjectName(QString::fromLatin1(name));
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

PeriodicalRegisterSelect* selectField() {
    AppSelectFieldOptions options;
    options.hideLabel = true;
    options.dense = true;
    return new PeriodicalRegisterSelect(std::move(options), {}, std::nullopt, {});
}

void fillSelect(PeriodicalRegisterSelect* box, const std::vector<std::pair<std::string, QString>>& items,
                const std::string& current) {
    std::vector<AppSelectItem<std::string>> choices;
    choices.reserve(items.size());
    for (const auto& [value, label] : items) choices.push_back({value, label});
    box->setItems(std::move(choices));
    box->setValue(current);
}

}  // namespace

PeriodicalRegisterPage::PeriodicalRegisterPage(PeriodicalRegisterServices services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("periodical-register-page"));
    SupportLogger::action(kRegisterPageSource, "open");
    buildLayout();
    retranslate();
    rebuild();
    if (_services.watchSettings) _services.watchSettings(this, [this] { dependenciesChanged(); });
    // Nothing loads before the first frame.
    QPointer<PeriodicalRegisterPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->_ready = true;
        self->dependenciesChanged();
    });
}

PeriodicalRegisterPage::~PeriodicalRegisterPage() = default;

const PeriodicalRegisterTexts& PeriodicalRegisterPage::texts() const {
    return periodicalRegisterTexts(LocalizationScope::current());
}

std::string PeriodicalRegisterPage::datePattern() const {
    const std::string pattern = _services.datePattern ? _services.datePattern() : std::string();
    return pattern.empty() ? std::string("d/m/Y") : pattern;
}

QDate PeriodicalRegisterPage::organizationToday() const {
    if (!_services.today) return QDateTime::currentDateTimeUtc().date();
    const CalendarDate day = _services.today();
    return QDate(day.year, day.month, day.day);
}

bool PeriodicalRegisterPage::can(std::string_view key) const {
    return _services.hasPermission && _services.hasPermission(key);
}

bool PeriodicalRegisterPage::showAccessions() const { return reg::showAccessions(_rows); }

// --- Layout ---------------------------------------------------------------------------------

void PeriodicalRegisterPage::buildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (_services.makeHeader) {
        _topBar = _services.makeHeader(this, [this] { dependenciesChanged(); });
        outer->addWidget(_topBar);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addWidget(buildSearchCard());

    _errorCard = pageCard("periodical-register-error");
    auto* errorRow = new QHBoxLayout(_errorCard);
    auto* alert = new QLabel;
    alert->setPixmap(ControlIcons::errorCircleOutline(22, QColor::fromRgb(0xEF4444)));
    _errorText = new QLabel;
    _errorText->setWordWrap(true);
    _errorText->setStyleSheet(QStringLiteral("font-weight:800"));
    _retryButton = new QPushButton;
    _retryButton->setObjectName(QStringLiteral("periodical-register-retry"));
    _retryButton->setFlat(true);
    connect(_retryButton, &QPushButton::clicked, this, [this] { load(); });
    errorRow->addWidget(alert);
    errorRow->addWidget(_errorText, 1);
    errorRow->addWidget(_retryButton);
    column->addWidget(_errorCard);

    // The first load's ring, in the middle of where the table will be.
    _bodySpinner = new QWidget;
    _bodySpinner->setMinimumHeight(120);
    auto* ringRow = new QHBoxLayout(_bodySpinner);
    ringRow->addWidget(new BusySpinner(28, QColor::fromRgb(0x14B8A6)), 0, Qt::AlignCenter);
    column->addWidget(_bodySpinner);

    _emptyCard = pageCard("periodical-register-empty");
    auto* emptyLayout = new QVBoxLayout(_emptyCard);
    _emptyText = new QLabel;
    _emptyText->setWordWrap(true);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setMinimumHeight(96);
    _emptyText->setStyleSheet(QStringLiteral("font-weight:800"));
    emptyLayout->addWidget(_emptyText);
    column->addWidget(_emptyCard);

    PeriodicalRegisterTable::Callbacks table;
    table.sort = [this](const std::string& key) { sort(key); };
    table.tickAll = [this](bool ticked) { tickAll(ticked); };
    table.tickRow = [this](const Json& row, bool ticked) { tickRow(row, ticked); };
    table.rowActions = [this](const Json& row) { return rowActions(row); };
    table.openCopies = [this](const Json& row) { showIssueCopies(row); };
    _table = new PeriodicalRegisterTable(std::move(table));
    column->addWidget(_table);

    DataPaginationOptions paging;
    paging.onPageChanged = [this](int page) { goToPage(page); };
    paging.onPerPageChanged = [this](int size) { setPageSize(size); };
    _controls.pagination = new DataPagination({}, std::move(paging));
    column->addWidget(_controls.pagination);
    column->addStretch(1);
    scroll->setWidget(content);

    _overlay = new ContextualBulkActionOverlay(buildSelectionBar(), scroll);
    outer->addWidget(_overlay, 1);
}

QWidget* PeriodicalRegisterPage::buildHeader() {
    auto* header = pageCard("periodical-register-header");
    auto* grid = new QGridLayout(header);
    header->setMinimumWidth(1);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto* titleGroup = new QWidget;
    auto* titleRow = new QHBoxLayout(titleGroup);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    auto* tile = new QLabel(QStringLiteral("\u2630"));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("color:#14B8A6;background:rgba(20,184,166,0.10);border-radius:16px;font-size:20px"));
    _controls.title = new QLabel;
    _controls.title->setObjectName(QStringLiteral("periodical-register-title"));
    _controls.title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:900"));
    _controls.totalPill = metricPill("periodical-register-total");
    _controls.loadTimePill = metricPill("periodical-register-load-time");
    _spinner = new BusySpinner(16, QColor::fromRgb(0x14B8A6));
    for (QWidget* widget : std::initializer_list<QWidget*>{tile, _controls.title, _controls.totalPill, _controls.loadTimePill, _spinner}) {
        titleRow->addWidget(widget);
    }
    titleRow->addStretch(1);
    _controls.refreshButton = new QPushButton;
    _controls.refreshButton->setObjectName(QStringLiteral("periodical-register-refresh"));
    _controls.exportButton = new QPushButton;
    _controls.exportButton->setObjectName(QStringLiteral("periodical-register-export"));
    const std::vector<QPushButton*> buttons{_controls.refreshButton, _controls.exportButton};
    for (QPushButton* button : buttons) button->setMinimumHeight(40);
    // Wide: the buttons at the end of the title's line. Narrow (under 600): side by side below it.
    WidthWatch::follow(header, [grid, titleGroup, buttons](int width) {
        while (grid->count() > 0) delete grid->takeAt(0);
        for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 0);
        if (width >= 600) {
            grid->addWidget(titleGroup, 0, 0);
            grid->setColumnStretch(0, 1);
            grid->addWidget(buttons[0], 0, 1);
            grid->addWidget(buttons[1], 0, 2);
            return;
        }
        grid->addWidget(titleGroup, 0, 0, 1, 2);
        grid->addWidget(buttons[0], 1, 0);
        grid->addWidget(buttons[1], 1, 1);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    });
    grid->addWidget(titleGroup, 0, 0);
    grid->setColumnStretch(0, 1);
    grid->addWidget(_controls.refreshButton, 0, 1);
    grid->addWidget(_controls.exportButton, 0, 2);
    connect(_controls.refreshButton, &QPushButton::clicked, this, &PeriodicalRegisterPage::refresh);
    connect(_controls.exportButton, &QPushButton::clicked, this, [this] { exportRows("csv"); });
    return header;
}

QWidget* PeriodicalRegisterPage::buildSearchCard() {
    auto* card = pageCard("periodical-register-search-card");
    auto* column = new QVBoxLayout(card);
    auto* controls = new QWidget;
    auto* flow = new FlowLayout(controls);
    _searchFieldBox = selectField();
    _searchFieldBox->setObjectName(QStringLiteral("periodical-register-search-field"));
    _matchBox = selectField();
    _matchBox->setObjectName(QStringLiteral("periodical-register-search-match"));
    auto* searchGroup = new QWidget;
    auto* searchRow = new QHBoxLayout(searchGroup);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(8);
    _controls.searchBox = new QLineEdit;
    field_limits::limitSearchField(_controls.searchBox);
    _controls.searchBox->setObjectName(QStringLiteral("periodical-register-search"));
    _controls.searchBox->setMinimumHeight(40);
    _controls.searchButton = new QPushButton;
    _controls.searchButton->setObjectName(QStringLiteral("periodical-register-search-button"));
    _controls.searchButton->setMinimumHeight(40);
    searchRow->addWidget(_controls.searchBox, 1);
    searchRow->addWidget(_controls.searchButton);
    _controls.filtersButton = new QPushButton;
    _controls.filtersButton->setObjectName(QStringLiteral("periodical-register-filters"));
    for (QWidget* widget : std::initializer_list<QWidget*>{_searchFieldBox, _matchBox, searchGroup, _controls.filtersButton}) {
        flow->addWidget(widget);
    }
    column->addWidget(controls);

    _controls.filterPanel = new QFrame;
    _controls.filterPanel->setObjectName(QStringLiteral("periodical-register-filter-panel"));
    auto* panelRow = new QHBoxLayout(_controls.filterPanel);
    panelRow->setContentsMargins(0, 8, 0, 0);
    AppSelectFieldOptions libraryOptions;
    libraryOptions.dense = true;
    _libraryBox = new PeriodicalRegisterSelect(std::move(libraryOptions), {}, std::nullopt, {});
    _libraryBox->setObjectName(QStringLiteral("periodical-register-library"));
    _controls.clearFiltersButton = new QPushButton;
    _controls.clearFiltersButton->setObjectName(QStringLiteral("periodical-register-clear-filter"));
    _controls.filtersDone = new QPushButton;
    _controls.filtersDone->setObjectName(QStringLiteral("periodical-register-filters-done"));
    panelRow->addWidget(_libraryBox);
    panelRow->addWidget(_controls.clearFiltersButton);
    panelRow->addWidget(_controls.filtersDone);
    panelRow->addStretch(1);
    column->addWidget(_controls.filterPanel);

    // Wide: 190, 170, 420 and 132 wide; under 600 every control takes the whole width.
    const auto applyWidths = [this, searchGroup, card](int width) {
        const QMargins margins = card->contentsMargins();
        const int inner = std::max(0, width - margins.left() - margins.right() - 24);
        const bool narrow = width < 600;
        _searchFieldBox->setFixedWidth(narrow ? inner : 190);
        _matchBox->setFixedWidth(narrow ? inner : 170);
        searchGroup->setFixedWidth(narrow ? inner : std::min(420, inner));
        // 132 wide, or as wide as a longer translation needs.
        if (narrow) {
            _controls.filtersButton->setFixedWidth(inner);
        } else {
            _controls.filtersButton->setMinimumWidth(132);
            _controls.filtersButton->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        _libraryBox->setFixedWidth(narrow ? std::max(0, inner - 200) : 280);
    };
    applyWidths(1200);
    WidthWatch::follow(card, applyWidths);
    _searchFieldBox->setOnChanged([this](const std::optional<std::string>& value) {
        if (!_filling && value) setSearchField(*value);
    });
    _matchBox->setOnChanged([this](const std::optional<std::string>& value) {
        if (!_filling && value) setSearchMatch(*value);
    });
    _libraryBox->setOnChanged([this](const std::optional<std::string>& value) {
        if (!_filling) setLibraryFilter(value.value_or(""));
    });
    // Enter submits at any time, also while a load runs.
    connect(_controls.searchBox, &QLineEdit::returnPressed, this, &PeriodicalRegisterPage::applySearch);
    connect(_controls.searchButton, &QPushButton::clicked, this, &PeriodicalRegisterPage::applySearch);
    connect(_controls.filtersButton, &QPushButton::clicked, this, &PeriodicalRegisterPage::toggleFilters);
    connect(_controls.clearFiltersButton, &QPushButton::clicked, this, [this] { setLibraryFilter(""); });
    connect(_controls.filtersDone, &QPushButton::clicked, this, [this] {
        _showFilters = false;
        rebuild();
    });
    return card;
}

QWidget* PeriodicalRegisterPage::buildSelectionBar() {
    auto* bar = _selectionBar.build(
        QStringLiteral("periodical-register"),
        QStringLiteral("color:#14B8A6;background:rgba(20,184,166,0.10);border-radius:14px;"
                       "padding:4px 12px;font-weight:900"),
        {"csv", "xlsx", "pdf"}, [this](const std::string& format) { exportRows(format); },
        [this] { clearSelection(); });
    _selectionBar.label->setObjectName(QStringLiteral("periodical-register-selected"));
    return bar;
}

void PeriodicalRegisterPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        rebuild();
    }
}

void PeriodicalRegisterPage::retranslate() {
    const auto& t = texts();
    _controls.title->setText(registerPageText(t.title));
    _controls.refreshButton->setText(registerPageText(t.refresh));
    _controls.refreshButton->setIcon(ControlIcons::icon(ControlIcons::refresh(16, QColor::fromRgb(0x14B8A6))));
    _controls.exportButton->setIcon(ControlIcons::icon(ControlIcons::download(16, QColor::fromRgb(0x14B8A6))));
    _searchFieldBox->setToolTip(registerPageText(t.searchBy));
    _searchFieldBox->setAccessibleName(registerPageText(t.searchBy));
    _matchBox->setToolTip(registerPageText(t.matchMode));
    _matchBox->setAccessibleName(registerPageText(t.matchMode));
    _controls.searchBox->setPlaceholderText(registerPageText(t.searchHint));
    _controls.searchBox->setAccessibleName(registerPageText(t.searchHint));
    _controls.searchButton->setText(registerPageText(t.search));
    _libraryBox->setToolTip(registerPageText(t.library));
    _libraryBox->setAccessibleName(registerPageText(t.library));
    _controls.clearFiltersButton->setText(registerPageText(t.clear));
    _controls.filtersDone->setText(registerPageText(t.done));
    _emptyText->setText(registerPageText(t.empty));
    _retryButton->setText(registerPageText(t.refresh));
    _selectionBar.buttons[0]->setText(registerPageText(t.exportCsv));
    _selectionBar.buttons[1]->setText(registerPageText(t.exportExcel));
    _selectionBar.buttons[2]->setText(registerPageText(t.exportPdf));
    _selectionBar.buttons[3]->setText(registerPageText(t.clear));
    _table->retranslate();
}

void PeriodicalRegisterPage::rebuild() {
    const auto& t = texts();
    _filling = true;
    _controls.totalPill->setText(QString::number(_load.total));
    _controls.loadTimePill->setVisible(_load.loadTimeMs.has_value());
    if (_load.loadTimeMs) _controls.loadTimePill->setText(QString::fromStdString(accessionLoadTimeText(*_load.loadTimeMs)));
    _spinner->setVisible(_load.loading);
    _controls.refreshButton->setEnabled(!_load.refreshing);
    if (!_load.refreshing) _controls.refreshButton->setIcon(ControlIcons::icon(ControlIcons::refresh(16, QColor::fromRgb(0x14B8A6))));
    setButtonBusy(_controls.refreshButton, _load.refreshing, registerPageText(t.refresh), registerPageText(t.refresh));
    _controls.exportButton->setEnabled(!_load.exporting && !_load.loading);
    setButtonBusy(_controls.exportButton, _load.exporting, registerPageText(t.exportAction), registerPageText(t.preparingExport));

    const bool accessions = showAccessions();
    std::vector<std::pair<std::string, QString>> fields{{"all", registerPageText(t.fieldAll)},
                                                        {"title", registerPageText(t.fieldTitle)},
                                                        {"issue", registerPageText(t.fieldIssue)}};
    if (accessions) fields.emplace_back("accession", registerPageText(t.fieldAccession));
    fields.emplace_back("library", registerPageText(t.fieldLibrary));
    fillSelect(_searchFieldBox, fields, _request.searchField);
    fillSelect(_matchBox,
               {{"contains", registerPageText(t.matchContains)}, {"starts", registerPageText(t.matchStarts)}, {"exact", registerPageText(t.matchExact)}},
               _request.searchMatch);
    _controls.searchButton->setEnabled(!_load.loading);
    const int filterCount = _request.activeFilterCount();
    _controls.filtersButton->setText(registerPageText(t.filters) + (filterCount > 0 ? QStringLiteral(" (%1)").arg(filterCount) : QString()));
    const QString active = QStringLiteral("QPushButton{color:#14B8A6;border:1px solid #14B8A6;"
                                          "background:rgba(20,184,166,0.08);border-radius:16px;min-height:40px}");
    const QString inactive = QStringLiteral("QPushButton{color:palette(text);border:1px solid rgba(100,116,139,0.45);"
                                            "background:transparent;border-radius:16px;min-height:40px}");
    _controls.filtersButton->setStyleSheet(_showFilters || filterCount > 0 ? active : inactive);
    _controls.filterPanel->setVisible(_showFilters);
    std::vector<std::pair<std::string, QString>> libraries{{"", registerPageText(t.fieldAll)}};
    for (const auto& library : _libraries) libraries.emplace_back(library.id, QString::fromStdString(library.name));
    fillSelect(_libraryBox, libraries, _request.libraryId);
    _controls.clearFiltersButton->setVisible(filterCount > 0);

    _errorCard->setVisible(_error.has_value());
    _errorText->setText(_error.value_or(QString()));
    const bool spinning = !_error && _load.loading && _rows.empty();
    _bodySpinner->setVisible(spinning);
    _emptyCard->setVisible(!_error && !spinning && _rows.empty());
    PeriodicalRegisterTable::State table;
    table.rows = _rows;
    table.ticked = _selection.ids();
    table.sortKey = _request.sortKey;
    table.sortAscending = _request.sortAscending;
    table.datePattern = datePattern();
    _table->setState(std::move(table));
    _table->setVisible(!_error && !spinning && !_rows.empty());

    DataPaginationState paging;
    paging.page = _request.page;
    paging.lastPage = accessionRegisterPageCount(_load.total, _request.pageSize);
    paging.perPage = _request.pageSize;
    paging.total = _load.total;
    paging.loading = _load.loading || _load.refreshing;
    _controls.pagination->setState(paging);

    const std::size_t selected = _selection.size();
    _selectionBar.label->setText(
        QString::fromStdString(fillCollectionsText(t.selectedCount, {{"count", std::to_string(selected)}})));
    for (std::size_t i = 0; i < 3; ++i) _selectionBar.buttons[i]->setEnabled(!_load.exporting);
    _selectionBar.buttons[2]->setVisible(ReportExportBuilder::pdfWriter() != nullptr);
    _overlay->setVisibleBar(selected > 0);
    _filling = false;
    emit stateChanged();
}

// --- Loading --------------------------------------------------------------------------------

void PeriodicalRegisterPage::dependenciesChanged() {
    if (!_ready) return;
    const std::string key = _services.scopeKey ? _services.scopeKey() : std::string();
    if (_dependencyKey && *_dependencyKey == key) return;
    // A load of the old scope may still answer: it is dropped.
    _loads.invalidate();
    _dependencyKey = key;
    _request.libraryId = _services.activeLibraryId ? QString::fromStdString(_services.activeLibraryId()).trimmed().toStdString()
                                                   : std::string();
    _request.page = 0;
    QPointer<PeriodicalRegisterPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->loadLibraries();
        self->load();
    });
}

void PeriodicalRegisterPage::load(bool refresh) { loadThen(refresh, {}); }

void PeriodicalRegisterPage::loadThen(bool refresh, std::function<void(bool)> done) {
    if (!_ready || !_services.listRegister) {
        if (done) done(false);
        return;
    }
    const std::uint64_t generation = _loads.start();
    if (refresh) _load.refreshing = true;
    else _load.loading = true;
    _error.reset();
    rebuild();
    PeriodicalRegisterQuery query;
    query.libraryId = _request.libraryId;
    query.limit = _request.pageSize;
    query.offset = _request.offset();
    query.search = _request.search;
    query.searchField = _request.searchField;
    query.searchMatch = _request.searchMatch;
    query.sortAsc = _request.sortAscending;
    query.sortKey = _request.sortKey;
    auto list = _services.listRegister;
    auto watch = std::make_shared<QElapsedTimer>();
    watch->start();
    QPointer<PeriodicalRegisterPage> self(this);
    runInBackground(
        this, [list, query] { return list(query); },
        [self, generation, watch, done](PeriodicalRegisterPageResult page) {
            // An older load's answer changes nothing.
            if (!self->_loads.isNewest(generation)) return;
            self->_rows = page.items.is_array() ? std::move(page.items) : Json::array();
            self->_load.total = page.total;
            self->_load.loadTimeMs = watch->elapsed();
            self->_selection.clear();
            self->_load.loading = false;
            self->_load.refreshing = false;
            self->rebuild();
            if (done) done(true);
        },
        [self, generation, done](std::exception_ptr failure) {
            SupportLogger::error(kRegisterPageSource, "load", failureDetail(failure));
            if (!self->_loads.isNewest(generation)) return;
            // The same sentence whatever failed; the rows of the last load stay in memory.
            self->_error = registerPageText(self->texts().loadFailed);
            self->_load.loading = false;
            self->_load.refreshing = false;
            self->rebuild();
            if (done) done(false);
        });
}

void PeriodicalRegisterPage::loadLibraries() {
    if (!_ready || !_services.loadLibraries) return;
    auto list = _services.loadLibraries;
    QPointer<PeriodicalRegisterPage> self(this);
    runInBackground(
        this, [list] { return list(); },
        [self](std::vector<Library> libraries) {
            self->_libraries = std::move(libraries);
            self->rebuild();
        },
        [](std::exception_ptr failure) {
            SupportLogger::error(kRegisterPageSource, "loadLibraries", failureDetail(failure));
        });
}

void PeriodicalRegisterPage::refresh() {
    if (_load.refreshing) return;
    QPointer<PeriodicalRegisterPage> self(this);
    loadThen(true, [self](bool succeeded) {
        if (self && succeeded && !self->_error) self->showFeedback(registerPageText(self->texts().refreshed));
    });
}

// --- Request --------------------------------------------------------------------------------

void PeriodicalRegisterPage::requestChanged() {
    _request.page = 0;
    rebuild();
    load();
}

void PeriodicalRegisterPage::applySearch() {
    _request.search = _controls.searchBox->text().trimmed().toStdString();
    requestChanged();
}

void PeriodicalRegisterPage::setSearchField(const std::string& key) {
    // The reload keeps the applied search, not text typed but not yet submitted.
    _request.searchField = key;
    requestChanged();
}

void PeriodicalRegisterPage::setSearchMatch(const std::string& key) {
    _request.searchMatch = key;
    requestChanged();
}

void PeriodicalRegisterPage::setLibraryFilter(const std::string& libraryId) {
    _request.libraryId = libraryId;
    requestChanged();
}

void PeriodicalRegisterPage::toggleFilters() {
    _showFilters = !_showFilters;
    rebuild();
}

void PeriodicalRegisterPage::sort(const std::string& key) {
    _request.toggleSort(key);
    _selection.clear();
    rebuild();
    load();
}

void PeriodicalRegisterPage::goToPage(int page) {
    _request.page = std::max(page, 0);
    rebuild();
    load();
}

void PeriodicalRegisterPage::setPageSize(int size) {
    _request.pageSize = std::clamp(size, 1, 100);
    requestChanged();
}

// --- Selection ------------------------------------------------------------------------------

void PeriodicalRegisterPage::tickRow(const Json& row, bool ticked) {
    _selection.tick(reg::text(row, "id"), ticked);
    rebuild();
}

void PeriodicalRegisterPage::tickAll(bool ticked) {
    _selection.tickAll(_rows, ticked);
    rebuild();
}

void PeriodicalRegisterPage::clearSelection() {
    _selection.clear();
    rebuild();
}

// --- Feedback -------------------------------------------------------------------------------

void PeriodicalRegisterPage::showFeedback(const QString& message, bool error) {
    _lastFeedback = message;
    _lastFeedbackError = error;
    if (isVisible()) {
        // The new message replaces the one shown.
        SnackBar* bar = SnackBar::showMessage(this, message);
        if (bar && error) {
            bar->setStyleSheet(QStringLiteral("QFrame#snackBar{background-color:#EF4444;border:1px solid #EF4444;"
                                              "border-radius:12px}QLabel{color:white}"));
        }
    }
    emit stateChanged();
}

}  // namespace shelvora

#include "moc_periodical_register_page.cpp"
