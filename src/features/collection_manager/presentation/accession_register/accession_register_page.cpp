#include "features/collection_manager/presentation/accession_register/accession_register_page.h"

#include <QCheckBox>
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
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/stored_value_names.h"
#include "core/reports/report_export_builder.h"
#include "core/utils/support_logger.h"
#include "core/utils/field_bounds.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/contextual_bulk_action_overlay.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/width_watch.h"
#include "features/collection_manager/domain/accession_register_texts.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/accession_register/accession_register_table.h"
#include "features/collection_manager/presentation/collections/category_filter_field.h"

namespace shelvora {

namespace {

constexpr const char* kAccessionPageSource = "AccessionRegisterPage";

QString accessionPageText(std::string_view text) { return LocalizationScope::text(text); }

// A "pill" label of accent text on a light accent fill.
QLabel* accessionPagePill(const char* name) {
    auto* pill = new QLabel;
    pill->setObjectName(QString::fromLatin1(name));
    pill->setStyleSheet(QStringLiteral("QLabel{color:#14B8A6;background:rgba(20,184,166,0.12);border-radius:10px;"
                                       "padding:2px 10px;font-size:12px;font-weight:900}"));
    return pill;
}

QFrame* accessionPageCard(const char* name) {
    auto* card = new QFrame;
    card->setObjectName(QString::fromLatin1(name));
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

// A select of (value, label) items showing the current value.
void accessionFillBox(AccessionSelect* box, const std::vector<std::pair<std::string, QString>>& items,
                     const std::string& current) {
    std::vector<AppSelectItem<std::string>> choices;
    choices.reserve(items.size());
    for (const auto& [value, label] : items) choices.push_back({value, label});
    box->setItems(std::move(choices));
    box->setValue(current);
}

// A small filter field: the field's label for "any", the current value when the options lack it,
// then the options.
void accessionFillFilterBox(AccessionSelect* box, const QString& label, const std::vector<std::string>& options,
                           const std::string& current, std::optional<StoredVocabulary> names = std::nullopt) {
    const AppLanguage language = LocalizationScope::current().language();
    auto shown = [&](const std::string& option) {
        return QString::fromStdString(names ? storedValueName(*names, option, language) : option);
    };
    std::vector<std::pair<std::string, QString>> items{{"", label}};
    if (!current.empty() && std::find(options.begin(), options.end(), current) == options.end()) {
        items.emplace_back(current, shown(current));
    }
    for (const auto& option : options) items.emplace_back(option, shown(option));
    accessionFillBox(box, items, current);
}

// A select field without a caption of its own (the page's texts name it in its tooltip and first item).
AccessionSelect* accessionSelect() {
    AppSelectFieldOptions options;
    options.hideLabel = true;
    options.dense = true;
    return new AccessionSelect(std::move(options), {}, std::nullopt, {});
}

}  // namespace

AccessionRegisterPage::AccessionRegisterPage(AccessionRegisterServices services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("accession-register-page"));
    SupportLogger::action(kAccessionPageSource, "open");
    _feedbackTimer.setSingleShot(true);
    _feedbackTimer.setInterval(kFeedbackMs);
    connect(&_feedbackTimer, &QTimer::timeout, this, &AccessionRegisterPage::closeFeedback);
    buildLayout();
    retranslate();
    rebuild();
    // Nothing loads before the first frame.
    QPointer<AccessionRegisterPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->_ready = true;
        if (self->_services.scopeKey) self->_scopeKey = self->_services.scopeKey();
        self->loadLibraries();
        self->loadRows();
    });
}

AccessionRegisterPage::~AccessionRegisterPage() = default;

const AccessionRegisterTexts& AccessionRegisterPage::texts() const {
    return accessionRegisterTexts(LocalizationScope::current());
}

std::string AccessionRegisterPage::effectiveLibraryId() const {
    return _query.effectiveLibraryId(_services.activeLibraryId ? _services.activeLibraryId() : std::string());
}

// --- Layout ---------------------------------------------------------------------------------

void AccessionRegisterPage::buildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (_services.makeHeader) {
        _topBar = _services.makeHeader(this, [this] { scopeChanged(); });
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
    column->addWidget(buildSmartListPanel());
    column->addWidget(buildFilterPanel());

    _banner = accessionPageCard("accession-feedback");
    auto* bannerRow = new QHBoxLayout(_banner);
    _bannerText = new QLabel;
    _bannerText->setWordWrap(true);
    auto* bannerClose = new QToolButton;
    bannerClose->setText(QStringLiteral("\u2715"));
    bannerClose->setObjectName(QStringLiteral("accession-feedback-close"));
    connect(bannerClose, &QToolButton::clicked, this, &AccessionRegisterPage::closeFeedback);
    bannerRow->addWidget(_bannerText, 1);
    bannerRow->addWidget(bannerClose);
    column->addWidget(_banner);

    AccessionRegisterTable::Callbacks table;
    table.sort = [this](const std::string& key) { toggleSort(key); };
    table.tickAll = [this](bool ticked) { tickAll(ticked); };
    table.tickRow = [this](const Json& row, bool ticked) { tickRow(row, ticked); };
    table.copied = [](const QString&) {};
    table.rowActions = [this](const Json& row) {
        const auto& t = texts();
        QPointer<AccessionRegisterPage> self(this);
        const auto item = [&](std::string_view label, std::function<void(AccessionRegisterPage&)> run,
                              bool destructive = false) {
            TableActionItem action;
            action.label = accessionPageText(label);
            action.onSelected = [self, run] {
                if (self) run(*self);
            };
            action.destructive = destructive;
            return action;
        };
        TableActionItems items{
            item(t.actionViewCatalog, [row](AccessionRegisterPage& page) { page.openDetail(row); }),
            item(t.actionTimeline, [row](AccessionRegisterPage& page) { page.openTimeline(row); }),
            item(t.actionCopyAccession, [row](AccessionRegisterPage& page) { page.copyAccession(row); }),
            item(t.actionCopyInformation, [row](AccessionRegisterPage& page) { page.openDetail(row); })};
        // The condition reports change the copy's record: offered only with the catalogue's update key.
        if (canReportCondition()) {
            items.push_back(item(
                t.actionReportLost, [row](AccessionRegisterPage& page) { page.reportLibraryCondition(row, "lost"); },
                true));
            items.push_back(item(
                t.actionReportDamaged,
                [row](AccessionRegisterPage& page) { page.reportLibraryCondition(row, "damaged"); }, true));
        }
        return items;
    };
    _table = new AccessionRegisterTable(std::move(table));
    column->addWidget(_table);

    DataPaginationOptions paging;
    paging.onPageChanged = [this](int page) { goToPage(page); };
    paging.onPerPageChanged = [this](int size) { setPageSize(size); };
    _controls.pagination = new DataPagination({}, std::move(paging));
    column->addWidget(_controls.pagination);

    _emptyBox = accessionPageCard("accession-empty");
    auto* emptyLayout = new QVBoxLayout(_emptyBox);
    _emptyText = new QLabel;
    _emptyText->setWordWrap(true);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setStyleSheet(QStringLiteral("font-weight:800"));
    emptyLayout->addWidget(_emptyText);
    column->addWidget(_emptyBox);
    column->addStretch(1);
    scroll->setWidget(content);

    _overlay = new ContextualBulkActionOverlay(buildSelectionBar(), scroll);
    outer->addWidget(_overlay, 1);
}

QWidget* AccessionRegisterPage::buildHeader() {
    auto* header = accessionPageCard("accession-register-header");
    auto* grid = new QGridLayout(header);
    // The header narrows past its wide arrangement's minimum, so it can reach the narrow one.
    header->setMinimumWidth(1);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto* titleGroup = new QWidget;
    auto* titleRow = new QHBoxLayout(titleGroup);
    titleRow->setContentsMargins(0, 0, 0, 0);
    _controls.title = new QLabel;
    _controls.title->setObjectName(QStringLiteral("accession-register-title"));
    _controls.title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:900"));
    _controls.title->setMinimumWidth(0);
    _controls.totalPill = accessionPagePill("accession-count-metric");
    _controls.loadTimePill = accessionPagePill("accession-load-time-metric");
    _spinner = new QLabel(QStringLiteral("\u25CC"));
    _controls.refreshButton = new QPushButton;
    _controls.exportButton = new QPushButton;
    _controls.exportButton->setObjectName(QStringLiteral("accession-export"));
    _gapButton = new QPushButton;
    _gapButton->setObjectName(QStringLiteral("accession-gap-finder"));
    _duplicatesButton = new QPushButton;
    _duplicatesButton->setObjectName(QStringLiteral("accession-duplicates"));
    for (QWidget* widget : std::initializer_list<QWidget*>{_controls.title, _controls.totalPill, _controls.loadTimePill, _spinner}) {
        titleRow->addWidget(widget);
    }
    titleRow->addStretch(1);
    const std::vector<QPushButton*> buttons{_controls.refreshButton, _controls.exportButton, _gapButton, _duplicatesButton};
    // Wide: the buttons stand at the end of the title's line. Narrow (under 600): under the title
    // in two columns of equal buttons, or one column when a label does not fit half the width.
    WidthWatch::follow(header, [grid, titleGroup, buttons, header](int width) {
        const bool narrow = width < 600;
        const QMargins margins = header->contentsMargins() + grid->contentsMargins();
        const int half = (width - margins.left() - margins.right() - 8) / 2;
        bool twoColumns = true;
        for (QPushButton* button : buttons) {
            twoColumns = twoColumns && button->fontMetrics().horizontalAdvance(button->text()) + 48 <= half;
        }
        while (grid->count() > 0) delete grid->takeAt(0);
        for (int column = 0; column < 6; ++column) grid->setColumnStretch(column, 0);
        if (!narrow) {
            grid->addWidget(titleGroup, 0, 0);
            grid->setColumnStretch(0, 1);
            for (std::size_t i = 0; i < buttons.size(); ++i) grid->addWidget(buttons[i], 0, static_cast<int>(i) + 1);
            return;
        }
        grid->addWidget(titleGroup, 0, 0, 1, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, twoColumns ? 1 : 0);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const int index = static_cast<int>(i);
            if (twoColumns) {
                grid->addWidget(buttons[i], 1 + index / 2, index % 2);
            } else {
                grid->addWidget(buttons[i], 1 + index, 0, 1, 2);
            }
        }
    });
    grid->addWidget(titleGroup, 0, 0);
    grid->setColumnStretch(0, 1);
    for (std::size_t i = 0; i < buttons.size(); ++i) grid->addWidget(buttons[i], 0, static_cast<int>(i) + 1);
    connect(_controls.refreshButton, &QPushButton::clicked, this, &AccessionRegisterPage::refresh);
    connect(_controls.exportButton, &QPushButton::clicked, this, [this] { exportRows("csv", false); });
    connect(_gapButton, &QPushButton::clicked, this, &AccessionRegisterPage::openGaps);
    connect(_duplicatesButton, &QPushButton::clicked, this, &AccessionRegisterPage::openDuplicates);
    return header;
}

QWidget* AccessionRegisterPage::buildSearchCard() {
    auto* card = accessionPageCard("accession-search-card");
    auto* flow = new FlowLayout(card);
    _searchFieldBox = accessionSelect();
    _searchFieldBox->setObjectName(QStringLiteral("accession-search-field"));
    _matchBox = accessionSelect();
    _matchBox->setObjectName(QStringLiteral("accession-search-match"));
    auto* searchGroup = new QWidget;
    auto* searchRow = new QHBoxLayout(searchGroup);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(8);
    _controls.searchBox = new QLineEdit;
    field_limits::limitSearchField(_controls.searchBox);
    _controls.searchBox->setObjectName(QStringLiteral("accession-search"));
    _controls.searchButton = new QPushButton;
    _controls.searchButton->setObjectName(QStringLiteral("accession-search-button"));
    searchRow->addWidget(_controls.searchBox, 1);
    searchRow->addWidget(_controls.searchButton);
    _smartListButton = new QPushButton;
    _smartListButton->setObjectName(QStringLiteral("accession-smart-list-control"));
    _controls.filtersButton = new QPushButton;
    _controls.filtersButton->setObjectName(QStringLiteral("accession-filters-control"));
    for (QWidget* widget : std::initializer_list<QWidget*>{_searchFieldBox, _matchBox, searchGroup, _smartListButton, _controls.filtersButton}) {
        flow->addWidget(widget);
    }
    // The controls wrap; under 600 wide the selects and the search take the whole width and the
    // two panel buttons share a line.
    const auto applyWidths = [this, searchGroup, card, flow](int width) {
        const QMargins margins = card->contentsMargins() + flow->contentsMargins();
        const int inner = std::max(0, width - margins.left() - margins.right());
        const bool narrow = width < 600;
        _searchFieldBox->setFixedWidth(narrow ? inner : 190);
        _matchBox->setFixedWidth(narrow ? inner : 170);
        searchGroup->setFixedWidth(narrow ? inner : std::min(420, inner));
        const int half = std::max(0, (inner - 12) / 2);
        // Wide, a button grows with its caption ("عوامل التصفية" is longer than "Filters").
        for (auto [button, least] : {std::pair{_smartListButton, 148}, std::pair{_controls.filtersButton, 132}}) {
            button->setMinimumWidth(narrow ? half : least);
            button->setMaximumWidth(narrow ? half : QWIDGETSIZE_MAX);
        }
    };
    applyWidths(1200);
    WidthWatch::follow(card, applyWidths);
    _searchFieldBox->setOnChanged([this](const std::optional<std::string>& value) { setSearchField(value.value_or("")); });
    _matchBox->setOnChanged([this](const std::optional<std::string>& value) { setSearchMatch(value.value_or("")); });
    // Enter searches, so a scanned accession number or barcode (digits, then Enter) finds the copy.
    connect(_controls.searchBox, &QLineEdit::returnPressed, this, &AccessionRegisterPage::applySearch);
    connect(_controls.searchButton, &QPushButton::clicked, this, &AccessionRegisterPage::applySearch);
    connect(_smartListButton, &QPushButton::clicked, this, &AccessionRegisterPage::toggleSmartLists);
    connect(_controls.filtersButton, &QPushButton::clicked, this, &AccessionRegisterPage::toggleFilters);
    return card;
}

QWidget* AccessionRegisterPage::buildSmartListPanel() {
    _smartPanel = accessionPageCard("accession-smart-list-panel");
    auto* row = new QHBoxLayout(_smartPanel);
    _smartPanelLabel = new QLabel;
    _smartPanelLabel->setStyleSheet(QStringLiteral("color:#14B8A6;font-weight:900"));
    row->addWidget(_smartPanelLabel);
    for (const auto& key : accessionSmartListKeys()) {
        auto* chip = new QPushButton;
        chip->setObjectName(QString::fromStdString("accession-smart-list-" + key));
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, key] { chooseSmartList(key); });
        _smartChips.push_back(chip);
        row->addWidget(chip);
    }
    row->addStretch(1);
    _clearSmartButton = new QPushButton;
    _smartDoneButton = new QPushButton;
    connect(_clearSmartButton, &QPushButton::clicked, this, &AccessionRegisterPage::clearSmartList);
    connect(_smartDoneButton, &QPushButton::clicked, this, [this] {
        _showSmartLists = false;
        rebuild();
    });
    row->addWidget(_clearSmartButton);
    row->addWidget(_smartDoneButton);
    return _smartPanel;
}

QWidget* AccessionRegisterPage::buildFilterPanel() {
    _controls.filterPanel = accessionPageCard("accession-filter-panel");
    auto* column = new QVBoxLayout(_controls.filterPanel);
    auto* head = new QHBoxLayout;
    _filterTitle = new QLabel;
    _filterTitle->setStyleSheet(QStringLiteral("color:#14B8A6;font-weight:900"));
    _filterPill = accessionPagePill("accession-filter-status");
    _controls.clearFiltersButton = new QPushButton;
    _filterCloseButton = new QPushButton;
    _controls.filtersDone = new QPushButton;
    head->addWidget(_filterTitle);
    head->addWidget(_filterPill);
    head->addStretch(1);
    head->addWidget(_controls.clearFiltersButton);
    head->addWidget(_filterCloseButton);
    head->addWidget(_controls.filtersDone);
    column->addLayout(head);
    connect(_controls.clearFiltersButton, &QPushButton::clicked, this, &AccessionRegisterPage::clearFilters);
    for (QPushButton* button : {_filterCloseButton, _controls.filtersDone}) {
        connect(button, &QPushButton::clicked, this, [this] {
            _showFilters = false;
            rebuild();
        });
    }
    auto* fields = new FlowLayout;
    std::vector<std::pair<QWidget*, int>> fieldWidths;
    const auto addBox = [&](AccessionSelect*& box, const char* name, int width, const std::string& filter) {
        box = accessionSelect();
        box->setObjectName(QString::fromLatin1(name));
        box->setFixedWidth(width);
        fieldWidths.emplace_back(box, width);
        box->setOnChanged([this, filter](const std::optional<std::string>& value) {
            if (!_filling) changeFilter(filter, value.value_or(""));
        });
        fields->addWidget(box);
    };
    addBox(_libraryBox, "accession-filter-library", 220, "libraryId");
    addBox(_materialTypeBox, "accession-filter-material-type", 180, "materialType");
    _categoryField = new CategoryFilterField(
        [this]() -> CategoryPageLoader {
            auto options = _services.categoryOptions;
            if (!options) return {};
            const std::string library = _query.libraryFilter;
            const std::string type = _query.materialType;
            return [options, library, type](const std::string& search, int offset, int limit) {
                return options(library, limit, type, offset, search);
            };
        },
        [this](const std::string& value) { setCategoryFilter(value); });
    _categoryField->setObjectName(QStringLiteral("accession-filter-category"));
    _categoryField->setFixedWidth(220);
    fieldWidths.emplace_back(_categoryField, 220);
    fields->addWidget(_categoryField);
    addBox(_statusBox, "accession-filter-status", 180, "status");
    addBox(_shelfBox, "accession-filter-shelf-location", 180, "shelfLocation");
    addBox(_vendorBox, "accession-filter-vendor", 180, "vendor");
    addBox(_prefixBox, "accession-filter-prefix", 180, "accessionPrefix");
    _includeBlankBox = new QCheckBox;
    connect(_includeBlankBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!_filling) changeFilter("includeBlank", on ? "true" : "false");
    });
    fields->addWidget(_includeBlankBox);
    column->addLayout(fields);
    // Under 600 wide every field takes the whole width.
    QWidget* panel = _controls.filterPanel;
    WidthWatch::follow(panel, [panel, column, fieldWidths](int width) {
        const QMargins margins = panel->contentsMargins() + column->contentsMargins();
        const int inner = std::max(0, width - margins.left() - margins.right());
        for (const auto& [field, wide] : fieldWidths) {
            // The category grows past its width when its text needs it.
            const auto* category = qobject_cast<const CategoryFilterField*>(field);
            field->setFixedWidth(width < 600 ? inner : (category ? std::min(inner, category->widthFor(wide)) : wide));
        }
    });
    return _controls.filterPanel;
}

QWidget* AccessionRegisterPage::buildSelectionBar() {
    auto* bar = _selectionBar.build(
        QStringLiteral("accession"), QStringLiteral("color:#14B8A6;font-weight:900"), {"csv", "excel", "pdf"},
        [this](const std::string& format) { exportRows(format, true); }, [this] { clearSelection(); });
    _selectionBar.label->setObjectName(QStringLiteral("accession-selected-count"));
    return bar;
}

void AccessionRegisterPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        rebuild();
    }
}

void AccessionRegisterPage::retranslate() {
    const auto& t = texts();
    _controls.title->setText(accessionPageText(t.title));
    _controls.refreshButton->setText(accessionPageText(t.refresh));
    _gapButton->setText(accessionPageText(t.gapFinder));
    _duplicatesButton->setText(accessionPageText(t.duplicates));
    const std::vector<std::pair<std::string, QString>> fields{
        {"all", accessionPageText(t.fieldAll)},         {"accession", accessionPageText(t.fieldAccession)},
        {"title", accessionPageText(t.fieldTitle)},     {"library", accessionPageText(t.fieldLibrary)},
        {"barcode", accessionPageText(t.fieldBarcode)}, {"rfid", accessionPageText(t.fieldRfid)},
        {"vendor", accessionPageText(t.fieldVendor)}};
    accessionFillBox(_searchFieldBox, fields, _query.searchField);
    _searchFieldBox->setToolTip(accessionPageText(t.searchBy));
    _searchFieldBox->setAccessibleName(accessionPageText(t.searchBy));
    accessionFillBox(_matchBox,
                    {{"contains", accessionPageText(t.matchContains)},
                     {"starts", accessionPageText(t.matchStarts)},
                     {"exact", accessionPageText(t.matchExact)}},
                    _query.searchMatch);
    _matchBox->setToolTip(accessionPageText(t.matchMode));
    _matchBox->setAccessibleName(accessionPageText(t.matchMode));
    _controls.searchBox->setPlaceholderText(accessionPageText(t.searchHint));
    _controls.searchButton->setText(accessionPageText(t.search));
    const std::string_view AccessionRegisterTexts::*chips[] = {
        &AccessionRegisterTexts::smartAll, &AccessionRegisterTexts::smartGaps, &AccessionRegisterTexts::smartDuplicates,
        &AccessionRegisterTexts::smartRecent, &AccessionRegisterTexts::smartLost};
    for (std::size_t i = 0; i < _smartChips.size(); ++i) _smartChips[i]->setText(accessionPageText(t.*chips[i]));
    _clearSmartButton->setText(accessionPageText(t.clearSmartList));
    _smartDoneButton->setText(accessionPageText(t.done));
    _filterTitle->setText(accessionPageText(t.filters));
    _controls.clearFiltersButton->setText(accessionPageText(t.clear));
    _filterCloseButton->setText(accessionPageText(t.close));
    _controls.filtersDone->setText(accessionPageText(t.done));
    _includeBlankBox->setText(accessionPageText(t.includeBlank));
    _emptyText->setText(accessionPageText(t.emptyRegister));
    _selectionBar.buttons[0]->setText(accessionPageText(t.exportCsv));
    _selectionBar.buttons[1]->setText(accessionPageText(t.exportExcel));
    _selectionBar.buttons[2]->setText(accessionPageText(t.exportPdf));
    _selectionBar.buttons[3]->setText(accessionPageText(t.clear));
    _table->retranslate();
}

void AccessionRegisterPage::rebuildFilterOptions() {
    const auto& t = texts();
    _filling = true;
    std::vector<std::pair<std::string, QString>> libraries{{"", accessionPageText(t.allLibraries)}};
    for (const auto& library : _libraries) libraries.emplace_back(library.id, QString::fromStdString(library.name));
    accessionFillBox(_libraryBox, libraries, _query.libraryFilter);
    std::vector<std::string> presetKeys;
    for (const auto& preset : builtInCollectionMaterialTypes()) presetKeys.push_back(preset.key);
    accessionFillFilterBox(_materialTypeBox, accessionPageText(t.filterMaterialType),
                          accessionMergedOptions(presetKeys, accessionRowOptions(_rows, "materialType")),
                          _query.materialType, StoredVocabulary::MaterialType);
    accessionFillFilterBox(_statusBox, accessionPageText(t.filterStatus),
                          accessionMergedOptions(accessionBaseStatuses(), accessionRowOptions(_rows, "status")),
                          _query.status, StoredVocabulary::CopyStatus);
    accessionFillFilterBox(_shelfBox, accessionPageText(t.filterShelfLocation), accessionRowOptions(_rows, "shelfLocation"),
                          _query.shelfLocation);
    accessionFillFilterBox(_vendorBox, accessionPageText(t.filterVendor), accessionRowOptions(_rows, "vendor"), _query.vendor);
    accessionFillFilterBox(_prefixBox, accessionPageText(t.filterPrefix), accessionPrefixOptions(_rows), _query.accessionPrefix);
    _includeBlankBox->setChecked(_query.includeBlank);
    _categoryField->setState(_query.materialType, _query.category);
    if (_controls.filterPanel->width() >= 600) _categoryField->setFixedWidth(_categoryField->widthFor(220));
    _filling = false;
}

void AccessionRegisterPage::rebuild() {
    const auto& t = texts();
    _controls.totalPill->setText(QString::number(_load.total));
    _controls.loadTimePill->setVisible(_load.loadTimeMs.has_value());
    if (_load.loadTimeMs) _controls.loadTimePill->setText(QString::fromStdString(accessionLoadTimeText(*_load.loadTimeMs)));
    _spinner->setVisible(_load.loading);
    _controls.refreshButton->setStyleSheet(_load.refreshing ? QStringLiteral("color:#14B8A6") : QString());
    _controls.exportButton->setEnabled(!_load.exporting && !_load.loading);
    _controls.exportButton->setText(accessionPageText(_load.exporting ? t.preparingExport : t.exportAction));

    const bool smartChosen = _query.smartList != "all";
    const QString smartLabel = accessionPageText(t.smartList) + (smartChosen ? QStringLiteral(" (1)") : QString());
    _smartListButton->setText(smartLabel);
    _smartPanelLabel->setText(smartLabel);
    const int filterCount = _query.activeFilterCount();
    _controls.filtersButton->setText(accessionPageText(t.filters) +
                            (filterCount > 0 ? QStringLiteral(" (%1)").arg(filterCount) : QString()));
    // Outlined pills: accent text, border and a light accent fill while active, a neutral border otherwise.
    const QString active = QStringLiteral("QPushButton{color:#14B8A6;border:1px solid #14B8A6;"
                                          "background:rgba(20,184,166,0.08);border-radius:16px;min-height:40px}");
    const QString inactive = QStringLiteral("QPushButton{color:palette(text);border:1px solid rgba(100,116,139,0.45);"
                                            "background:transparent;border-radius:16px;min-height:40px}");
    _smartListButton->setStyleSheet(_showSmartLists || smartChosen ? active : inactive);
    _controls.filtersButton->setStyleSheet(_showFilters || filterCount > 0 ? active : inactive);
    _smartPanel->setVisible(_showSmartLists);
    const auto& keys = accessionSmartListKeys();
    for (std::size_t i = 0; i < _smartChips.size(); ++i) _smartChips[i]->setChecked(keys[i] == _query.smartList);
    _clearSmartButton->setEnabled(smartChosen);
    _controls.filterPanel->setVisible(_showFilters);
    _filterPill->setText(filterCount == 0 ? accessionPageText(t.fieldAll)
                                          : QString::fromStdString(fillCollectionsText(
                                                t.filtersActive, {{"count", std::to_string(filterCount)}})));
    _controls.clearFiltersButton->setVisible(filterCount > 0);
    rebuildFilterOptions();

    _banner->setVisible(_feedbackMessage.has_value());
    if (_feedbackMessage) {
        _bannerText->setText((_feedbackIsError ? QStringLiteral("\u26A0 ") : QStringLiteral("\u2713 ")) +
                             *_feedbackMessage);
        _banner->setStyleSheet(_feedbackIsError ? QStringLiteral("QFrame{color:#EF4444;font-weight:800}")
                                                : QStringLiteral("QFrame{color:#14B8A6;font-weight:800}"));
    }

    AccessionRegisterTable::State table;
    table.rows = _rows;
    table.query = _query.search;
    table.ticked = _selection.tickedOn(_rows);
    table.sortKey = _query.sortKey;
    table.sortAscending = _query.sortAscending;
    _table->setState(std::move(table));

    DataPaginationState paging;
    paging.page = _pageIndex;
    paging.lastPage = accessionRegisterPageCount(_load.total, _pageSize);
    paging.perPage = _pageSize;
    paging.total = _load.total;
    paging.loading = _load.loading;
    _controls.pagination->setState(paging);
    _emptyBox->setVisible(_rows.empty() && !_load.loading);

    const std::int64_t selected = selectedCount();
    _selectionBar.label->setText(
        QString::fromStdString(fillCollectionsText(t.selectedCount, {{"count", std::to_string(selected)}})));
    for (QPushButton* button : _selectionBar.buttons) button->setEnabled(!_load.exporting);
    // PDF is offered where the printing layer has given the builder its writer.
    _selectionBar.buttons[2]->setVisible(ReportExportBuilder::pdfWriter() != nullptr);
    _overlay->setVisibleBar(selected > 0);
    emit stateChanged();
}

// --- Loading --------------------------------------------------------------------------------

void AccessionRegisterPage::loadRows() { loadRowsThen({}); }

void AccessionRegisterPage::loadRowsThen(std::function<void(bool)> done) {
    if (!_ready || !_services.listRegister) {
        if (done) done(false);
        return;
    }
    _load.loading = true;
    rebuild();
    auto list = _services.listRegister;
    const AccessionRegisterQuery query = _query;
    const std::string library = effectiveLibraryId();
    const int limit = _pageSize;
    const int offset = _pageSize * _pageIndex;
    auto watch = std::make_shared<QElapsedTimer>();
    watch->start();
    QPointer<AccessionRegisterPage> self(this);
    // Only the newest load is shown, and its end clears the loading flag.
    runInBackground(
        this, [list, query, library, limit, offset] { return list(query, library, limit, offset); },
        [self, watch, done](AccessionRegisterPageAnswer answer) {
            self->_rows = answer.items.is_array() ? std::move(answer.items) : Json::array();
            self->_load.total = answer.total;
            self->_load.loadTimeMs = watch->elapsed();
            self->_load.loading = false;
            self->rebuild();
            if (done) done(true);
        },
        [self, done](std::exception_ptr failure) {
            SupportLogger::error(kAccessionPageSource, "loadRows", failureLogText(failure));
            self->_load.loading = false;
            // A search or filter over its bound says so; anything else keeps the page's own sentence.
            const auto refusal = field_bounds::filterRefusalText(failure);
            self->showFeedback(accessionPageText(refusal ? *refusal : self->texts().loadFailed), true);
            if (done) done(false);
        },
        {&_loads});
}

void AccessionRegisterPage::loadLibraries() {
    if (!_ready || !_services.loadLibraries) return;
    auto load = _services.loadLibraries;
    const std::string active = _services.activeLibraryId ? _services.activeLibraryId() : std::string();
    QPointer<AccessionRegisterPage> self(this);
    runInBackground(
        this, [load] { return load(); },
        [self](std::vector<Library> libraries) {
            self->_libraries = std::move(libraries);
            self->rebuild();
        },
        [self, active](std::exception_ptr) {
            // The filter still offers the library the page works in.
            Library fallback;
            fallback.id = active.empty() ? std::string("main-library") : active;
            fallback.tenantId = "local-organization";
            fallback.name = "Main Library";
            fallback.isMain = true;
            self->_libraries = {fallback};
            self->rebuild();
        },
        {&_libraryLoads});
}

void AccessionRegisterPage::refresh() {
    _load.refreshing = true;
    rebuild();
    QPointer<AccessionRegisterPage> self(this);
    loadRowsThen([self](bool succeeded) {
        if (!self) return;
        self->_load.refreshing = false;
        if (succeeded) self->showFeedback(accessionPageText(self->texts().refreshed));
        else self->rebuild();
    });
}

void AccessionRegisterPage::scopeChanged() {
    if (!_services.scopeKey) return;
    const std::string key = _services.scopeKey();
    if (_scopeKey && *_scopeKey != key) {
        _query.libraryFilter.clear();
        _pageIndex = 0;
        _selection.clear();
        _scopeKey = key;
        loadLibraries();
        loadRows();
        rebuild();
        return;
    }
    _scopeKey = key;
}

// --- Handlers -------------------------------------------------------------------------------

void AccessionRegisterPage::requestChanged(bool clearsSelection) {
    _pageIndex = 0;
    if (clearsSelection) _selection.clear();
    rebuild();
    loadRows();
}

void AccessionRegisterPage::applySearch() {
    _query.search = _controls.searchBox->text().trimmed().toStdString();
    requestChanged(true);
}

void AccessionRegisterPage::setSearchField(const std::string& key) {
    _query.searchField = key;
    rebuild();
}

void AccessionRegisterPage::setSearchMatch(const std::string& key) {
    _query.searchMatch = key;
    rebuild();
}

void AccessionRegisterPage::chooseSmartList(const std::string& key) {
    _query.smartList = key;
    if (key == "gaps") {
        QPointer<AccessionRegisterPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->openGaps();
        });
    }
    requestChanged(true);
}

void AccessionRegisterPage::clearSmartList() {
    _query.smartList = "all";
    requestChanged(true);
}

void AccessionRegisterPage::toggleSmartLists() {
    _showSmartLists = !_showSmartLists;
    if (_showSmartLists) _showFilters = false;
    rebuild();
}

void AccessionRegisterPage::toggleFilters() {
    _showFilters = !_showFilters;
    if (_showFilters) _showSmartLists = false;
    rebuild();
}

void AccessionRegisterPage::changeFilter(const std::string& name, const std::string& value) {
    if (name == "libraryId") _query.libraryFilter = value;
    else if (name == "materialType") {
        _query.materialType = value;
        _query.category.clear();
    } else if (name == "status") _query.status = value;
    else if (name == "shelfLocation") _query.shelfLocation = value;
    else if (name == "vendor") _query.vendor = value;
    else if (name == "accessionPrefix") _query.accessionPrefix = value;
    else if (name == "includeBlank") _query.includeBlank = value == "true";
    else return;
    requestChanged(false);
}

void AccessionRegisterPage::setCategoryFilter(const std::string& value) {
    _query.category = value;
    requestChanged(true);
}

void AccessionRegisterPage::clearFilters() {
    _query.clearFilters();
    requestChanged(true);
}

void AccessionRegisterPage::toggleSort(const std::string& key) {
    _query.toggleSort(key);
    requestChanged(true);
}

void AccessionRegisterPage::goToPage(int page) {
    if (_load.loading) return;
    _pageIndex = std::max(page, 0);
    rebuild();
    loadRows();
}

void AccessionRegisterPage::setPageSize(int size) {
    if (_load.loading) return;
    _pageSize = std::clamp(size, 1, 100);
    requestChanged(false);
}

void AccessionRegisterPage::tickRow(const Json& row, bool ticked) {
    _selection.tick(accessionRowId(row), ticked);
    rebuild();
}

void AccessionRegisterPage::tickAll(bool ticked) {
    _selection.tickAll(ticked);
    rebuild();
}

void AccessionRegisterPage::clearSelection() {
    _selection.clear();
    rebuild();
}

std::int64_t AccessionRegisterPage::selectedCount() const { return _selection.count(_load.total); }

// --- Feedback -------------------------------------------------------------------------------

void AccessionRegisterPage::showFeedback(const QString& message, bool error) {
    _feedbackMessage = message;
    _feedbackIsError = error;
    // A newer message replaces the shown one and gets the full time.
    _feedbackTimer.start();
    rebuild();
}

void AccessionRegisterPage::closeFeedback() {
    _feedbackTimer.stop();
    _feedbackMessage.reset();
    rebuild();
}

}  // namespace shelvora

#include "moc_accession_register_page.cpp"
