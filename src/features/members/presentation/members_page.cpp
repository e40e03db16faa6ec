#include "features/members/presentation/members_page.h"

#include "features/members/presentation/member_import_dialog.h"

#include <algorithm>
#include <array>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QFrame>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/backend/unavailable_library_staff_services.h"
#include "core/services/backend/unavailable_member_services.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_item_load_state.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/table_icons.h"
#include "core/widgets/width_watch.h"
#include "core/widgets/operational_table_view.h"
#include "features/members/domain/member_field_vocabulary.h"
#include "features/members/domain/member_table_columns.h"
#include "core/localization/member_form_texts.h"
#include "features/members/presentation/member_card_views.h"
#include "features/members/presentation/member_cell_delegate.h"
#include "features/members/presentation/members_page_texts.h"
#include "features/members/presentation/members_table_model.h"

namespace shelvora {

namespace {

// Below this width the members show as a one-column list instead of the table.
constexpr int kMembersListBreakpoint = 640;

QString membersFixedSearchLabel(const std::string& key) {
    if (key == "all") return membersText(&MemberPageTexts::allData);
    if (key == "member_type") return membersText(&MemberPageTexts::memberType);
    if (key == "membership_plan") return membersText(&MemberPageTexts::membershipPlan);
    if (key == "libraries") return membersText(&MemberPageTexts::libraries);
    if (key == "membership_expiry_date") return membersText(&MemberPageTexts::expiryDate);
    if (key == "created_at") return membersText(&MemberPageTexts::createdAt);
    if (key == "status") return membersText(&MemberPageTexts::status);
    return QString::fromStdString(memberFieldLabel(key, "", LocalizationScope::current().language()));
}

void setComboItems(QComboBox* box, const std::vector<std::pair<QString, QString>>& items) {
    const QString current = box->currentData().toString();
    box->clear();
    for (const auto& [label, value] : items) box->addItem(label, value);
    const int index = box->findData(current);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

// The smart lists in bar order with their labels.
constexpr std::array<std::pair<std::string_view, std::string_view MemberPageTexts::*>, 7> kMemberSmartLists{{
    {"all", &MemberPageTexts::smartAll},
    {"active", &MemberPageTexts::smartActive},
    {"expired", &MemberPageTexts::smartExpired},
    {"expiring_soon", &MemberPageTexts::smartExpiringSoon},
    {"missing_photo", &MemberPageTexts::missingPhoto},
    {"missing_phone", &MemberPageTexts::missingPhone},
    {"recently_added", &MemberPageTexts::smartRecentlyAdded},
}};

QString comboValue(const QComboBox* box) {
    const QString value = box->currentData().toString();
    return value.isEmpty() ? QStringLiteral("all") : value;
}

}  // namespace

MembersPage::MembersPage(AppConfig& config, std::function<void()> onClose, MembersPageServices services,
                         QWidget* parent)
    : QWidget(parent), _config(config), _onClose(std::move(onClose)), _services(std::move(services)) {
    setObjectName("members-page");
    if (!_services.importDialog) _services.importDialog = MemberImportDialog::open;
    buildLayout();
    retranslate();
    renderMembers();
    _contextKey = contextKey();
    auto* notifier = new AppConfigNotifier(_config, this);
    connect(notifier, &AppConfigNotifier::changed, this, &MembersPage::contextChanged);
    load(true);
}

std::string MembersPage::contextKey() const {
    return std::string(_config.mode() == AppMode::Cloud ? "cloud" : "local") + "|" + _config.tenantId().value_or("") +
           "|" + _config.activeLibraryId().value_or("");
}

void MembersPage::contextChanged() {
    const std::string key = contextKey();
    if (key == _contextKey) return;
    _contextKey = key;
    _query.libraryFilter = "all";
    _query.page = 0;
    _selection.clear();
    _lookupTenantId.clear();
    _fillingChoices = true;
    _libraryFilter->setCurrentIndex(0);
    _fillingChoices = false;
    renderSelection();
    load(true);
}

MembersPage::~MembersPage() = default;

// Without the application's backend the services refuse on the worker (their failure shows on
// the page) instead of failing a cast on the UI thread.
std::shared_ptr<MemberService> MembersPage::memberService() const {
    if (_services.members) return _services.members();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    auto service = manager ? manager->members() : nullptr;
    return service ? service : std::make_shared<UnavailableMemberService>();
}

std::shared_ptr<LibraryService> MembersPage::libraryService() const {
    if (_services.library) return _services.library();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    auto service = manager ? manager->library() : nullptr;
    return service ? service : std::make_shared<UnavailableLibraryService>();
}

void MembersPage::buildLayout() {
    // The standard workspace header (back, organization, library, inbox, profile) over the page.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPageHeaderOptions headerOptions;
    headerOptions.onBack = [this] {
        if (_onClose) _onClose();
    };
    headerOptions.library = _services.library;
    auto* pageHeader = new MainPageHeader(_config, std::move(headerOptions), this);
    // The header never holds the page wider than the window: narrow windows show the list.
    pageHeader->setSizePolicy(QSizePolicy::Ignored, pageHeader->sizePolicy().verticalPolicy());
    outer->addWidget(pageHeader);
    auto* root = new QVBoxLayout;
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);
    outer->addLayout(root, 1);

    // Header card: the title block, then Refresh, Import Members, Add Member and the view toggle.
    _headerCard = new QFrame(this);
    _headerCard->setObjectName("members-header");
    // The cards narrow past their wide arrangement's minimum, so they can reach the narrow one.
    _headerCard->setMinimumWidth(1);
    _headerGrid = new QGridLayout(_headerCard);
    _headerGrid->setContentsMargins(0, 0, 0, 0);
    _headerGrid->setHorizontalSpacing(10);
    _headerGrid->setVerticalSpacing(10);
    _titleBlock = new QWidget(_headerCard);
    auto* titleRow = new QHBoxLayout(_titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    _iconTile = new QLabel(_titleBlock);
    _iconTile->setObjectName("members-icon-tile");
    _iconTile->setFixedSize(52, 52);
    _iconTile->setAlignment(Qt::AlignCenter);
    _controls.title = new QLabel(_titleBlock);
    _controls.title->setObjectName("members-title");
    _controls.title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:900;"));
    _controls.totalPill = new QLabel(_titleBlock);
    _controls.totalPill->setObjectName("members-totals");
    _controls.loadTimePill = new QLabel(_titleBlock);
    _controls.loadTimePill->setObjectName("members-load-time");
    _controls.loadTimePill->hide();
    // The icon tile and the two metric pills in the accent colour.
    _iconTile->setPixmap(TableIcons::person(28, QColor(0x0f, 0x76, 0x6e)));
    _iconTile->setStyleSheet(QStringLiteral("QLabel{background:rgba(20,184,166,0.14);border-radius:14px;}"));
    for (QLabel* pill : {_controls.totalPill, _controls.loadTimePill}) {
        pill->setStyleSheet(QStringLiteral("QLabel{color:#0f766e;background:rgba(20,184,166,0.10);"
                                           "border:1px solid rgba(20,184,166,0.35);border-radius:11px;"
                                           "padding:2px 10px;font-weight:800;}"));
    }
    titleRow->addWidget(_iconTile);
    titleRow->addWidget(_controls.title);
    titleRow->addWidget(_controls.totalPill, 0, Qt::AlignVCenter);
    titleRow->addWidget(_controls.loadTimePill, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    _controls.refreshButton = new QPushButton(_headerCard);
    _controls.refreshButton->setObjectName("members-refresh");
    AppTheme::setButtonVariant(_controls.refreshButton, ButtonVariant::Secondary);
    connect(_controls.refreshButton, &QPushButton::clicked, this, &MembersPage::refresh);
    _importButton = new QPushButton(_headerCard);
    _importButton->setObjectName("members-import");
    AppTheme::setButtonVariant(_importButton, ButtonVariant::Secondary);
    connect(_importButton, &QPushButton::clicked, this, &MembersPage::openImport);
    _addButton = new QPushButton(_headerCard);
    _addButton->setObjectName("members-add");
    connect(_addButton, &QPushButton::clicked, this, [this] { openForm(); });
    _viewToggle = new CollectionViewToggle(QString::fromStdString(_viewMode),
                                           [this](const QString& mode) { saveViewMode(mode.toStdString()); }, false,
                                           std::nullopt, _headerCard);
    _viewToggle->setObjectName("members-view-toggle");
    root->addWidget(_headerCard);

    // Search card: "Search by", the match mode, the box with its buttons, Smart List and Filters.
    _searchCard = new QWidget(this);
    _searchCard->setObjectName("members-search-card");
    _searchCard->setMinimumWidth(1);
    auto* search = new FlowLayout(_searchCard, 12, 10);
    search->setContentsMargins(0, 0, 0, 0);
    _searchField = new QComboBox(_searchCard);
    _searchField->setObjectName("members-search-field");
    _searchMatch = new QComboBox(_searchCard);
    _searchMatch->setObjectName("members-search-match");
    _searchGroup = new QWidget(_searchCard);
    auto* searchRow = new QHBoxLayout(_searchGroup);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(8);
    _controls.searchBox = new QLineEdit(_searchGroup);
    field_limits::limitSearchField(_controls.searchBox);
    _controls.searchBox->setObjectName("members-search");
    _controls.searchBox->setClearButtonEnabled(true);
    // Enter searches, so a card scanned into the box (digits, then Enter) finds its member.
    connect(_controls.searchBox, &QLineEdit::returnPressed, this, &MembersPage::runSearch);
    _controls.searchButton = new QPushButton(_searchGroup);
    _controls.searchButton->setObjectName("members-search-button");
    connect(_controls.searchButton, &QPushButton::clicked, this, &MembersPage::runSearch);
    _controls.clearSearchButton = new QPushButton(_searchGroup);
    _controls.clearSearchButton->setObjectName("members-clear-search");
    AppTheme::setButtonVariant(_controls.clearSearchButton, ButtonVariant::Text);
    connect(_controls.clearSearchButton, &QPushButton::clicked, this, &MembersPage::clearSearch);
    searchRow->addWidget(_controls.searchBox, 1);
    searchRow->addWidget(_controls.clearSearchButton);
    searchRow->addWidget(_controls.searchButton);
    _smartListButton = new QPushButton(_searchCard);
    _smartListButton->setObjectName("members-smart-list");
    AppTheme::setButtonVariant(_smartListButton, ButtonVariant::Secondary);
    connect(_smartListButton, &QPushButton::clicked, this, &MembersPage::toggleSmartListPanel);
    _controls.filtersButton = new QPushButton(_searchCard);
    _controls.filtersButton->setObjectName("members-filters");
    AppTheme::setButtonVariant(_controls.filtersButton, ButtonVariant::Secondary);
    connect(_controls.filtersButton, &QPushButton::clicked, this, &MembersPage::toggleFilterPanel);
    for (QWidget* widget : {static_cast<QWidget*>(_searchField), static_cast<QWidget*>(_searchMatch), _searchGroup,
                            static_cast<QWidget*>(_smartListButton), static_cast<QWidget*>(_controls.filtersButton)}) {
        search->addWidget(widget);
    }
    root->addWidget(_searchCard);

    // Filter panel: status, member type, plan and library, applied as soon as one is chosen.
    _controls.filterPanel = new QFrame(this);
    _controls.filterPanel->setObjectName("members-filter-panel");
    AppTheme::setCard(_controls.filterPanel);
    _controls.filterPanel->setMinimumWidth(1);
    auto* filters = new FlowLayout(_controls.filterPanel, 12, 10);
    filters->setContentsMargins(12, 10, 12, 10);
    _statusFilter = new QComboBox(_controls.filterPanel);
    _typeFilter = new QComboBox(_controls.filterPanel);
    _planFilter = new QComboBox(_controls.filterPanel);
    _libraryFilter = new QComboBox(_controls.filterPanel);
    _statusFilter->setObjectName("members-status-filter");
    _typeFilter->setObjectName("members-type-filter");
    _planFilter->setObjectName("members-plan-filter");
    _libraryFilter->setObjectName("members-library-filter");
    for (QComboBox* box : {_statusFilter, _typeFilter, _planFilter, _libraryFilter}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { filterChanged(); });
        filters->addWidget(box);
    }
    _controls.clearFiltersButton = new QPushButton(_controls.filterPanel);
    AppTheme::setButtonVariant(_controls.clearFiltersButton, ButtonVariant::Text);
    connect(_controls.clearFiltersButton, &QPushButton::clicked, this, [this] {
        _fillingChoices = true;
        for (QComboBox* box : {_statusFilter, _typeFilter, _planFilter, _libraryFilter}) box->setCurrentIndex(0);
        _fillingChoices = false;
        filterChanged();
    });
    _controls.filtersDone = new QPushButton(_controls.filterPanel);
    connect(_controls.filtersDone, &QPushButton::clicked, this, [this] {
        _controls.filterPanel->hide();
        renderFilterButtons();
    });
    filters->addWidget(_controls.clearFiltersButton);
    filters->addWidget(_controls.filtersDone);
    _controls.filterPanel->hide();
    root->addWidget(_controls.filterPanel);
    arrangeHeader(1200);
    arrangeSearchCard(1200);
    WidthWatch::follow(_headerCard, [this](int width) { arrangeHeader(width); });
    WidthWatch::follow(_searchCard, [this](int width) { arrangeSearchCard(width); });
    WidthWatch::follow(_controls.filterPanel, [this](int width) { arrangeFilterPanel(width); });

    // The smart-list bar: one chip per list, the current one filled.
    _smartBar = new QFrame(this);
    _smartBar->setObjectName("members-smart-list-bar");
    AppTheme::setCard(static_cast<QFrame*>(_smartBar));
    auto* smart = new QHBoxLayout(_smartBar);
    smart->setContentsMargins(12, 8, 12, 8);
    _smartHeading = new QLabel(_smartBar);
    _smartHeading->setStyleSheet(QStringLiteral("font-weight:800;"));
    smart->addWidget(_smartHeading);
    auto* chipStrip = new QWidget(_smartBar);
    auto* chipRow = new QHBoxLayout(chipStrip);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    for (const auto& [key, label] : kMemberSmartLists) {
        auto* chip = new QPushButton(chipStrip);
        chip->setObjectName(QStringLiteral("members-smart-") + QString::fromUtf8(key.data(), static_cast<int>(key.size())));
        chip->setCheckable(true);
        const std::string chosen(key);
        connect(chip, &QPushButton::clicked, this, [this, chosen] { chooseSmartList(chosen); });
        chipRow->addWidget(chip);
        _smartChips.emplace_back(chosen, chip);
    }
    auto* chipScroll = new QScrollArea(_smartBar);
    chipScroll->setWidget(chipStrip);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(chipStrip->sizeHint().height() + 14);
    smart->addWidget(chipScroll, 1);
    _smartClear = new QPushButton(_smartBar);
    AppTheme::setButtonVariant(_smartClear, ButtonVariant::Text);
    connect(_smartClear, &QPushButton::clicked, this, [this] { chooseSmartList("all"); });
    _smartDone = new QPushButton(_smartBar);
    connect(_smartDone, &QPushButton::clicked, this, [this] {
        _smartBar->hide();
        renderSmartList();
    });
    smart->addWidget(_smartClear);
    smart->addWidget(_smartDone);
    _smartBar->hide();
    root->addWidget(_smartBar);

    _banner = new QLabel(this);
    _banner->setObjectName("members-banner");
    _banner->setWordWrap(true);
    _banner->hide();
    root->addWidget(_banner);

    _batchBar = new QWidget(this);
    _batchBar->setObjectName("members-batch-bar");
    _batchBar->setMinimumWidth(1);
    // The batch actions wrap onto more lines on narrow windows.
    auto* batch = new FlowLayout(_batchBar, 8, 8);
    batch->setContentsMargins(0, 0, 0, 0);
    _batchCount = new QLabel(_batchBar);
    _selectAllButton = new QPushButton(_batchBar);
    connect(_selectAllButton, &QPushButton::clicked, this, &MembersPage::selectAllFiltered);
    _clearSelectionButton = new QPushButton(_batchBar);
    connect(_clearSelectionButton, &QPushButton::clicked, this, &MembersPage::clearSelection);
    _batchEditButton = new QPushButton(_batchBar);
    connect(_batchEditButton, &QPushButton::clicked, this, &MembersPage::openBatchEdit);
    _controls.exportButton = new QPushButton(_batchBar);
    connect(_controls.exportButton, &QPushButton::clicked, this, &MembersPage::exportSelection);
    _deleteButton = new QPushButton(_batchBar);
    connect(_deleteButton, &QPushButton::clicked, this, &MembersPage::openBatchDelete);
    _cardListButton = new QPushButton(_batchBar);
    _cardListButton->setObjectName("members-card-list");
    connect(_cardListButton, &QPushButton::clicked, this, &MembersPage::openCreateCardList);
    batch->addWidget(_batchCount);
    for (QPushButton* button :
         {_selectAllButton, _clearSelectionButton, _batchEditButton, _controls.exportButton, _cardListButton, _deleteButton}) {
        batch->addWidget(button);
    }
    _batchBar->hide();
    root->addWidget(_batchBar);

    _pageTick = new QCheckBox(this);
    _pageTick->setObjectName("members-page-tick");
    connect(_pageTick, &QCheckBox::clicked, this, [this] { togglePage(); });
    root->addWidget(_pageTick);

    _views = new QStackedWidget(this);
    _model = new MembersTableModel(this);
    _model->setSelection(&_selection);
    auto* table = new OperationalTableView(_views);
    table->setFixedRowHeight(40);
    _table = table;
    _table->setObjectName("members-table");
    _table->setModel(_model);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->horizontalHeader()->setSectionsMovable(true);
    _table->horizontalHeader()->setSectionsClickable(true);
    _table->verticalHeader()->hide();
    connect(_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const auto& members = _model->members();
        if (index.row() >= static_cast<int>(members.size())) return;
        const Member& member = members[static_cast<std::size_t>(index.row())];
        // A press on a copy icon copied the value; it opens nothing.
        if (_matchDelegate->takeCopyClick()) return;
        // The tick column selects; a click elsewhere on the row opens the member.
        if (index.column() == 0) {
            toggleMember(member.id);
        } else if (_config.hasPermission("members.update")) {
            openForm(member);
        }
    });
    new TableRowContextMenu(_table, [this](int row) { return rowMenu(row); });
    // The applied search is marked in every text cell but the tick and the status.
    _matchDelegate = new MemberCellDelegate(this);
    _matchDelegate->setBusy([this](const QString& memberId) { return isBusy(memberId.toStdString()); });
    _matchDelegate->setHighlights([this](const QModelIndex& index) {
        if (index.model() != _model) return true;
        const auto& columns = _model->columns();
        const int column = index.column() - 1;
        return column >= 0 && column < static_cast<int>(columns.size()) &&
               columns[static_cast<std::size_t>(column)].key != "status";
    });
    _table->setItemDelegate(_matchDelegate);
    connect(_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section <= 0) return;
        const auto& columns = _model->columns();
        if (section > static_cast<int>(columns.size())) return;
        sortByColumn(memberSortIndexForKey(columns[static_cast<std::size_t>(section - 1)].key, fieldColumns()));
    });
    _list = new QListWidget(_views);
    _list->setObjectName("members-list");
    _list->setItemDelegate(_matchDelegate);
    _list->setSpacing(4);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        toggleMember(item->data(Qt::UserRole).toString().toStdString());
    });
    connect(_table->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { columnMoved(); });
    _grid = new QListWidget(_views);
    _grid->setObjectName("members-grid");
    _grid->setViewMode(QListView::IconMode);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setMovement(QListView::Static);
    _grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _grid->setSelectionMode(QAbstractItemView::NoSelection);
    WidthWatch::follow(_grid->viewport(), [this](int) { sizeGridTiles(); });
    // The tile's checkbox ticks; a tap elsewhere on the tile opens the member's overview.
    connect(_grid, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const std::string id = item->data(Qt::UserRole).toString().toStdString();
        for (const auto& member : _model->members()) {
            if (member.id == id) {
                openMember360(member);
                return;
            }
        }
    });
    _empty = new QLabel(_views);
    _empty->setAlignment(Qt::AlignCenter);
    _views->addWidget(_table);
    _views->addWidget(_list);
    _views->addWidget(_grid);
    _views->addWidget(_empty);
    root->addWidget(_views, 1);

    DataPaginationOptions pagerOptions;
    pagerOptions.compactOnNarrow = true;
    pagerOptions.onPageChanged = [this](int page) { goToPage(page); };
    pagerOptions.onPerPageChanged = [this](int size) { setPageSize(size); };
    _controls.pagination = new DataPagination({}, std::move(pagerOptions), this);
    root->addWidget(_controls.pagination);
}

void MembersPage::retranslate() {
    _controls.title->setText(membersText(&MemberPageTexts::title));
    _addButton->setText(membersText(&MemberPageTexts::addMember));
    _cardListButton->setText(LocalizationScope::text(memberFormTexts(LocalizationScope::current()).createCardList));
    _controls.refreshButton->setText(membersText(&MemberPageTexts::refresh));
    _importButton->setText(membersText(&MemberPageTexts::importMembers));
    _controls.filtersDone->setText(membersText(&MemberPageTexts::done));
    _controls.searchBox->setPlaceholderText(membersText(&MemberPageTexts::searchHint));
    _controls.searchButton->setText(membersText(&MemberPageTexts::search));
    _controls.clearSearchButton->setText(membersText(&MemberPageTexts::clearSearch));
    _controls.clearFiltersButton->setText(membersText(&MemberPageTexts::clearFilters));
    _clearSelectionButton->setText(membersText(&MemberPageTexts::clearSelection));
    _batchEditButton->setText(membersText(&MemberPageTexts::batchEdit));
    _deleteButton->setText(membersText(&MemberPageTexts::deleteAction));
    _empty->setText(membersText(&MemberPageTexts::noMembers));
    _smartListButton->setText(membersText(&MemberPageTexts::smartList));
    _smartHeading->setText(membersText(&MemberPageTexts::smartList));
    for (std::size_t index = 0; index < _smartChips.size(); ++index) {
        _smartChips[index].second->setText(membersText(kMemberSmartLists[index].second));
    }
    _smartClear->setText(membersText(&MemberPageTexts::clearFilters));
    _smartDone->setText(membersText(&MemberPageTexts::done));
    renderSmartList();
    renderFilterButtons();
    _fillingChoices = true;
    setComboItems(_searchMatch, {{membersText(&MemberPageTexts::matchContains), "contains"},
                                 {membersText(&MemberPageTexts::matchStartsWith), "starts_with"},
                                 {membersText(&MemberPageTexts::matchEndsWith), "ends_with"},
                                 {membersText(&MemberPageTexts::matchExact), "exact"}});
    _fillingChoices = false;
    fillSearchFields();
    fillFilterChoices();
    renderSelection();
}

void MembersPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        renderMembers();
    }
}

void MembersPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayoutMode();
}

bool MembersPage::showsList() const { return width() < kMembersListBreakpoint; }

void MembersPage::updateLayoutMode() {
    if (_model->members().empty()) {
        _views->setCurrentWidget(_empty);
    } else {
        QWidget* shown = _table;
        if (showsList()) {
            shown = _list;
        } else if (_viewMode == "grid") {
            shown = _grid;
        }
        if (shown == _list || shown == _grid) fillCards(static_cast<QListWidget*>(shown));
        if (shown == _grid) sizeGridTiles();
        _views->setCurrentWidget(shown);
    }
    _viewToggle->setValue(QString::fromStdString(_viewMode));
}

std::vector<MemberTypeField> MembersPage::fieldColumns() const { return memberTableFieldColumns(_memberTypes); }

void MembersPage::fillSearchFields() {
    std::vector<std::pair<QString, QString>> items;
    const AppLanguage language = LocalizationScope::current().language();
    for (const auto& item : memberSearchFieldItems(fieldColumns())) {
        const QString label = item.fieldLabel.empty() && memberFieldKeyLabel(item.key, language) == std::nullopt
                                  ? membersFixedSearchLabel(item.key)
                                  : QString::fromStdString(memberFieldLabel(item.key, item.fieldLabel, language));
        items.emplace_back(label, QString::fromStdString(item.key));
    }
    _fillingChoices = true;
    setComboItems(_searchField, items);
    _fillingChoices = false;
}

void MembersPage::fillFilterChoices() {
    _fillingChoices = true;
    setComboItems(_statusFilter, {{membersText(&MemberPageTexts::allStatuses), "all"},
                                  {membersText(&MemberPageTexts::statusActive), "active"},
                                  {membersText(&MemberPageTexts::statusInactive), "inactive"},
                                  {membersText(&MemberPageTexts::statusBlocked), "blocked"},
                                  {membersText(&MemberPageTexts::statusExpired), "expired"}});
    std::vector<std::pair<QString, QString>> types{{membersText(&MemberPageTexts::allMemberTypes), "all"}};
    for (const auto& type : _memberTypes) types.emplace_back(QString::fromStdString(type.name), QString::fromStdString(type.id));
    setComboItems(_typeFilter, types);
    std::vector<std::pair<QString, QString>> plans{{membersText(&MemberPageTexts::allPlans), "all"}};
    for (const auto& plan : _membershipPlans) plans.emplace_back(QString::fromStdString(plan.name), QString::fromStdString(plan.id));
    setComboItems(_planFilter, plans);
    std::vector<std::pair<QString, QString>> libraries{{membersText(&MemberPageTexts::allLibraries), "all"}};
    for (const auto& library : _libraries) {
        libraries.emplace_back(QString::fromStdString(library.name), QString::fromStdString(library.id));
    }
    setComboItems(_libraryFilter, libraries);
    _fillingChoices = false;
}

void MembersPage::filterChanged() {
    if (_fillingChoices) return;
    _query.statusFilter = comboValue(_statusFilter).toStdString();
    _query.memberTypeFilter = comboValue(_typeFilter).toStdString();
    _query.membershipPlanFilter = comboValue(_planFilter).toStdString();
    _query.libraryFilter = comboValue(_libraryFilter).toStdString();
    _query.page = 0;
    _selection.clear();
    renderFilterButtons();
    renderSelection();
    load(false);
}

void MembersPage::runSearch() {
    if (_reloading) return;
    const std::string field = comboValue(_searchField).toStdString();
    const std::string match = _searchMatch->currentData().toString().toStdString();
    if (!_query.applySearch(_controls.searchBox->text().toStdString(), field, match.empty() ? "contains" : match)) return;
    _selection.clear();
    renderSelection();
    load(false);
}

void MembersPage::clearSearch() {
    if (_reloading) return;
    _controls.searchBox->clear();
    _fillingChoices = true;
    _searchField->setCurrentIndex(0);
    _searchMatch->setCurrentIndex(0);
    _fillingChoices = false;
    const bool reload = _query.clearSearch();
    _selection.clear();
    renderSelection();
    if (reload) load(false);
}

void MembersPage::refresh() {
    if (_reloading || _load.refreshing) return;
    _load.refreshing = true;
    showStatus({});
    load(false);
}

void MembersPage::goToPage(int page) {
    if (_reloading) return;
    _query.page = std::clamp(page, 0, _query.pageCount(_load.total) - 1);
    load(false);
}

void MembersPage::setPageSize(int size) {
    if (_reloading || size <= 0) return;
    _query.pageSize = size;
    _query.page = 0;
    load(false);
}

void MembersPage::sortByColumn(int index) {
    if (_reloading) return;
    _query.sortBy(index);
    _selection.clear();
    renderSelection();
    load(false);
}

void MembersPage::toggleMember(const std::string& memberId) {
    _selection.toggle(memberId);
    renderSelection();
}

void MembersPage::togglePage() {
    _selection.togglePage(_model->memberIds());
    renderSelection();
}

void MembersPage::selectAllFiltered() {
    _selection.selectAllFiltered();
    renderSelection();
}

void MembersPage::clearSelection() {
    _selection.clear();
    renderSelection();
}

void MembersPage::toggleSmartListPanel() {
    _smartBar->setVisible(_smartBar->isHidden());
    renderSmartList();
}

void MembersPage::chooseSmartList(const std::string& key) {
    // Choosing the current list again reloads it.
    if (_reloading) return;
    _query.smartList = key;
    _query.page = 0;
    _selection.clear();
    renderSelection();
    renderSmartList();
    load(false);
}

QPushButton* MembersPage::smartListChip(const std::string& key) const {
    for (const auto& [chipKey, chip] : _smartChips) {
        if (chipKey == key) return chip;
    }
    return nullptr;
}

void MembersPage::renderSmartList() {
    for (const auto& [key, chip] : _smartChips) {
        const bool current = key == _query.smartList;
        chip->setChecked(current);
        AppTheme::setButtonVariant(chip, current ? ButtonVariant::Primary : ButtonVariant::Secondary);
    }
    _smartClear->setEnabled(_query.smartList != "all");
    // Drawn in the primary colour while the bar is open or a list narrows the members.
    const bool marked = !_smartBar->isHidden() || _query.smartList != "all";
    _smartListButton->setProperty("active", marked);
    AppTheme::setButtonVariant(_smartListButton, marked ? ButtonVariant::Primary : ButtonVariant::Secondary);
}

const std::vector<Member>& MembersPage::members() const { return _model->members(); }

QString MembersPage::bannerText() const { return _bannerText; }

void MembersPage::showError(const QString& text) {
    _bannerText = text;
    _bannerIsError = true;
    _banner->setText(text);
    _banner->setProperty("error", true);
    _banner->setVisible(!text.isEmpty());
}

void MembersPage::showStatus(const QString& text) {
    _bannerText = text;
    _bannerIsError = false;
    _banner->setText(text);
    _banner->setProperty("error", false);
    _banner->setVisible(!text.isEmpty());
}

void MembersPage::renderMembers() {
    _matchDelegate->setSearch(QString::fromStdString(_query.appliedSearch));
    // The cards are made again when their view is next shown.
    _staleCards = {_list, _grid};
    _controls.totalPill->setText(QString::fromStdString(memberTotalsText(_load.total, _overallTotal)));
    _controls.loadTimePill->setText(_load.loadTimeMs ? QString::fromStdString(formatCollectionLoadTime(*_load.loadTimeMs)) : QString());
    _controls.loadTimePill->setVisible(_load.loadTimeMs.has_value());
    DataPaginationState state;
    state.page = _query.page;
    state.lastPage = _query.pageCount(_load.total);
    state.perPage = _query.pageSize;
    state.total = _load.total;
    state.loading = _reloading;
    _controls.pagination->setState(state);
    _controls.pagination->setVisible(_load.total > 0);
    updateLayoutMode();
    renderSelection();
}

void MembersPage::renderSelection() {
    _model->selectionChanged();
    for (int row = 0; row < _list->count(); ++row) {
        if (auto* card = listCard(row)) card->setSelected(_selection.isSelected(card->memberId()));
    }
    for (int row = 0; row < _grid->count(); ++row) {
        if (auto* tile = gridTile(row)) tile->setSelected(_selection.isSelected(tile->memberId()));
    }
    const auto ids = _model->memberIds();
    _pageTick->setChecked(_selection.isPageSelected(ids));
    _pageTick->setEnabled(!ids.empty());
    const long long count = _selection.selectedCount(_load.total);
    QString summary = membersFormat(&MemberPageTexts::selected, QString::number(count));
    if (_selection.excludedCount() > 0) {
        summary += QStringLiteral(" · ") +
                   membersFormat(&MemberPageTexts::excluded, QString::number(_selection.excludedCount()));
    }
    _batchCount->setText(summary);
    _selectAllButton->setText(membersFormat(&MemberPageTexts::selectAllFiltered, QString::number(_load.total)));
    _selectAllButton->setVisible(!_selection.allFiltered());
    _controls.exportButton->setText(membersText(_load.exporting ? &MemberPageTexts::exporting : &MemberPageTexts::exportAction));
    _controls.exportButton->setEnabled(!_load.exporting);
    _batchEditButton->setVisible(_config.hasPermission("members.batch_update") || _config.hasPermission("members.promote"));
    _deleteButton->setVisible(_config.hasPermission("members.batch_delete"));
    const bool addShown = _config.hasPermission("members.create");
    const bool rearrange = _addButton->isHidden() == addShown;
    _addButton->setVisible(addShown);
    _importButton->setVisible(importOffered());
    // The header's lines hold only the actions shown.
    if (rearrange) arrangeHeader(_headerCard->width());
    _cardListButton->setVisible(_config.hasPermission("library_cards.create"));
    _batchBar->setVisible(!_selection.isEmpty());
}

}  // namespace shelvora

#include "moc_members_page.cpp"
