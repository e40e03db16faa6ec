#include "features/staff_accounts/presentation/staff_accounts_page.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <array>
#include <set>
#include <stdexcept>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/staff_account_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_icons.h"
#include "core/widgets/width_watch.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/settings/domain/organization_calendar_rules.h"
#include "features/staff_accounts/domain/staff_account_list_rules.h"
#include "features/staff_accounts/presentation/staff_accounts_page_cells.h"
#include "platform/profile_picture_store.h"

namespace shelvora {

namespace {

constexpr const char* kStaffPageSource = "StaffAccountsPage";

using T = StaffAccountTexts;

struct StaffAccountsLoad {
    std::string tenantId;
    StaffAccountListResult list;
    std::optional<OrganizationSettings> settings;
};

QString staffFailureText(const std::exception_ptr& failure, std::string_view T::*fallback) {
    return cleanCatalogueError(failure, staffTexts().*fallback);
}

}  // namespace

StaffAccountsPageServices StaffAccountsPageServices::forAppConfig(AppConfig& config, std::function<void()> onClose) {
    StaffAccountsPageServices services;
    services.onClose = std::move(onClose);
    services.hasPermission = [&config](std::string_view key) { return config.hasPermission(key); };
    return services;
}

StaffAccountsPage::StaffAccountsPage(AppConfig& config, StaffAccountsPageServices services, QWidget* parent)
    : QWidget(parent), _config(config), _services(std::move(services)) {
    setObjectName(QStringLiteral("staff-accounts-page"));
    AppConfig* app = &_config;
    const auto manager = [app] { return dynamic_cast<ServiceBackendManager*>(&app->backendManager()); };
    if (!_services.staffAccounts) {
        _services.staffAccounts = [manager]() -> std::shared_ptr<StaffAccountService> {
            auto* backend = manager();
            return backend ? backend->staffAccounts() : nullptr;
        };
    }
    if (!_services.library) {
        _services.library = [manager]() -> std::shared_ptr<LibraryService> {
            auto* backend = manager();
            return backend ? backend->library() : nullptr;
        };
    }
    if (!_services.confirm) _services.confirm = askStaffConfirmation;
    if (!_services.showAudit) {
        _services.showAudit = [app](QWidget* parent, const AuditHistoryRequest& request) {
            AuditHistoryDialog dialog(request, AuditHistoryContext::fromConfig(*app), parent);
            dialog.exec();
        };
    }

    auto frame = makeCataloguePageFrame(
        this, config,
        {staffText(&T::title), can("staff_users.create") ? staffText(&T::addStaff) : QString(), QStringLiteral("person"),
         _services.onClose, _services.library, 760});
    frame.title->setObjectName(QStringLiteral("staff-accounts-title"));
    _count = frame.count;
    _count->setObjectName(QStringLiteral("staff-accounts-count"));
    _refresh = frame.refresh;
    _refresh->setText(staffText(&T::refresh));
    _refresh->setObjectName(QStringLiteral("staff-accounts-refresh-action"));
    connect(_refresh, &QPushButton::clicked, this, &StaffAccountsPage::refresh);
    _add = frame.add;
    if (_add) {
        _add->setObjectName(QStringLiteral("staff-accounts-add-action"));
        connect(_add, &QPushButton::clicked, this, [this] { saveStaff(std::nullopt); });
    }
    if (can("staff_users.create") || can("staff_users.update")) {
        _import = new QPushButton(staffText(&T::importStaff), _refresh->parentWidget());
        _import->setObjectName(QStringLiteral("staff-accounts-import-action"));
        _import->setStyleSheet(catalogueOutlinedButtonStyle());
        frame.actions->insertWidget(1, _import);
        connect(_import, &QPushButton::clicked, this, &StaffAccountsPage::importStaff);
    }

    frame.body->removeWidget(frame.card);
    frame.body->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    frame.body->addWidget(_stack, 1);
    _skeleton = makeStaffSkeleton(_stack);
    _stack->addWidget(_skeleton);

    auto* scroll = new QScrollArea(_stack);
    scroll->setObjectName(QStringLiteral("staff-accounts-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _content = new QWidget;
    auto* column = new QVBoxLayout(_content);
    column->addWidget(frame.card);

    _search = new QLineEdit(_content);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("staff-accounts-search"));
    _search->setPlaceholderText(staffText(&T::searchHint));
    _search->setClearButtonEnabled(true);
    _search->setMinimumHeight(48);
    _search->addAction(ControlIcons::icon(ControlIcons::search(18, QColor(0x64, 0x74, 0x8b))), QLineEdit::LeadingPosition);
    connect(_search, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    AppSelectFieldOptions statusOptions;
    statusOptions.label = staffText(&T::status);
    statusOptions.height = 48;
    _statusFilter = new AppSelectField<std::string>(statusOptions,
                                                    {{"all", staffText(&T::allStatuses)},
                                                     {"active", staffText(&T::active)},
                                                     {"restricted", staffText(&T::restricted)},
                                                     {"blocked", staffText(&T::blocked)}},
                                                    std::string("all"), {});
    _statusFilter->setObjectName(QStringLiteral("staff-accounts-status-filter"));
    _statusFilter->setOnChanged([this](std::optional<std::string> value) {
        _statusFilter->setValue(value && !value->empty() ? *value : std::string("all"));
        applyFilter();
    });
    AppSelectFieldOptions roleOptions = statusOptions;
    roleOptions.label = staffText(&T::role);
    _roleFilter = new AppSelectField<std::string>(roleOptions, {{"all", staffText(&T::allRoles)}}, std::string("all"), {});
    _roleFilter->setObjectName(QStringLiteral("staff-accounts-role-filter"));
    _roleFilter->setOnChanged([this](std::optional<std::string> value) {
        _roleFilter->setValue(value && !value->empty() ? *value : std::string("all"));
        applyFilter();
    });
    // The two selects side by side, one under the other on a card narrower than about 460.
    auto* selects = new QWidget(_content);
    auto* selectRow = new QBoxLayout(QBoxLayout::LeftToRight, selects);
    selectRow->setContentsMargins(0, 0, 0, 0);
    selectRow->setSpacing(12);
    _statusFilter->setParent(selects);
    _roleFilter->setParent(selects);
    selectRow->addWidget(_statusFilter, 9);
    selectRow->addWidget(_roleFilter, 11);
    WidthWatch::follow(selects, [selectRow](int width) {
        selectRow->setDirection(width < 340 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    });
    column->addWidget(makeCatalogueFilterCard(_content, _search, selects, 720, 412));

    _statusCard = new StaffStatusCard([this] { setMessages({}, {}); }, _content);
    column->addWidget(_statusCard);
    _tableHost = new QVBoxLayout;
    _tableHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_tableHost);
    column->addStretch(1);
    scroll->setWidget(_content);
    _stack->addWidget(scroll);
    _scroll = scroll;
    QPointer<StaffAccountsPage> page(this);
    WidthWatch::follow(scroll, [column, page](int width) {
        if (!page) return;
        const bool wide = width >= 640;
        if (wide) {
            column->setContentsMargins(32, 32, 32, 32);
        } else {
            column->setContentsMargins(20, 12, 20, 24);
        }
        column->setSpacing(wide ? 20 : 14);
        // Cards are built only for narrow widths; crossing the line builds the other kind. Looked
        // at once the layout has settled.
        QTimer::singleShot(0, page, [page] {
            if (!page) return;
            if (page->wantsCards() != page->_cardsBuilt) {
                page->rebuildTable();
            } else {
                page->buildVisibleRows();
            }
        });
    });
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisibleRows(); });

    SupportLogger::action(kStaffPageSource, "open");
    // The first key is stored and loaded after the first frame; later changes reload.
    _loadKey = loadKey();
    auto* notifier = new AppConfigNotifier(_config, this);
    connect(notifier, &AppConfigNotifier::changed, this, &StaffAccountsPage::configChanged);
    render();
    rebuildTable();
    QPointer<StaffAccountsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->load(true);
    });
}

StaffAccountsPage::~StaffAccountsPage() { _loads.invalidate(); }

bool StaffAccountsPage::can(std::string_view key) const {
    return _services.hasPermission ? _services.hasPermission(key) : _config.hasPermission(key);
}

std::string StaffAccountsPage::loadKey() const {
    return staff_accounts::staffLoadKey(_config.mode() == AppMode::Cloud ? "cloud" : "local", _config.tenantId(),
                                        _config.activeLibraryId());
}

void StaffAccountsPage::configChanged() {
    const std::string key = loadKey();
    // While busy the key is not taken, so the next change tries again.
    if (key == _loadKey || _busy) return;
    _loadKey = key;
    QPointer<StaffAccountsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->load(true);
    });
}

std::vector<StaffAccount> StaffAccountsPage::filteredAccounts() const {
    return staff_accounts::filterStaffAccounts(
        _accounts, {_search->text().toStdString(), _statusFilter->value().value_or("all"), _roleFilter->value().value_or("all")});
}

std::string StaffAccountsPage::writeTenantId() const { return staff_accounts::staffWriteTenantId(_tenantId, _config.tenantId()); }

Country StaffAccountsPage::defaultCountry() const {
    if (_settings) {
        return CountryService::getByCodeOrDialingCode(_settings->dialingCode, _settings->countryIso, _settings->country);
    }
    const std::string dialing = _config.adminDialingCode();
    const std::string iso = _config.adminCountryIso();
    const std::string country = _config.adminCountry();
    return CountryService::getByCodeOrDialingCode(dialing, iso, country);
}

std::string StaffAccountsPage::today() const {
    const Clock& clock = _services.clock ? *_services.clock : systemClockInstance();
    return organization_calendar::dayKey(organization_calendar::organizationToday(_settings ? _settings->timezone : _config.timezone(), clock));
}

void StaffAccountsPage::load(bool showLoading) {
    if (showLoading) _loading = true;
    _error.clear();
    render();
    SupportLogger::action(kStaffPageSource, "load", std::string("showLoading=") + (showLoading ? "true" : "false"));
    auto library = _services.library();
    auto service = _services.staffAccounts();
    AppConfig* config = &_config;
    runInBackground(
        this,
        [library, service, config] {
            if (!library || !service) throw std::runtime_error("No staff service is available.");
            StaffAccountsLoad result;
            std::vector<std::string> ids;
            for (const auto& tenant : library->getTenants()) ids.push_back(tenant.id);
            result.tenantId = config->tenantIdForCurrentMode(ids);
            result.list = service->getStaffAccounts(result.tenantId);
            try {
                result.settings = library->getOrganizationSettings(result.tenantId);
            } catch (const std::exception& failure) {
                SupportLogger::error(kStaffPageSource, "loadOrganizationSettingsForCountry", failure.what());
            }
            return result;
        },
        [this, showLoading](StaffAccountsLoad result) {
            _tenantId = result.tenantId;
            _settings = std::move(result.settings);
            _accounts = staff_accounts::sortStaffAccounts(std::move(result.list.staffAccounts));
            _roles = staff_accounts::assignableRoles(result.list.roles);
            _libraries = std::move(result.list.libraries);
            SupportLogger::log("StaffAccountsPage: load SUCCESS tenant=" + result.tenantId +
                               " accounts=" + std::to_string(_accounts.size()));
            if (showLoading) _loading = false;
            _refreshing = false;
            rebuildRoleFilter();
            render();
            rebuildTable();
        },
        [this, showLoading](std::exception_ptr failure) {
            SupportLogger::error(kStaffPageSource, "load", failureLogText(failure));
            _error = staffText(&T::loadFailed);
            if (showLoading) _loading = false;
            _refreshing = false;
            render();
            rebuildTable();
        },
        BackgroundOptions{&_loads});
}

void StaffAccountsPage::refresh() {
    if (_refreshing || _busy) return;
    _refreshing = true;
    render();
    load(false);
}

void StaffAccountsPage::rebuildRoleFilter() {
    std::vector<AppSelectItem<std::string>> items{{"all", staffText(&T::allRoles)}};
    bool kept = false;
    const std::string chosen = _roleFilter->value().value_or("all");
    for (const auto& role : _roles) {
        items.push_back({role.id, QString::fromStdString(role.name)});
        kept = kept || role.id == chosen;
    }
    _roleFilter->setItems(std::move(items));
    if (!kept) _roleFilter->setValue(std::string("all"));
}

void StaffAccountsPage::setMessages(QString notice, QString error) {
    _notice = std::move(notice);
    _error = std::move(error);
    render();
}

void StaffAccountsPage::setBusy(bool busy) {
    _busy = busy;
    render();
    rebuildTable();
}

void StaffAccountsPage::render() {
    _stack->setCurrentIndex(_loading ? 0 : 1);
    _refresh->setEnabled(!_busy && !_refreshing);
    showCatalogueButtonBusy(_refresh, _refreshing);
    if (_add) _add->setEnabled(!_busy);
    if (_import) _import->setEnabled(!_busy);
    _count->setText(QString::number(_accounts.size()));
    _statusCard->showMessages(_notice, _error);
}

QWidget* StaffAccountsPage::cellWidget(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(_shownRows.size())) return nullptr;
    return catalogueTableCell(_table, _shownRows[static_cast<std::size_t>(row)], column);
}

TableActionItems StaffAccountsPage::actionsFor(const StaffAccount& account) const {
    TableActionItems items;
    const bool idle = !_busy;
    const auto item = [&](std::string_view T::*label, const char* permission, std::function<void()> run,
                          bool destructive = false) {
        TableActionItem action;
        action.label = staffText(label);
        action.enabled = idle && can(permission);
        action.destructive = destructive;
        action.onSelected = std::move(run);
        return action;
    };
    QPointer<StaffAccountsPage> self(const_cast<StaffAccountsPage*>(this));
    items.push_back(item(&T::viewHistory, "audit_logs.view", [self, account] {
        if (self) self->showAuditHistory(account);
    }));
    items.push_back(item(&T::editStaff, "staff_users.update", [self, account] {
        if (self) self->saveStaff(account);
    }));
    items.push_back(item(&T::resetPassword, "staff_users.reset_password", [self, account] {
        if (self) self->resetPassword(account);
    }));
    if (account.canDelete) {
        items.push_back(item(&T::deleteAction, "staff_users.delete", [self, account] {
            if (self) self->deleteStaff(account);
        }, true));
    } else {
        items.push_back(item(&T::blockOrRestrict, "staff_users.deactivate", [self, account] {
            if (self) self->saveStaff(account);
        }));
        TableActionItem explanation;
        explanation.label = staffText(&T::signedInExplanation);
        explanation.enabled = false;
        items.push_back(explanation);
    }
    return items;
}

bool StaffAccountsPage::wantsCards() const {
    const int width = _scroll->viewport()->width();
    return width - 2 * (width >= 640 ? 32 : 20) < 640;
}

QWidget* StaffAccountsPage::makeActionsCell(const StaffAccount& account, QWidget* parent) const {
    TableActionMenuOptions menuOptions;
    menuOptions.tooltip = staffText(&T::actions);
    menuOptions.label = staffText(&T::actions) + QStringLiteral(": ") + QString::fromStdString(account.name);
    auto* menu = new TableActionMenu(actionsFor(account), menuOptions, parent);
    if (parent) return menu;
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 8, 0);
    line->addStretch(1);
    menu->setParent(cell);
    line->addWidget(menu);
    return cell;
}

QWidget* StaffAccountsPage::makeAccountCard(const StaffAccount& account) {
    const QString na = staffText(&T::notAvailable);
    const QString role = account.role ? QString::fromStdString(account.role->name) : na;
    const std::string libraryNames = staff_accounts::staffLibraryNames(account);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("staff-account-card"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 12, 10, 12);
    cardColumn->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(makeStaffIdentity(account, this, &_photos), 1);
    top->addWidget(makeStaffStatusPill(account.status));
    cardColumn->addLayout(top);
    cardColumn->addWidget(makeStaffContact(account));
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(makeStaffMetricPill(role));
    bottom->addWidget(makeStaffMetricPill(libraryNames.empty() ? na : QString::fromStdString(libraryNames)));
    bottom->addStretch(1);
    bottom->addWidget(makeActionsCell(account, card));
    cardColumn->addLayout(bottom);
    return card;
}

void StaffAccountsPage::rebuildTable() {
    if (_table) {
        // A row's menu may be the caller: the old table leaves now and is deleted later.
        _table->hide();
        _tableHost->removeWidget(_table);
        _table->setParent(nullptr);
        _table->deleteLater();
        _table = nullptr;
    }
    CatalogueTableShape shape;
    shape.columns = {{staffText(&T::staffColumn).toUpper(), 240},
                     {staffText(&T::contactColumn).toUpper(), 260},
                     {staffText(&T::role).toUpper(), 170},
                     {staffText(&T::librariesColumn).toUpper(), 230},
                     {staffText(&T::status).toUpper(), 130, Qt::AlignCenter},
                     {staffText(&T::actions).toUpper(), 128, Qt::AlignTrailing | Qt::AlignVCenter, true}};
    shape.minTableWidth = 1158;
    shape.rowHeight = 76;
    shape.compactBreakpoint = 640;
    // Every account has a row; the search and the filters hide rows (applyFilter) instead of
    // remaking the table.
    _tableAccounts = _accounts;
    _cardsBuilt = wantsCards();
    std::vector<CatalogueTableRow> rows;
    rows.reserve(_tableAccounts.size());
    for (const StaffAccount& account : _tableAccounts) {
        // The rows' cells are made when they come into view (buildVisibleRows), so a long list
        // opens and filters without making a widget for every row.
        CatalogueTableRow row;
        if (_cardsBuilt) row.card = makeAccountCard(account);
        shape.rowHeights.push_back(staff_accounts::staffRowHeight(account));
        rows.push_back(std::move(row));
    }
    _rowBuilt.assign(_tableAccounts.size(), false);
    _table = makeCatalogueTable(shape, std::move(rows), staffText(&T::empty), _content);
    _table->setObjectName(QStringLiteral("staff-accounts-table"));
    _tableHost->addWidget(_table);
    _table->show();
    applyFilter();
}

void StaffAccountsPage::applyFilter() {
    if (!_table) return;
    std::set<std::string> kept;
    for (const StaffAccount& account : filteredAccounts()) kept.insert(account.id);
    std::vector<bool> shown(_tableAccounts.size(), false);
    _shownRows.clear();
    for (std::size_t row = 0; row < _tableAccounts.size(); ++row) {
        shown[row] = kept.contains(_tableAccounts[row].id);
        if (shown[row]) _shownRows.push_back(static_cast<int>(row));
    }
    _table->showOnlyRows(shown);
    buildVisibleRows();
    // Once laid out, the rows now in view are known.
    QPointer<StaffAccountsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->buildVisibleRows();
    });
}

void StaffAccountsPage::buildVisibleRows() {
    if (!_table || _table->showsCards() || _shownRows.empty()) return;
    OperationalTableView* view = _table->scrollingView();
    OperationalTableView* sticky = _table->stickyView();
    if (!view || !view->model()) return;
    const QRect visible = view->viewport()->visibleRegion().boundingRect();
    if (visible.isEmpty()) return;
    const int count = static_cast<int>(_tableAccounts.size());
    int first = view->rowAt(visible.top());
    int last = view->rowAt(visible.bottom());
    if (first < 0) first = 0;
    if (last < 0) last = count - 1;
    first = std::max(0, first - 2);
    last = std::min(count - 1, last + 2);
    const QString na = staffText(&T::notAvailable);
    for (int row = first; row <= last; ++row) {
        if (_rowBuilt[static_cast<std::size_t>(row)] || view->isRowHidden(row)) continue;
        _rowBuilt[static_cast<std::size_t>(row)] = true;
        const StaffAccount& account = _tableAccounts[static_cast<std::size_t>(row)];
        const QString role = account.role ? QString::fromStdString(account.role->name) : na;
        const std::string libraryNames = staff_accounts::staffLibraryNames(account);
        QWidget* roleCell = makeCatalogueText(role);
        if (auto* label = roleCell->findChild<QLabel*>()) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        QAbstractItemModel* model = view->model();
        const std::array<QWidget*, 5> cells{
            makeStaffIdentity(account, this, &_photos), makeStaffContact(account), roleCell,
            makeCatalogueText(libraryNames.empty() ? na : QString::fromStdString(libraryNames), 2),
            makeStaffStatusPill(account.status)};
        for (int column = 0; column < 5; ++column) view->setIndexWidget(model->index(row, column), cells[static_cast<std::size_t>(column)]);
        OperationalTableView* actions = sticky ? sticky : view;
        actions->setIndexWidget(actions->model()->index(row, 5), makeActionsCell(account, nullptr));
    }
}

// --- Write flows ---------------------------------------------------------------------------------

void StaffAccountsPage::saveStaff(const std::optional<StaffAccount>& account) {
    if (_form) return;
    StaffFormContext context;
    context.cloud = _config.mode() == AppMode::Cloud;
    context.datePattern = _config.dateTimeFormat();
    context.today = today();
    QPointer<StaffAccountsPage> self(this);
    StaffSaveCallback onSave = [self, account](const staff_accounts::StaffFormValues& values, StaffSaveAnswer answer) {
        if (!self) return answer({std::nullopt, staffText(&T::saveFailed)});
        self->saveFormValues(account, values, std::move(answer));
    };
    auto* form = new StaffAccountFormDialog(account, _roles, _libraries, defaultCountry(), context, std::move(onSave),
                                            _services.form, this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    _form = form;
    connect(form, &QDialog::finished, this, [this, form](int result) {
        if (result != QDialog::Accepted || !form->savedAccount()) return;
        staff_accounts::mergeStaffAccount(_accounts, *form->savedAccount());
        _accounts = staff_accounts::sortStaffAccounts(std::move(_accounts));
        setMessages({}, {});
        rebuildTable();
    });
    form->open();
}

void StaffAccountsPage::saveFormValues(const std::optional<StaffAccount>& account,
                                       const staff_accounts::StaffFormValues& values, StaffSaveAnswer answer) {
    const std::string tenant = writeTenantId();
    const std::string action = account ? "updateStaff" : "createStaff";
    const std::string detail = "tenant=" + tenant + "; staff=" + (account ? account->id : std::string("new"));
    SupportLogger::action(kStaffPageSource, action, detail);
    auto service = _services.staffAccounts();
    const StaffAccountDraft draft = staff_accounts::staffDraftOf(values, tenant);
    const std::string password = values.password;
    const std::vector<std::string> libraryIds(values.libraryIds.begin(), values.libraryIds.end());
    const std::string roleId = values.roleId.value_or("");
    const std::optional<std::string> id = account ? std::optional<std::string>(account->id) : std::nullopt;
    runInBackground(
        this,
        [service, draft, password, id] {
            if (!service) throw std::runtime_error("");
            return id ? service->updateStaffAccount(*id, draft) : service->createStaffAccount(draft, password);
        },
        [this, answer, action, libraryIds, roleId](StaffAccount saved) {
            SupportLogger::log("StaffAccountsPage: " + action + " SUCCESS id=" + saved.id);
            // The lookups as they are when the answer arrives.
            answer({staff_accounts::withResolvedLookups(saved, libraryIds, roleId, _libraries, _roles), {}});
        },
        [answer, action, detail](std::exception_ptr failure) {
            SupportLogger::error(kStaffPageSource, action, failureLogText(failure), detail);
            answer({std::nullopt, staffFailureText(failure, &T::saveFailed)});
        });
}

void StaffAccountsPage::importStaff() {
    if (_importDialog || _busy) return;
    staff_import::ImportInputs inputs;
    inputs.roles = _roles;
    inputs.libraries = _libraries;
    inputs.existingAccounts = _accounts;
    inputs.defaultCountry = defaultCountry();
    inputs.dateFormat = _settings && !_settings->dateFormat.empty() ? _settings->dateFormat : "d/m/Y";
    inputs.today = today();

    // The row callback runs on the dialog's worker, so it holds copies of what it needs: the
    // page's lists as they were when the dialog opened.
    const std::string tenant = writeTenantId();
    auto service = _services.staffAccounts();
    const bool cloud = _config.mode() == AppMode::Cloud;
    auto savePicture = _services.form.savePicture;
    if (!savePicture) {
        savePicture = [](const QByteArray& bytes, bool isCloud, const std::string& stem) {
            return storeProfilePicture(bytes, isCloud, stem);
        };
    }
    const std::vector<Library> libraries = _libraries;
    const std::vector<StaffRole> roles = _roles;
    staff_import::StaffRowImporter onImport = [service, tenant, cloud, savePicture, libraries,
                                               roles](const staff_import::StaffImportPayload& row) {
        const std::string action = row.existingAccount ? "importUpdateStaff" : "importCreateStaff";
        const std::string detail = "tenant=" + tenant + "; email=" + row.email;
        SupportLogger::action(kStaffPageSource, action, detail);
        try {
            if (!service) throw std::runtime_error("No staff service is available.");
            staff_accounts::StaffFormValues values;
            values.adding = !row.existingAccount;
            values.name = row.name;
            values.email = row.email;
            values.employeeId = row.employeeId;
            values.country = row.country;
            values.phone = row.phone;
            values.designation = row.designation;
            values.dateOfJoining = row.dateOfJoining;
            values.roleId = row.staffRoleId;
            values.status = row.status;
            values.libraryIds.insert(row.libraryIds.begin(), row.libraryIds.end());
            if (row.photoBytes) {
                const std::string stem = row.existingAccount ? row.existingAccount->id
                                         : !trim(row.employeeId).empty() ? trim(row.employeeId)
                                                                         : row.email;
                const QByteArray bytes(row.photoBytes->data(), static_cast<qsizetype>(row.photoBytes->size()));
                try {
                    values.profileImagePath = savePicture(bytes, cloud, stem);
                } catch (const std::exception& failure) {
                    SupportLogger::error(kStaffPageSource, "importStaffImage", failure.what(), detail);
                }
            }
            StaffAccountDraft draft = staff_accounts::staffDraftOf(values, tenant);
            // The service keeps the libraries in the row's order.
            draft.libraryIds = row.libraryIds;
            const StaffAccount saved = row.existingAccount ? service->updateStaffAccount(row.existingAccount->id, draft)
                                                           : service->createStaffAccount(draft, row.password);
            SupportLogger::log("StaffAccountsPage: importStaff SUCCESS id=" + saved.id);
            return staff_import::StaffImportRowResult{
                staff_accounts::withResolvedLookups(saved, row.libraryIds, row.staffRoleId, libraries, roles),
                std::nullopt};
        } catch (...) {
            const auto failure = std::current_exception();
            SupportLogger::error(kStaffPageSource, "importStaff", failureLogText(failure), detail);
            return staff_import::StaffImportRowResult{std::nullopt, trim(describeFailure(failure))};
        }
    };
    StaffImportDialogHooks hooks = _services.importDialog;
    if (!hooks.today) {
        // The report's file name carries the organization's day when it is saved.
        QPointer<StaffAccountsPage> self(this);
        const std::string opened = inputs.today;
        hooks.today = [self, opened] { return self ? self->today() : opened; };
    }
    auto* dialog = new StaffImportDialog(std::move(inputs), std::move(onImport), std::move(hooks), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _importDialog = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (!dialog->result()) return;
        for (const auto& account : *dialog->result()) staff_accounts::mergeStaffAccount(_accounts, account);
        _accounts = staff_accounts::sortStaffAccounts(std::move(_accounts));
        setMessages({}, {});
        rebuildTable();
    });
    dialog->open();
}

void StaffAccountsPage::resetPassword(const StaffAccount& account) {
    if (_reset || _busy) return;
    auto* dialog = new ResetStaffPasswordDialog(account, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _reset = dialog;
    const std::string id = account.id;
    connect(dialog, &QDialog::finished, this, [this, dialog, id](int result) {
        if (result != QDialog::Accepted || !dialog->password()) return;
        const std::string password = *dialog->password();
        setBusy(true);
        setMessages({}, {});
        SupportLogger::action(kStaffPageSource, "resetPassword", "staff=" + id);
        auto service = _services.staffAccounts();
        runInBackground(
            this,
            [service, id, password] {
                if (!service) throw std::runtime_error("");
                return service->resetPassword(id, password);
            },
            [this, id](StaffAccount updated) {
                for (auto& entry : _accounts) {
                    if (entry.id == id) entry = updated;
                }
                _accounts = staff_accounts::sortStaffAccounts(std::move(_accounts));
                _notice = staffText(&T::passwordUpdated);
                SupportLogger::log("StaffAccountsPage: resetPassword SUCCESS id=" + id);
                setBusy(false);
            },
            [this, id](std::exception_ptr failure) {
                SupportLogger::error(kStaffPageSource, "resetPassword", failureLogText(failure), "staff=" + id);
                _error = staffFailureText(failure, &T::resetFailed);
                setBusy(false);
            });
    });
    dialog->open();
}

void StaffAccountsPage::deleteStaff(const StaffAccount& account) {
    if (_busy) return;
    const QString message = staffText(&T::deleteMessage).arg(QString::fromStdString(account.name));
    QPointer<StaffAccountsPage> self(this);
    const bool confirmed = _services.confirm(this, staffText(&T::deleteAction), message, staffText(&T::deleteAction));
    if (!self || !confirmed) return;
    setBusy(true);
    setMessages({}, {});
    const std::string id = account.id;
    SupportLogger::action(kStaffPageSource, "deleteStaff", "staff=" + id);
    auto service = _services.staffAccounts();
    runInBackground(
        this,
        [service, id] {
            if (!service) throw std::runtime_error("");
            service->deleteStaffAccount(id);
        },
        [this, id] {
            std::erase_if(_accounts, [&](const StaffAccount& entry) { return entry.id == id; });
            _notice = staffText(&T::deleted);
            SupportLogger::log("StaffAccountsPage: deleteStaff SUCCESS id=" + id);
            setBusy(false);
        },
        [this, id](std::exception_ptr failure) {
            SupportLogger::error(kStaffPageSource, "deleteStaff", failureLogText(failure), "staff=" + id);
            _error = staffFailureText(failure, &T::deleteFailed);
            setBusy(false);
        });
}

void StaffAccountsPage::showAuditHistory(const StaffAccount& account) {
    AuditHistoryRequest request;
    request.tenantId = account.tenantId.empty() ? _tenantId : std::optional<std::string>(account.tenantId);
    request.entityType = "staff_account";
    request.entityId = account.id;
    request.title = staffText(&T::auditTitle).arg(QString::fromStdString(account.name));
    request.allowDelete = true;
    _services.showAudit(this, request);
}

}  // namespace shelvora

#include "moc_staff_accounts_page.cpp"
