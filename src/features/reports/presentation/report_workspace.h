#pragma once

#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/reports/domain/report_workspace_rules.h"
#include "features/reports/presentation/report_workspace_services.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStandardItemModel;
class QTimer;

namespace shelvora {

template <typename T>
class AppSelectField;
class DataPagination;
class FlowLayout;
class ReportChartView;
class ReportExportDialog;
class StickyDataTableViewport;
class ReportExportProgress;
struct ReportWorkspaceTexts;

// Where a workspace starts: a report to choose, its filters and its period preset.
struct ReportWorkspaceStart {
    nlohmann::ordered_json filters = nlohmann::ordered_json::object();
    std::string report;
    std::string preset;
};

// The reports of one module: the list of its reports (popular first, then by category, with a
// search), the chosen report's filters and period with "Run", and the run's figures, chart, table
// of 50 rows a page and applied filters; "Export" (for users with the module's export key) and
// saved views. Every service call and file write runs off the UI thread and only the newest
// run's answer is shown; the runner's refusals show as its sentences.
class ReportWorkspace : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    ReportWorkspace(ReportWorkspaceServices services, std::string module, ReportWorkspaceStart start = {},
                    QWidget* parent = nullptr);
    // An export still running is asked to stop.
    ~ReportWorkspace() override;

    // Shows another module's reports (the visitor reports page switches between two).
    void setModule(const std::string& module, ReportWorkspaceStart start = {});
    const std::string& module() const { return _module; }

    void reload();
    void setSearch(const QString& text);
    void chooseReport(const std::string& key);
    void setFilter(const std::string& key, const std::string& value);
    // "today", "this_month", "this_year" or "custom".
    void setPeriodPreset(const std::string& preset);
    // The two days as typed in the user's date pattern.
    void setCustomDates(const QString& from, const QString& to);
    void setComparePrevious(bool compare);
    bool canRun() const;
    void run();
    void goToPage(int page);  // from 0
    void openExport();
    // Asks the running export to stop; it ends within one read or a few hundred rows and writes
    // no file.
    void cancelExport();
    void saveView();
    void chooseView(const std::string& viewId);
    // Asks, then deletes the saved view last chosen; the list is read again either way.
    void deleteView();

    // State as shown.
    bool definitionsLoaded() const { return _loaded; }
    const std::vector<Json>& definitions() const { return _definitions; }
    const std::vector<report_workspace::ReportSection>& sections() const { return _sections; }
    const std::vector<Json>& savedViews() const { return _savedViews; }
    // The saved view last chosen, while it is still listed and its report still shown.
    const std::optional<std::string>& chosenViewId() const { return _viewId; }
    const std::optional<Json>& selected() const { return _selected; }
    const report_workspace::Period& period() const { return _period; }
    const Json& filters() const { return _filters; }
    bool running() const { return _running; }
    bool exporting() const { return _exporting; }
    const Json& result() const { return _result; }
    const QString& message() const { return _messageText; }
    bool showsNoDataSource() const { return _noDataSource; }
    const QString& lastExportPath() const { return _lastExportPath; }
    bool canExport() const;

    // Parts (tests reach in).
    QListWidget* reportList() const { return _list; }
    QLineEdit* searchBox() const { return _search; }
    QPushButton* runButton() const { return _runButton; }
    QPushButton* exportButton() const { return _exportButton; }
    // Shown while an export runs, with how far it has come.
    QPushButton* cancelExportButton() const { return _cancelExportButton; }
    QLabel* exportProgressLabel() const { return _exportProgressLabel; }
    QPushButton* saveViewButton() const { return _saveViewButton; }
    QPushButton* deleteViewButton() const { return _deleteViewButton; }
    AppSelectField<std::string>* viewsField() const { return _viewsField; }
    AppSelectField<std::string>* periodField() const { return _periodField; }
    QLineEdit* fromField() const { return _fromField; }
    QLineEdit* toField() const { return _toField; }
    QCheckBox* compareBox() const { return _compareBox; }
    QLabel* reportDescription() const { return _reportDescription; }
    QLabel* appliedLine() const { return _appliedLine; }
    QLabel* messageLabel() const { return _message; }
    QWidget* figures() const { return _figures; }
    ReportChartView* chart() const { return _chart; }
    QStandardItemModel* tableModel() const { return _model; }
    DataPagination* pagination() const { return _pager; }
    ReportExportDialog* exportDialog() const { return _exportDialog; }
    QWidget* filterField(const std::string& key) const;

signals:
    // The definitions, the result or a flag changed (tests wait on it).
    void stateChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    const ReportWorkspaceTexts& texts() const;
    std::string language() const;
    std::string localized(const std::string& english) const;
    void build();
    void retranslate();
    void rebuildList();
    void rebuildFilters();
    void refresh();
    void showResult();
    void showFigures();
    void showTable();
    void showMessage(const QString& text, bool noDataSource = false);
    // Page 1 of a new run, or with `pageOfRun` another page of that run: its rows alone are read.
    void runPage(long long page, bool pageOfRun);
    Json presentation() const;
    Json localizedCodes() const;
    // A filter choice's label in the screen's language: a built-in material type by its name in
    // that language, any other choice through the report texts.
    std::string choiceLabel(const std::string& filterKey, const Json& option) const;
    void writeExport(Json request, const std::string& path);
    void showExportProgress();
    void loadSavedViews();
    std::string applyStart();

    ReportWorkspaceServices _services;
    std::string _module;
    ReportWorkspaceStart _start;
    RequestSequence _definitionLoads;
    RequestSequence _runs;
    RequestSequence _viewLoads;
    std::vector<Json> _definitions;
    std::vector<report_workspace::ReportSection> _sections;
    std::vector<Json> _savedViews;
    std::optional<std::string> _viewId;
    std::optional<Json> _selected;
    Json _filters = Json::object();
    report_workspace::Period _period;
    bool _compare = false;
    Json _lastRequest;
    Json _result;
    bool _loaded = false;
    bool _running = false;
    bool _exporting = false;
    bool _noDataSource = false;
    QString _messageText;
    QString _lastExportPath;
    QString _fromText;
    QString _toText;

    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    AppSelectField<std::string>* _viewsField = nullptr;
    QPushButton* _saveViewButton = nullptr;
    QPushButton* _deleteViewButton = nullptr;
    QPushButton* _exportButton = nullptr;
    QPushButton* _cancelExportButton = nullptr;
    QLabel* _exportProgressLabel = nullptr;
    QTimer* _exportProgressTimer = nullptr;
    std::shared_ptr<ReportExportProgress> _exportProgress;
    QLineEdit* _search = nullptr;
    QListWidget* _list = nullptr;
    QScrollArea* _scroll = nullptr;
    QLabel* _reportTitle = nullptr;
    QLabel* _reportDescription = nullptr;
    QWidget* _form = nullptr;
    FlowLayout* _filterFlow = nullptr;
    std::map<std::string, QWidget*> _filterFields;
    AppSelectField<std::string>* _periodField = nullptr;
    QLineEdit* _fromField = nullptr;
    QLineEdit* _toField = nullptr;
    QLabel* _dateHint = nullptr;
    QCheckBox* _compareBox = nullptr;
    QPushButton* _runButton = nullptr;
    QLabel* _message = nullptr;
    QLabel* _appliedLine = nullptr;
    QWidget* _figures = nullptr;
    FlowLayout* _figureFlow = nullptr;
    ReportChartView* _chart = nullptr;
    QStandardItemModel* _model = nullptr;
    StickyDataTableViewport* _table = nullptr;
    DataPagination* _pager = nullptr;
    QWidget* _resultBox = nullptr;
    ReportExportDialog* _exportDialog = nullptr;
    bool _filling = false;
};

}  // namespace shelvora
