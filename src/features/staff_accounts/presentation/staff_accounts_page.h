#pragma once

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/library.h"
#include "core/models/organization_settings.h"
#include "core/models/staff_account.h"
#include "core/models/staff_role.h"
#include "core/services/country_service.h"
#include "core/utils/clock.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/table_action_menu.h"
#include "features/audit/presentation/audit_history_dialog.h"
#include "features/staff_accounts/presentation/staff_accounts_page_form.h"
#include "features/staff_accounts/presentation/staff_import_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class LibraryService;
class SmallDataTable;
class StaffAccountService;
class StaffStatusCard;

// What the staff accounts page reaches outside itself; unset ones come from the application.
struct StaffAccountsPageServices {
    std::function<std::shared_ptr<StaffAccountService>()> staffAccounts;
    std::function<std::shared_ptr<LibraryService>()> library;
    // The delete confirmation: title, message, confirming label; true when confirmed.
    std::function<bool(QWidget* parent, const QString& title, const QString& message, const QString& confirm)> confirm;
    std::function<void(QWidget* parent, const AuditHistoryRequest& request)> showAudit;
    StaffFormHooks form;
    StaffImportDialogHooks importDialog;
    // Whether the signed-in user holds a permission key; unset: the session's.
    std::function<bool(std::string_view key)> hasPermission;
    std::function<void()> onClose;
    // "Today" for a new account's date of joining; null: the system clock.
    const Clock* clock = nullptr;

    // The services of the current mode, the real dialogs and the session's permissions.
    static StaffAccountsPageServices forAppConfig(AppConfig& config, std::function<void()> onClose);
};

// The workspace page on which administrators list, search and filter the organization's staff
// accounts, add and edit them (blocking or restricting access through the form), set temporary
// passwords, delete accounts that never signed in and open their audit history. Every service
// call runs off the UI thread; only the newest load is shown.
class StaffAccountsPage : public QWidget {
    Q_OBJECT
public:
    StaffAccountsPage(AppConfig& config, StaffAccountsPageServices services, QWidget* parent = nullptr);
    ~StaffAccountsPage() override;

    const std::vector<StaffAccount>& accounts() const { return _accounts; }
    const std::vector<StaffRole>& roles() const { return _roles; }
    const std::vector<Library>& libraries() const { return _libraries; }
    std::vector<StaffAccount> filteredAccounts() const;
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }
    bool isRefreshing() const { return _refreshing; }
    const QString& notice() const { return _notice; }
    const QString& error() const { return _error; }

    QLineEdit* searchField() const { return _search; }
    AppSelectField<std::string>* statusFilter() const { return _statusFilter; }
    AppSelectField<std::string>* roleFilter() const { return _roleFilter; }
    QPushButton* refreshButton() const { return _refresh; }
    QPushButton* addButton() const { return _add; }  // null without "staff_users.create"
    // Null without "staff_users.create" and "staff_users.update".
    QPushButton* importButton() const { return _import; }
    QLabel* countLabel() const { return _count; }
    StaffStatusCard* statusCard() const { return _statusCard; }
    SmallDataTable* table() const { return _table; }
    // The widget of a table cell (staff, contact, role, libraries, status, actions), or null.
    QWidget* cellWidget(int row, int column) const;
    StaffAccountFormDialog* openForm() const { return _form; }
    ResetStaffPasswordDialog* openResetDialog() const { return _reset; }
    StaffImportDialog* openImportDialog() const { return _importDialog; }

    // The row menu of an account.
    TableActionItems actionsFor(const StaffAccount& account) const;

    void load(bool showLoading = true);
    void refresh();
    // Opens the form (none: a new account); it saves through the page and the page merges the result.
    void saveStaff(const std::optional<StaffAccount>& account);
    void resetPassword(const StaffAccount& account);
    // Opens the import dialog; it saves row by row through the page and the page merges what it saved.
    void importStaff();
    void deleteStaff(const StaffAccount& account);
    void showAuditHistory(const StaffAccount& account);

private:
    bool can(std::string_view key) const;
    std::string loadKey() const;
    void configChanged();
    std::string writeTenantId() const;
    Country defaultCountry() const;
    std::string today() const;
    void setMessages(QString notice, QString error);
    void setBusy(bool busy);
    void render();
    void rebuildTable();
    // Hides and shows the built rows for the search and the filters, without remaking them.
    void applyFilter();
    // Makes the cells of the rows in (or near) view that have none yet.
    void buildVisibleRows();
    bool wantsCards() const;
    QWidget* makeActionsCell(const StaffAccount& account, QWidget* parent) const;
    QWidget* makeAccountCard(const StaffAccount& account);
    void saveFormValues(const std::optional<StaffAccount>& account, const staff_accounts::StaffFormValues& values,
                        StaffSaveAnswer answer);
    void rebuildRoleFilter();

    AppConfig& _config;
    StaffAccountsPageServices _services;
    RequestSequence _loads;
    std::vector<StaffAccount> _accounts;
    std::vector<StaffRole> _roles;
    std::vector<Library> _libraries;
    std::optional<OrganizationSettings> _settings;
    std::optional<std::string> _tenantId;
    bool _loading = true;
    bool _refreshing = false;
    bool _busy = false;
    QString _notice;
    QString _error;
    std::string _loadKey;
    QHash<QString, QPixmap> _photos;
    std::vector<StaffAccount> _tableAccounts;  // the table's rows, in order
    std::vector<int> _shownRows;               // the rows the search and filters show, in order
    std::vector<bool> _rowBuilt;
    bool _cardsBuilt = false;

    QStackedWidget* _stack = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _skeleton = nullptr;
    QWidget* _content = nullptr;
    QLabel* _count = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _add = nullptr;
    QPushButton* _import = nullptr;
    QLineEdit* _search = nullptr;
    AppSelectField<std::string>* _statusFilter = nullptr;
    AppSelectField<std::string>* _roleFilter = nullptr;
    StaffStatusCard* _statusCard = nullptr;
    QVBoxLayout* _tableHost = nullptr;
    SmallDataTable* _table = nullptr;
    QPointer<StaffAccountFormDialog> _form;
    QPointer<ResetStaffPasswordDialog> _reset;
    QPointer<StaffImportDialog> _importDialog;
};

}  // namespace shelvora
