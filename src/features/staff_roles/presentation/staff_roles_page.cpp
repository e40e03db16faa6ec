#include "features/staff_roles/presentation/staff_roles_page.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

#include <stdexcept>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/staff_role_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_icons.h"
#include "features/audit/presentation/audit_history_dialog.h"
#include "features/member_types/presentation/catalogue_page_parts.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/staff_roles/domain/staff_role_permission_groups.h"
#include "features/staff_roles/domain/staff_roles_page_rules.h"
#include "features/staff_roles/presentation/staff_roles_page_form.h"
#include "features/staff_roles/presentation/staff_roles_page_parts.h"

namespace shelvora {

namespace {

constexpr const char* kStaffRolesSource = "StaffRolesPage";
constexpr int kStaffRolesCardsBelow = 640;
constexpr int kStaffRolesSideMargin = 20;

// A failure's own message, trimmed and without its type prefix, else the operation's sentence.
std::string staffRoleFailureText(const std::exception_ptr& failure, std::string_view fallback) {
    return cleanCatalogueError(failure, fallback).toStdString();
}

}  // namespace

struct StaffRolesPage::Loaded {
    std::string tenantId;
    std::vector<StaffRole> roles;
    std::vector<StaffRolePermissionGroup> groups;
};

StaffRolesPageServices StaffRolesPageServices::withDefaults(AppConfig& config) const {
    StaffRolesPageServices out = *this;
    AppConfig* owner = &config;
    // The library lookup is the member catalogue pages' own.
    if (!out.library) out.library = MemberCatalogueServices{}.withDefaults(config).library;
    if (!out.staffRoles) {
        out.staffRoles = [owner]() -> std::shared_ptr<StaffRoleService> {
            auto* backend = dynamic_cast<ServiceBackendManager*>(&owner->backendManager());
            return backend ? backend->staffRoles() : nullptr;
        };
    }
    if (!out.confirmDelete) out.confirmDelete = DeleteStaffRoleDialog::ask;
    if (!out.showAudit) {
        out.showAudit = [owner](QWidget* parent, const std::string& tenantId, const StaffRole& role, const QString& title) {
            AuditHistoryRequest request;
            request.tenantId = tenantId;
            request.entityType = "staff_role";
            request.entityId = role.id;
            request.title = title;
            request.allowDelete = true;
            AuditHistoryDialog dialog(request, AuditHistoryContext::fromConfig(*owner), parent);
            dialog.exec();
        };
    }
    return out;
}

StaffRolesPage::StaffRolesPage(AppConfig& config, std::function<void()> onClose, StaffRolesPageServices services,
                               QWidget* parent)
    : QWidget(parent), _config(config), _services(services.withDefaults(config)) {
    setObjectName(QStringLiteral("staff-roles-page"));
    auto frame = makeCataloguePageFrame(
        this, config,
        {staffRoleText(&StaffRoleTexts::title),
         can("staff_roles.create") ? staffRoleText(&StaffRoleTexts::addRole) : QString(), QStringLiteral("role"),
         std::move(onClose), _services.library, 760});
    _workspaceHeader = frame.workspaceHeader;
    _count = frame.count;
    _count->setObjectName(QStringLiteral("staff-roles-count"));
    _refresh = frame.refresh;
    _refresh->setText(staffRoleText(&StaffRoleTexts::refresh));
    _refresh->setObjectName(QStringLiteral("staff-roles-refresh"));
    connect(_refresh, &QPushButton::clicked, this, [this] { refresh(); });
    _add = frame.add;
    if (_add) {
        _add->setObjectName(QStringLiteral("staff-roles-add"));
        connect(_add, &QPushButton::clicked, this, [this] { saveRole(std::nullopt); });
    }

    // The skeleton stands in for the whole list (header card included) while loading.
    frame.body->removeWidget(frame.card);
    frame.body->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    frame.body->addWidget(_stack, 1);
    _skeleton = new StaffRolesSkeleton(_stack);
    _stack->addWidget(_skeleton);
    _scroll = new QScrollArea(_stack);
    _scroll->setObjectName(QStringLiteral("staff-roles-scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("staff-roles-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kStaffRolesSideMargin, 12, kStaffRolesSideMargin, 24);
    column->setSpacing(0);
    frame.card->setParent(content);
    column->addWidget(frame.card);
    _status = new StaffRolesStatusCard([this] { setMessages({}, {}); }, content);
    column->addSpacing(12);
    column->addWidget(_status);
    column->addSpacing(14);
    _tableHost = new QVBoxLayout;
    _tableHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_tableHost);
    column->addStretch(1);
    _scroll->setWidget(content);
    _stack->addWidget(_scroll);

    _loadKey = loadKey();
    auto* notifier = new AppConfigNotifier(_config, this);
    connect(notifier, &AppConfigNotifier::changed, this, &StaffRolesPage::configChanged);
    render();
    rebuildTable();
    // The first load waits for the first frame.
    QPointer<StaffRolesPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->load(true);
    });
}

StaffRolesPage::~StaffRolesPage() { _loads.invalidate(); }

bool StaffRolesPage::can(const char* permission) const { return _config.hasPermission(permission); }

std::string StaffRolesPage::loadKey() const {
    return std::string(_config.mode() == AppMode::Cloud ? "cloud" : "local") + "|" + _config.tenantId().value_or("") +
           "|" + _config.activeLibraryId().value_or("");
}

void StaffRolesPage::configChanged() {
    const std::string key = loadKey();
    // While a delete runs the key is not taken, so the next change of the state tries again.
    if (key == _loadKey || _busy) return;
    _loadKey = key;
    QPointer<StaffRolesPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->load(true);
    });
}

void StaffRolesPage::load(bool showLoading) {
    const AppLanguage language = LocalizationScope::current().language();
    if (showLoading) _loading = true;
    _error.clear();
    render();
    SupportLogger::action(kStaffRolesSource, "load", std::string("showLoading=") + (showLoading ? "true" : "false"));
    auto library = _services.library;
    auto staffRoles = _services.staffRoles;
    AppConfig* config = &_config;
    runInBackground(
        this,
        [library, staffRoles, config, language] {
            auto libraryService = library ? library() : nullptr;
            auto roleService = staffRoles ? staffRoles() : nullptr;
            if (!libraryService || !roleService) throw std::runtime_error("No staff role service is available.");
            std::vector<std::string> ids;
            for (const auto& tenant : libraryService->getTenants()) ids.push_back(tenant.id);
            Loaded loaded;
            loaded.tenantId = config->tenantIdForCurrentMode(ids);
            auto listed = roleService->getStaffRoles(loaded.tenantId);
            loaded.roles = staff_roles::sortRoles(std::move(listed.roles));
            loaded.groups = staff_roles::localizedGroups(language, listed.permissionGroups);
            return loaded;
        },
        [this](Loaded loaded) {
            SupportLogger::log("StaffRolesPage: load SUCCESS tenant=" + loaded.tenantId +
                               " roles=" + std::to_string(loaded.roles.size()));
            applyLoad(std::move(loaded));
            finishLoad();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kStaffRolesSource, "load", failureDetail(failure));
            _error = staffRoleText(&StaffRoleTexts::loadFailed);
            finishLoad();
        },
        BackgroundOptions{&_loads});
}

void StaffRolesPage::applyLoad(Loaded loaded) {
    _tenantId = std::move(loaded.tenantId);
    _roles = std::move(loaded.roles);
    _groups = std::move(loaded.groups);
}

void StaffRolesPage::finishLoad() {
    // Only the newest load gets here, so it ends the skeleton and "Refresh" whichever kind it was.
    _loading = false;
    _refreshing = false;
    render();
    rebuildTable();
}

void StaffRolesPage::refresh() {
    if (_refreshing || _busy) return;
    _refreshing = true;
    load(false);
}

void StaffRolesPage::setMessages(QString notice, QString error) {
    _notice = std::move(notice);
    _error = std::move(error);
    render();
}

void StaffRolesPage::render() {
    _stack->setCurrentWidget(_loading ? static_cast<QWidget*>(_skeleton) : _scroll);
    _count->setText(QString::number(_roles.size()));
    _refresh->setEnabled(!_busy && !_refreshing);
    showCatalogueButtonBusy(_refresh, _refreshing);
    if (_add) _add->setEnabled(!_busy);
    _status->present(_notice, _error);
}

bool StaffRolesPage::wantsCards() const { return width() - 2 * kStaffRolesSideMargin < kStaffRolesCardsBelow; }

bool StaffRolesPage::showsCards() const { return _table && _table->showsCards(); }

void StaffRolesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_table && wantsCards() != _cardsShown) rebuildTable();
}

QWidget* StaffRolesPage::cellWidget(int row, int column) const { return catalogueTableCell(_table, row, column); }

TableActionItems StaffRolesPage::actionsFor(const StaffRole& role) const {
    QPointer<StaffRolesPage> self(const_cast<StaffRolesPage*>(this));
    const QString locked = staffRoleText(&StaffRoleTexts::builtInLocked);
    const QColor muted(0x64, 0x74, 0x8b);
    TableActionItem history;
    history.label = staffRoleText(&StaffRoleTexts::viewHistory);
    history.icon = QIcon(TableIcons::history(18, muted));
    history.enabled = !_busy && can("audit_logs.view");
    history.onSelected = [self, role] {
        if (self) self->showAuditHistory(role);
    };
    TableActionItem edit;
    edit.label = role.isProtected ? locked : staffRoleText(&StaffRoleTexts::edit);
    edit.enabled = !role.isProtected && !_busy && can("staff_roles.update");
    edit.onSelected = [self, role] {
        if (self) self->saveRole(role);
    };
    TableActionItem remove;
    remove.label = role.isProtected ? locked : staffRoleText(&StaffRoleTexts::deleteAction);
    remove.icon = QIcon(TableIcons::deleteBin(18, QColor(0xEF, 0x44, 0x44)));
    remove.destructive = true;
    remove.enabled = !role.isProtected && !_busy && can("staff_roles.delete");
    remove.onSelected = [self, role] {
        if (self) self->deleteRole(role);
    };
    return {history, edit, remove};
}

void StaffRolesPage::rebuildTable() {
    const auto& t = staffRoleTexts();
    _cardsShown = wantsCards();
    std::vector<CatalogueTableRow> rows;
    rows.reserve(_roles.size());
    for (const StaffRole& role : _roles) {
        const auto description = staff_roles::shownDescription(role);
        const QString descriptionText =
            description ? QString::fromStdString(*description) : LocalizationScope::text(t.notAvailable);
        const QString count = QString::number(static_cast<qulonglong>(role.permissions.size()));
        const QString name = QString::fromStdString(role.name);
        CatalogueTableRow row;
        QWidget* countCell = makeCatalogueText(count);
        if (auto* label = countCell->findChild<QLabel*>()) {
            label->setObjectName(QStringLiteral("staff-role-count"));
            label->setAlignment(Qt::AlignCenter);
            QFont bold = label->font();
            bold.setWeight(QFont::Bold);
            label->setFont(bold);
        }
        row.cells = {makeStaffRoleIdentity(role), makeCatalogueText(descriptionText, 2), countCell,
                     makeStaffRoleStatusPill(role.isActive, true), makeCatalogueActionMenu(actionsFor(role), name)};
        if (_cardsShown) {
            auto* card = new QFrame;
            card->setObjectName(QStringLiteral("staff-role-card"));
            card->setStyleSheet(QStringLiteral("#staff-role-card{border:1px solid %1;border-radius:14px;}")
                                    .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name()));
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(14, 12, 14, 12);
            cardColumn->setSpacing(12);
            cardColumn->addWidget(makeStaffRoleIdentity(role));
            cardColumn->addWidget(makeCatalogueText(descriptionText, 3));
            auto* pills = new QHBoxLayout;
            pills->setSpacing(8);
            pills->addWidget(makeStaffRoleMetricPill(LocalizationScope::text(t.permissions) + QStringLiteral(": ") + count));
            pills->addWidget(makeStaffRoleStatusPill(role.isActive));
            pills->addStretch(1);
            pills->addWidget(makeCatalogueActionMenu(actionsFor(role), name));
            cardColumn->addLayout(pills);
            row.card = card;
        }
        rows.push_back(std::move(row));
    }
    CatalogueTableShape shape;
    shape.columns = {{LocalizationScope::text(t.roleName), 240},
                     {LocalizationScope::text(t.description), 320},
                     {LocalizationScope::text(t.permissions), 140, Qt::AlignCenter},
                     {LocalizationScope::text(t.status), 130, Qt::AlignCenter},
                     {LocalizationScope::text(t.actions), 120, Qt::AlignCenter, true}};
    shape.rowHeight = 88;
    shape.compactBreakpoint = kStaffRolesCardsBelow;
    auto* table = makeCatalogueTable(shape, std::move(rows), LocalizationScope::text(t.empty), this);
    table->setObjectName(QStringLiteral("staff-roles-table"));
    _table = replaceCatalogueTable(_tableHost, _table, table);
}

void StaffRolesPage::saveRole(const std::optional<StaffRole>& role) {
    if (!can(role ? "staff_roles.update" : "staff_roles.create")) return;
    const bool isNew = !role;
    const std::string tenant = staff_roles::writeTenantId(_tenantId, _config.tenantId());
    const std::string action = isNew ? "createRole" : "updateRole";
    const std::string roleId = isNew ? std::string() : role->id;
    auto services = _services.staffRoles;
    // The callback answers the form only while it is open.
    auto form = std::make_shared<QPointer<StaffRoleFormDialog>>();
    StaffRoleFormDialog::SaveCallback save = [form, services, isNew, tenant, action, roleId](
                                                 const staff_roles::StaffRoleFormResult& result,
                                                 StaffRoleFormDialog::Reply reply) {
        const std::string detail = "tenant=" + tenant + "; role=" + (isNew ? std::string("new") : roleId);
        SupportLogger::action(kStaffRolesSource, action, detail);
        StaffRoleDraft draft;
        draft.tenantId = tenant;
        draft.name = result.name;
        draft.description = result.description;
        draft.permissions = result.permissions;
        draft.isActive = result.isActive;
        if (!*form) return;
        runInBackground(
            form->data(),
            [services, draft, isNew, roleId] {
                auto service = services ? services() : nullptr;
                if (!service) throw std::runtime_error("");
                return isNew ? service->createStaffRole(draft) : service->updateStaffRole(roleId, draft);
            },
            [reply, action](StaffRole saved) {
                SupportLogger::log("StaffRolesPage: " + action + " SUCCESS id=" + saved.id);
                reply({std::move(saved), std::nullopt});
            },
            [reply, action, detail](std::exception_ptr failure) {
                SupportLogger::error(kStaffRolesSource, action, failureDetail(failure), detail);
                reply({std::nullopt, staffRoleFailureText(failure, staffRoleTexts().saveFailed)});
            });
    };
    auto* dialog = new StaffRoleFormDialog(role, _groups, std::move(save), this);
    *form = dialog;
    const int answer = dialog->exec();
    // Closing the page during the dialog deletes the dialog with it.
    if (!*form) return;
    const std::optional<StaffRole> saved = dialog->savedRole();
    delete dialog;
    if (answer != QDialog::Accepted || !saved) return;
    staff_roles::mergeSavedRole(_roles, *saved);
    setMessages(staffRoleText(isNew ? &StaffRoleTexts::created : &StaffRoleTexts::updated), {});
    rebuildTable();
}

void StaffRolesPage::deleteRole(const StaffRole& role) {
    if (!can("staff_roles.delete") || _busy) return;
    QPointer<StaffRolesPage> self(this);
    const bool confirmed = _services.confirmDelete && _services.confirmDelete(this, role);
    if (!self || !confirmed || _busy) return;
    _busy = true;
    setMessages({}, {});
    rebuildTable();
    const std::string id = role.id;
    SupportLogger::action(kStaffRolesSource, "deleteRole", "role=" + id);
    auto services = _services.staffRoles;
    runInBackground(
        this,
        [services, id] {
            auto service = services ? services() : nullptr;
            if (!service) throw std::runtime_error("");
            service->deleteStaffRole(id);
        },
        [this, id] {
            std::erase_if(_roles, [&](const StaffRole& r) { return r.id == id; });
            SupportLogger::log("StaffRolesPage: deleteRole SUCCESS id=" + id);
            _busy = false;
            setMessages(staffRoleText(&StaffRoleTexts::deleted), {});
            rebuildTable();
        },
        [this, id](std::exception_ptr failure) {
            SupportLogger::error(kStaffRolesSource, "deleteRole", failureDetail(failure), "role=" + id);
            _busy = false;
            setMessages({}, QString::fromStdString(staffRoleFailureText(failure, staffRoleTexts().deleteFailed)));
            rebuildTable();
        });
}

void StaffRolesPage::showAuditHistory(const StaffRole& role) {
    if (!can("audit_logs.view") || !_services.showAudit) return;
    const std::string tenant = !role.tenantId.empty() ? role.tenantId : _tenantId.value_or("");
    _services.showAudit(this, tenant, role, staffRoleText(&StaffRoleTexts::auditTitle).arg(QString::fromStdString(role.name)));
}

}  // namespace shelvora

#include "moc_staff_roles_page.cpp"
