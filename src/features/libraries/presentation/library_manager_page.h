#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/library.h"
#include "core/widgets/async_task.h"
#include "core/widgets/table_action_menu.h"
#include "features/libraries/presentation/library_form_dialog.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class BusySpinner;
class LibraryService;
class MainPageHeader;
class SmallDataTable;
class StaffRolesSkeleton;
class StaffRolesStatusCard;
struct AuditHistoryRequest;

// Where the library manager gets its services and dialogs; an unset one comes from the
// application (its backend, the delete question, the audit history dialog, the file dialog).
struct LibraryManagerPageServices {
    std::function<std::shared_ptr<LibraryService>()> library;
    // Answers whether "Delete" was confirmed for the library.
    std::function<bool(QWidget* parent, const Library& library)> confirmDelete;
    std::function<void(QWidget* parent, const AuditHistoryRequest& request)> showAudit;
    LibraryFormDialog::PickImage pickImage;

    LibraryManagerPageServices withDefaults(AppConfig& config) const;
};

// The organization's libraries (branches): each with its description and its totals of catalogue
// records, members and staff, and a menu to see its history, edit it or delete it (only a branch
// without data). "Add Library" and "Edit" open the library form. The list loads off the UI thread;
// only the newest load applies, and the page reloads when the mode, organization or active library
// changes (not while a deletion runs). Every way out hands the sorted list to `onClose`.
class LibraryManagerPage : public QWidget {
    Q_OBJECT
public:
    LibraryManagerPage(AppConfig& config, std::function<void(std::vector<Library>)> onClose,
                       LibraryManagerPageServices services = {}, QWidget* parent = nullptr);
    ~LibraryManagerPage() override;

    const std::vector<Library>& libraries() const { return _libraries; }
    const std::vector<Tenant>& tenants() const { return _tenants; }
    const std::optional<std::string>& tenantId() const { return _tenantId; }
    bool isLoading() const { return _loading; }
    bool isRefreshing() const { return _refreshing; }
    bool isPulling() const { return _pulling; }
    bool isBusy() const { return _busy; }
    QString notice() const { return _notice; }
    QString error() const { return _error; }

    MainPageHeader* workspaceHeader() const { return _workspaceHeader; }
    QPushButton* refreshButton() const { return _refresh; }
    QPushButton* addButton() const { return _add; }  // none without "library.create"
    QLabel* countLabel() const { return _count; }
    StaffRolesStatusCard* statusCard() const { return _status; }
    QWidget* skeleton() const;
    SmallDataTable* table() const { return _table; }
    bool showsCards() const;
    // The widget of a table cell (columns: name, description, three totals, actions).
    QWidget* cellWidget(int row, int column) const;
    // The description the list shows for the library.
    QString descriptionText(const Library& library) const;
    TableActionItems actionsFor(const Library& library) const;

    void load(bool showLoading = true);
    void refresh();
    // Dragging the list down past its top: a reload that keeps the list shown.
    void pullToRefresh();
    // Opens the library form (none: a new library) and merges the saved library.
    void saveLibrary(const std::optional<Library>& library);
    void deleteLibrary(const Library& library);
    void showAuditHistory(const Library& library);
    void closeWithLibraries();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Loaded;
    void finishLoad();
    std::string loadKey() const;
    void configChanged();
    void setMessages(QString notice, QString error);
    void render();
    void rebuildTable();
    QWidget* buildCard(const Library& library, const QString& description);
    bool wantsCards() const;
    bool can(const char* permission) const;

    AppConfig& _config;
    std::function<void(std::vector<Library>)> _onClose;
    LibraryManagerPageServices _services;
    RequestSequence _loads;
    std::vector<Tenant> _tenants;
    std::vector<Library> _libraries;
    std::optional<std::string> _tenantId;
    bool _loading = true;
    bool _refreshing = false;
    bool _pulling = false;
    bool _busy = false;
    bool _cardsShown = false;
    bool _closed = false;
    int _pullDistance = 0;
    QString _notice;
    QString _error;
    std::string _loadKey;

    MainPageHeader* _workspaceHeader = nullptr;
    QStackedWidget* _stack = nullptr;
    StaffRolesSkeleton* _skeleton = nullptr;
    QScrollArea* _scroll = nullptr;
    BusySpinner* _pullIndicator = nullptr;
    QLabel* _count = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _add = nullptr;
    StaffRolesStatusCard* _status = nullptr;
    QVBoxLayout* _tableHost = nullptr;
    SmallDataTable* _table = nullptr;
};

}  // namespace shelvora
