#pragma once

#include <QWidget>

#include <QPointer>

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/widgets/app_notification_style.h"
#include "core/widgets/print_progress_dialog.h"
#include "core/widgets/ui_timer.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page_services.h"

class QPushButton;
class QVBoxLayout;

namespace shelvora {

class AppNotificationMessage;
struct PrintJob;
class PrintLabelsGenerateTab;
struct PrinterTarget;
class LabelTemplatesTab;
class PageLayoutTab;
class PrinterProfilesTab;

// The Print Labels workspace: saved label lists turned into label sheets. A header card with
// "Refresh" and the four tabs, an inline notice, and the chosen tab: Generate Labels (lists,
// template, generation run, progress and preview) or an empty panel for the three tabs that
// another screen fills. Every service call runs off the UI thread; sheets are composed on a
// worker, and a printed sheet is painted once, straight onto the printer, on a worker.
class PrintLabelsPage : public QWidget {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    using SystemPrinter = print_labels::SystemPrinter;
    // The source of the page's support log lines.
    static constexpr const char* kLogSource = "PrintLabelsPage";

    PrintLabelsPage(PrintLabelsPageServices services, std::optional<std::string> initialListId = std::nullopt,
                    QWidget* parent = nullptr);
    ~PrintLabelsPage() override;

    const print_labels::PrintLabelsState& state() const { return _state; }
    int activeTab() const { return _activeTab; }
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }
    bool isRefreshingSamples() const { return _refreshingSamples; }
    bool isLoadingPrinters() const { return _loadingPrinters; }
    // True once the first workspace load has ended.
    bool hasLoaded() const { return _loads > 0; }
    std::optional<QString> notice() const { return _notice; }
    AppNotificationType noticeType() const { return _noticeType; }
    const std::vector<SystemPrinter>& systemPrinters() const { return _systemPrinters; }
    const std::optional<SystemPrinter>& selectedPrinter() const { return _selectedPrinter; }
    PrintLabelsGenerateTab* generateTab() const { return _generateTab; }
    // The note shown while labels are painted onto the printer, with its Cancel; null otherwise.
    PrintProgressDialog* printProgress() const { return _printNote; }
    // The tab shown now, or null when another is shown.
    LabelTemplatesTab* templatesTab() const;
    PageLayoutTab* layoutTab() const;
    PrinterProfilesTab* printersTab() const;
    QPushButton* refreshButton() const { return _refresh; }
    QPushButton* tabButton(int index) const;
    AppNotificationMessage* inlineNotice() const { return _inlineNotice; }
    bool canGenerate() const;

    // The screen's operations; the tab views and the tests call them.
    void load(bool notify = false);
    void setActiveTab(int index);
    void refreshPreviewSamples(bool quiet = false);
    void setPreviewMode(const std::string& mode);
    void loadSystemPrinters();
    void pickSystemPrinter(std::function<void()> done = {});
    void printAlignmentTest(const Json* profile);
    void showNotice(const QString& text, AppNotificationType type);
    void clearNotice();

    void openList(const std::string& id);
    void tickList(const std::string& id, bool ticked);
    void tickLists(const std::vector<std::string>& ids, bool ticked);
    void selectTemplate(const std::string& id);

    void openCreateLabelListSource();
    void renameLabelList(const Json& row);
    void deleteLabelList(const Json& row);
    void deleteSelectedLabelLists();

    void openGenerateLabelsDialog();
    void generateLabels(const std::string& output);
    void openGuide();

    // Label templates.
    void setTemplateStatusFilter(const std::string& filter);
    void openTemplateEditor(const Json& labelTemplate, bool copy = false);
    // `done` hears whether the save succeeded.
    void saveTemplate(const Json& labelTemplate, std::function<void(bool saved)> done = {});
    void importTemplate();
    void exportTemplate(const Json& labelTemplate);
    void duplicateTemplate(const Json& labelTemplate);
    void archiveTemplate(const Json& labelTemplate);
    void restoreTemplate(const Json& labelTemplate);
    void setDefaultTemplate(const Json& labelTemplate);

    // Page layouts (rows as the layout table hands them: id, name, protected, layout).
    void openLayoutTemplateEditor(const Json* layoutTemplate, bool copy = false);
    void saveLayoutTemplateDraft(const Json& answer);
    void importLayoutTemplate();
    void exportLayoutTemplate(const Json& layoutTemplate);
    void deleteLayoutTemplate(const Json& layoutTemplate);
    void setDefaultLayoutTemplate(const Json& layoutTemplate);
    void applyLayoutTemplate(const Json& layoutTemplate);

    // Printer profiles.
    void openPrinterProfileEditor(const Json* profile, bool copy = false);
    void savePrinterProfile(const Json& profile, std::function<void(bool saved)> done = {});
    void importPrinterProfile();
    void exportPrinterProfile(const Json& profile);
    void deletePrinterProfile(const Json& profile);
    void setDefaultPrinterProfile(const Json& profile);

signals:
    // A generation run ended (after its notice).
    void generationEnded(bool succeeded);

private:
    struct RunContext;
    void buildShell();
    void render();
    void renderNotice();
    void loadListDetail();
    std::shared_ptr<PrintLabelService> labels() const;
    std::string tenant() const;
    std::string user() const;
    std::string mode() const;
    bool allowed(std::string_view permission) const;
    void setBusy(bool busy);
    // The run's steps.
    void gatherRunItems(std::shared_ptr<RunContext> run);
    void startJob(std::shared_ptr<RunContext> run);
    void processJob(std::shared_ptr<RunContext> run);
    void buildSheet(std::shared_ptr<RunContext> run);
    void deliverSheet(std::shared_ptr<RunContext> run, QByteArray pdf);
    void printSheet(std::shared_ptr<RunContext> run);
    void endPrint(std::shared_ptr<RunContext> run, std::optional<std::string> failure, bool cancelled);
    void finishRun(std::shared_ptr<RunContext> run);
    void failRun(const std::string& error);
    void persistDefaultOutput(const std::string& output);
    QWidget* buildManagerTab();
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive);
    // Stores the whole label settings map (the layout actions) under the busy flag and takes the
    // normalised answer in.
    void storeSettings(Json settings, const char* logText, std::string actionDetail, std::string failureDetailText,
                       const QString& savedNotice, const QString& failedNotice);
    // The portable label files: the open and save dialogs by extension, reading with the size and
    // nesting limits off the UI thread, and the export writer. `handle` turns the file's object
    // into what is stored and may throw; failures are logged under `logText` and shown as `failed`.
    void importLabelFile(const QString& title, std::string_view extension, std::string_view invalidMessage,
                         const char* logText, const QString& failed,
                         std::function<void(const Json& package, const std::string& fallbackName)> handle);
    void exportLabelFile(const std::function<Json()>& build, const QString& title, const std::string& fileName,
                         std::string_view extension, const char* logText, const std::string& detail,
                         const QString& written, const QString& failed);
    // The printer chosen on the page; none: the system print dialog chooses.
    std::optional<PrinterTarget> chosenPrinterTarget() const;

    PrintLabelsPageServices _services;
    print_labels::PrintLabelsState _state;
    int _activeTab = 0;
    bool _loading = false;
    bool _busy = false;
    bool _refreshingSamples = false;
    bool _loadingPrinters = false;
    int _loads = 0;
    std::optional<QString> _notice;
    AppNotificationType _noticeType = AppNotificationType::info;
    std::vector<SystemPrinter> _systemPrinters;
    std::optional<SystemPrinter> _selectedPrinter;
    UiTimer _pause;
    std::stop_source _printStop;
    QPointer<PrintProgressDialog> _printNote;

    QPushButton* _refresh = nullptr;
    std::vector<QPushButton*> _tabs;
    QVBoxLayout* _noticeHost = nullptr;
    AppNotificationMessage* _inlineNotice = nullptr;
    QVBoxLayout* _tabHost = nullptr;
    QWidget* _tabView = nullptr;
    PrintLabelsGenerateTab* _generateTab = nullptr;
};

}  // namespace shelvora
