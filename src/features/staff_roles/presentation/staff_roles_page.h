#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/staff_role.h"
#include "core/widgets/async_task.h"
#include "core/widgets/table_action_menu.h"

class QPushButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class LibraryService;
class MainPageHeader;
class SmallDataTable;
class StaffRoleService;
class StaffRolesSkeleton;
class StaffRolesStatusCard;

// Where the staff roles page gets its services and dialogs; an unset one comes from the
// application (its backend, the delete question, the audit history dialog).
struct StaffRolesPageServices {
    std::function<std::shared_ptr<LibraryService>()> library;
    std::function<std::shared_ptr<StaffRoleService>()> staffRoles;
    // Answers whether "Delete" was confirmed for the role.
    std::function<bool(QWidget* parent, const StaffRole& role)> confirmDelete;
    // Opens the audit history of the role under the organization, titled `title`.
    std::function<void(QWidget* parent, const std::string& tenantId, const StaffRole& role, const QString& title)>
        showAudit;

    StaffRolesPageServices withDefaults(AppConfig& config) const;
};

// The organization's staff roles: the built-in ones first, then the custom ones, each with its
// description, permission count and status, and a menu to see its history, edit or delete it
// (built-in roles only show their history). "Add Role" and the row menu open the role form. The
// list loads off the UI thread with the permission groups, worded in the interface language;
// only the newest load applies, and the page reloads when the mode, organization or active library
// changes (not while a delete runs).
class StaffRolesPage : public QWidget {
    Q_OBJECT
public:
    StaffRolesPage(AppConfig& config, std::function<void()> onClose, StaffRolesPageServices services = {},
                   QWidget* parent = nullptr);
    ~StaffRolesPage() override;

    const std::vector<StaffRole>& roles() const { return _roles; }
    const std::vector<StaffRolePermissionGroup>& groups() const { return _groups; }
    const std::optional<std::string>& tenantId() const { return _tenantId; }
    bool isLoading() const { return _loading; }
    bool isRefreshing() const { return _refreshing; }
    bool isBusy() const { return _busy; }
    QString notice() const { return _notice; }
    QString error() const { return _error; }

    MainPageHeader* workspaceHeader() const { return _workspaceHeader; }
    QPushButton* refreshButton() const { return _refresh; }
    QPushButton* addButton() const { return _add; }  // none without "staff_roles.create"
    QLabel* countLabel() const { return _count; }
    StaffRolesStatusCard* statusCard() const { return _status; }
    StaffRolesSkeleton* skeleton() const { return _skeleton; }
    SmallDataTable* table() const { return _table; }
    bool showsCards() const;
    // The widget of a table cell (columns: name, description, permissions, status, actions).
    QWidget* cellWidget(int row, int column) const;
    // The row menu's entries of the role: history, edit, delete.
    TableActionItems actionsFor(const StaffRole& role) const;

    void load(bool showLoading = true);
    void refresh();
    // Opens the role form (none: a new role) and merges the saved role.
    void saveRole(const std::optional<StaffRole>& role);
    void deleteRole(const StaffRole& role);
    void showAuditHistory(const StaffRole& role);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Loaded;
    void applyLoad(Loaded loaded);
    void finishLoad();
    std::string loadKey() const;
    void configChanged();
    void setMessages(QString notice, QString error);
    void render();
    void rebuildTable();
    bool wantsCards() const;
    bool can(const char* permission) const;

    AppConfig& _config;
    StaffRolesPageServices _services;
    RequestSequence _loads;
    std::vector<StaffRole> _roles;
    std::vector<StaffRolePermissionGroup> _groups;
    std::optional<std::string> _tenantId;
    bool _loading = true;
    bool _refreshing = false;
    bool _busy = false;
    bool _cardsShown = false;
    QString _notice;
    QString _error;
    std::string _loadKey;

    MainPageHeader* _workspaceHeader = nullptr;
    QStackedWidget* _stack = nullptr;
    StaffRolesSkeleton* _skeleton = nullptr;
    QScrollArea* _scroll = nullptr;
    QLabel* _count = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _add = nullptr;
    StaffRolesStatusCard* _status = nullptr;
    QVBoxLayout* _tableHost = nullptr;
    SmallDataTable* _table = nullptr;
};

}  // namespace shelvora
