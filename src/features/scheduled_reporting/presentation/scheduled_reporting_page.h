#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "core/widgets/file_path_dialogs.h"
#include "features/scheduled_reporting/data/scheduled_reporting_repository.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class DataPagination;
class SmallDataTable;
template <typename T>
class AppSelectField;

// What the scheduled reporting page reaches outside itself (tests replace any of it).
struct ScheduledReportingPageServices {
    // A repository over the current settings, made anew whenever they change.
    std::function<ScheduledReportingRepository()> repository;
    // Calls `changed` on the UI thread after every settings change while `owner` lives.
    std::function<void(QObject* owner, std::function<void()> changed)> watchSettings;
    // One pass of the local runner over the repository, so a manual run is produced at once.
    // Runs off the UI thread.
    std::function<void(const ScheduledReportingRepository&)> runOnce;
    // The run/retry question: true only for the confirming button.
    std::function<bool(QWidget* parent, const QString& title, const QString& text, const QString& cancel,
                       const QString& confirm)>
        confirm;
    // The chosen path of the save dialog, none when cancelled.
    SavePathPicker chooseSavePath;
    // Opens the schedule editor for the detail (none: a new schedule); true when it saved. None:
    // schedules are not edited on this page.
    std::function<bool(QWidget* parent, const ScheduledReportingRepository&, std::function<bool()> isCurrent,
                       const std::optional<nlohmann::ordered_json>& detail)>
        editSchedule;
    std::function<std::string()> newIdempotencyKey;
    // The page's top bar; it calls `onLibraryChanged` after a pick. None: no bar.
    std::function<QWidget*(QWidget* parent, std::function<void()> onLibraryChanged)> makeHeader;

    static ScheduledReportingPageServices forAppConfig(AppConfig& config, std::function<void()> onBack);
};

// The organization's report schedules, the history of their runs and the download center of the
// generated files, each view offered by the user's rights. Only the newest load shows, and a
// change of mode, organization, user, library or rights resets the page to its first page.
class ScheduledReportingPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit ScheduledReportingPage(ScheduledReportingPageServices services, QWidget* parent = nullptr);
    ~ScheduledReportingPage() override;

    void load();
    void selectView(const std::string& view);
    // Re-reads the settings; resets the page when the scope key moved.
    void resetOnScope();

    // Row actions of the current view, for the menus and tests.
    void toggleEnabled(const Json& row);
    void runAction(const std::string& action, const Json& row);
    void download(const Json& row);
    void edit(const std::optional<Json>& row);

    // Test hooks.
    const std::string& view() const { return _tab; }
    std::vector<std::string> offeredViews() const;
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }
    int page() const { return _page; }
    long long total() const { return _total; }
    const Json& items() const { return _items; }
    QString errorText() const;
    QString text(const std::string& key) const;
    // The shown cells of each row (the action column left out).
    std::vector<std::vector<QString>> tableRows() const;
    // The labels and enabled flags of a row's menu.
    std::vector<std::pair<QString, bool>> rowActions(int row) const;
    void triggerRowAction(int row, const QString& label);
    QPushButton* createButton() const { return _create; }
    QPushButton* refreshButton() const { return _refresh; }
    QLabel* noAccessLabel() const { return _noAccess; }
    QLabel* localNotice() const { return _notice; }
    DataPagination* pagination() const { return _pagination; }
    SmallDataTable* table() const { return _table; }

private:
    void build();
    void showRows();
    void refreshControls();
    void notice(const std::string& key);
    QString dateCell(const Json& row, const char* key) const;
    QString cellText(const Json& row, const std::string& column) const;
    std::vector<std::optional<std::pair<std::string, bool>>> menuOf(const Json& row) const;
    void runMenuEntry(const std::string& key, const Json& row);
    bool hasPermission(std::string_view key) const;
    bool isCurrent(const std::string& scope) const;

    ScheduledReportingPageServices _services;
    std::optional<ScheduledReportingRepository> _repository;
    std::optional<std::string> _scope;
    std::optional<std::string> _error;
    std::string _tab = "schedules";
    int _page = 1;
    int _perPage = 25;
    long long _total = 0;
    RequestSequence _generation;
    bool _loading = false;
    bool _busy = false;
    Json _items = Json::array();

    QLabel* _count = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _create = nullptr;
    QLabel* _noAccess = nullptr;
    QWidget* _content = nullptr;
    QLabel* _notice = nullptr;
    AppSelectField<std::string>* _viewField = nullptr;
    QProgressBar* _progress = nullptr;
    QWidget* _errorRow = nullptr;
    QLabel* _errorLabel = nullptr;
    QVBoxLayout* _tableArea = nullptr;
    SmallDataTable* _table = nullptr;
    DataPagination* _pagination = nullptr;
};

}  // namespace shelvora
