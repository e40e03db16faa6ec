#pragma once

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/localization/app_language.h"
#include "core/widgets/async_task.h"
#include "features/library_cards/domain/card_print_presets.h"
#include "core/domain/library_cards/card_print_settings.h"
#include "features/library_cards/domain/card_print_setup_rows.h"
#include "core/domain/library_cards/card_template.h"
#include "features/library_cards/domain/library_cards_page_rules.h"
#include "core/domain/library_cards/preview_sample.h"
#include "features/library_cards/presentation/card_generation_host.h"
#include "features/library_cards/presentation/library_cards_page_services.h"
#include "core/models/member_type.h"

class QPushButton;
class QStackedWidget;

namespace shelvora {

class CardGenerateDialog;
class CardPrintSetupPanel;
class LibraryCardsTemplatesTab;
class CardSamplePrinter;
class LibraryCardsGenerateTab;
namespace card_printing {
class CardImageCache;
}

// The Library Cards workspace: card lists turned into printed cards. A header with "Refresh" and
// the tabs, then the chosen tab: Generate Cards (the lists, the template, the preview and the
// generation run) or the slot of a tab another screen fills. The page owns every value the tabs
// show; every service call runs off the UI thread, and a generation run draws its cards on a
// worker that the page stops when it closes.
class LibraryCardsPage : public QWidget, public CardGenerationHost {
    Q_OBJECT
public:
    using Json = library_cards::Json;
    static constexpr const char* kLogSource = "LibraryCardsPage";

    explicit LibraryCardsPage(LibraryCardsPageServices services, QWidget* parent = nullptr);
    ~LibraryCardsPage() override;

    // --- State the tabs read ---------------------------------------------------------------------
    int activeTab() const { return _activeTab; }
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }
    bool isLoadingPreviewMembers() const { return _loadingPreviewMembers; }
    bool isRefreshingPreviewSample() const { return _refreshingPreviewSample; }
    bool isPrintingPreviewSample() const;
    bool isLoadingPrinters() const override { return _loadingPrinters; }
    // True once a page load has ended.
    bool hasLoaded() const { return _loads > 0; }
    const std::vector<Json>& cardLists() const { return _cardLists; }
    std::vector<Json> filteredLists() const;
    std::vector<Json> selectedLists() const;
    const std::vector<std::string>& selectedListIds() const override { return _selectedListIds; }
    const std::vector<library_cards::CardTemplate>& templates() const { return _templates; }
    const library_cards::CardTemplate* selectedTemplate() const;
    const std::vector<Json>& previewMembers() const { return _previewMembers; }
    const std::vector<MemberType>& memberTypes() const { return _memberTypes; }
    const Json& previewSampleData() const { return _previewSampleData; }
    const Json& cardSettings() const { return _cardSettings; }
    const std::vector<Json>& printerProfiles() const { return _printerProfiles; }
    const library_cards::CardPrintSettings& printSettings() const { return _printSettings; }
    const library_cards::CardListSort& sort() const { return _sort; }
    const QString& searchText() const { return _searchText; }
    library_cards::PreviewDataMode previewMode() const { return _previewMode; }
    library_cards::PreviewSide previewSide() const { return _previewSide; }
    const std::vector<SystemPrinter>& systemPrinters() const { return _systemPrinters; }
    const std::optional<SystemPrinter>& selectedPrinter() const override { return _selectedPrinter; }
    bool allowed(std::string_view permission) const;
    AppLanguage language() const;
    library_cards::CardOrganization organization() const;
    std::string timezone() const;
    std::shared_ptr<const BarcodeEncoder> encoder() const { return _services.encoder; }
    std::shared_ptr<card_printing::CardImageCache> pictures() const { return _pictures; }

    QPushButton* refreshButton() const { return _refresh; }
    QPushButton* tabButton(int index) const;
    LibraryCardsGenerateTab* generateTab() const { return _generateTab; }
    LibraryCardsTemplatesTab* templatesTab() const { return _templatesTab; }
    CardPrintSetupPanel* printSetupPanel(library_cards::CardPrintSettingsTab tab) const;
    // What the print setup manager of a tab lists.
    library_cards::CardPrintSetupSources printSetupSources(library_cards::CardPrintSettingsTab tab) const;
    CardGenerateDialog* generateDialog() const;

    // --- The page's operations; the tabs and the tests call them ---------------------------------
    void load();
    void setActiveTab(int index);
    void setSearchText(const QString& text);
    void sortBy(const std::string& column);
    void toggleList(const std::string& id);
    // Back from making a card list on the members page: the Generate tab, the lists read again with
    // the new one ticked, and the notice.
    void showCreatedList(const std::string& id, const QString& notice);
    void deleteMemberList(const Json& list);
    void selectTemplate(const std::string& id);
    void setPreviewMode(library_cards::PreviewDataMode mode);
    void setPreviewSide(library_cards::PreviewSide side);
    void refreshPreviewSampleData();
    void printPreviewSample(const library_cards::CardTemplate& cardTemplate, library_cards::PreviewSide side);
    void openMemberListCreator();
    void openGuide();
    void openGenerateDialog();
    void loadSystemPrinters();
    // The folder picker of the page's dialogs; none when cancelled.
    std::optional<std::filesystem::path> chooseOutputFolder(QWidget* parent, const QString& title) override;
    // Lets the user choose the page's printer; `done` gets the choice, the former one after a
    // dismissed picker, or none after a failure.
    void pickSystemPrinter(std::function<void(std::optional<SystemPrinter>)> done) override;
    // --- Card templates: each opens the designer or stores through the card service -------------
    void addBlankTemplate();
    void copyAndModify(const library_cards::CardTemplate& cardTemplate);
    void editTemplate(const library_cards::CardTemplate& cardTemplate);
    void setDefaultTemplate(const library_cards::CardTemplate& cardTemplate);
    // Archives a stored template; one that exists only on the page just goes.
    void deleteTemplate(const library_cards::CardTemplate& cardTemplate);
    void exportTemplate(const library_cards::CardTemplate& cardTemplate);
    void importTemplate();
    // Stores the template and puts the stored copy in its place (a new one at the top), selected;
    // `done` learns whether it was stored.
    void upsertTemplate(const library_cards::CardTemplate& cardTemplate, bool notify = true,
                        std::function<void(bool stored)> done = {});
    std::string uniqueTemplateDraftName(std::string_view base) const;

    // --- Page layouts and printer profiles ---------------------------------------------------
    // Opens the tab's editor (a new one, or on the row for edit and copy) and saves its result.
    void openPrintSetupEditor(library_cards::CardPrintSettingsTab tab, library_cards::CardPrintEditorMode mode,
                              const std::optional<library_cards::CardPrintSetupRow>& row);
    void setDefaultPrintSetup(const library_cards::CardPrintSetupRow& row, library_cards::CardPrintSettingsTab tab);
    // At once, without a question.
    void deletePrintSetup(const std::string& id, library_cards::CardPrintSettingsTab tab);
    void exportPrintSetup(const library_cards::CardPrintSetupRow& row, library_cards::CardPrintSettingsTab tab);
    void importPageLayout();
    void importPrinterProfile();

    // The run of the Generate Cards dialog: `done` gets none on success, else the failure's text.
    void runGeneration(const std::string& outputType, const std::string& outputFolder,
                       std::function<void(const CardGenerationProgress&)> onProgress,
                       std::function<void(std::optional<std::string> error)> done) override;
    // Whether a printed run is painting onto the printer now; cancelPrinting stops it between two
    // sides and drops the job.
    bool isPrinting() const override { return _printing; }
    void cancelPrinting() override { _printCancel.request_stop(); }

signals:
    // The page redrew after a change of its state.
    void stateChanged();
    // A generation run ended (after its notice).
    void generationEnded(bool succeeded);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Loaded;
    struct Run;
    void buildShell();
    void render();
    void loadPreviewMembers();
    void persistGenerateCardsPreferences(const std::string& outputType);
    std::shared_ptr<LibraryCardService> cardService() const;
    std::string tenant() const;
    std::string user() const;
    bool canManageAll() const;
    std::string mode() const;
    void setBusy(bool busy);
    void notify(std::string_view text, bool success);
    // Runs `work` off the UI thread with the page busy; the step it returns is applied on the UI
    // thread. `failed` gets what it threw. Busy ends either way.
    void runBusy(std::function<std::function<void()>()> work, std::function<void(std::exception_ptr)> failed);
    void saveDesignedTemplate(const library_cards::CardTemplate& cardTemplate);
    std::optional<library_cards::CardTemplate> openDesigner(const library_cards::CardTemplate& cardTemplate);
    library_cards::CardPrintSetupScope printSetupScope() const;
    const Clock& clock() const;
    void importPrintSetup(library_cards::CardPrintSettingsTab tab);
    void deliverPrint(std::shared_ptr<Run> run, std::function<void(const CardGenerationProgress&)> onProgress,
                      std::function<void(std::optional<std::string>)> done);
    void finishRun(const std::string& outputType, std::function<void(std::optional<std::string>)> done);

    LibraryCardsPageServices _services;
    std::shared_ptr<card_printing::CardImageCache> _pictures;
    CardSamplePrinter* _samplePrinter = nullptr;

    int _activeTab = 0;
    QString _searchText;
    std::vector<std::string> _selectedListIds;
    std::vector<library_cards::CardTemplate> _templates;
    std::vector<Json> _cardLists;
    std::vector<Json> _previewMembers;
    std::vector<MemberType> _memberTypes;
    Json _previewSampleData;  // null: none stored
    std::optional<std::string> _selectedTemplateId = std::string("horizontal-id-card");
    library_cards::CardListSort _sort;
    library_cards::PreviewDataMode _previewMode = library_cards::PreviewDataMode::Ideal;
    library_cards::PreviewSide _previewSide = library_cards::PreviewSide::Front;
    bool _loading = false;
    bool _busy = false;
    bool _loadingPreviewMembers = false;
    bool _refreshingPreviewSample = false;
    bool _loadingPrinters = false;
    int _loads = 0;
    std::optional<SystemPrinter> _selectedPrinter;
    std::vector<SystemPrinter> _systemPrinters;
    library_cards::CardPrintSettings _printSettings;
    std::vector<library_cards::CardMediaPreset> _mediaPresets;
    std::vector<library_cards::CardCalibrationPreset> _calibrationPresets;
    std::vector<Json> _printerProfiles;
    Json _cardSettings = Json::object();

    RequestSequence _loadRequests;
    RequestSequence _previewRequests;
    // Closing the page stops a run after the side it is drawing.
    std::stop_source _runStop;
    std::stop_source _printCancel;
    bool _printing = false;

    QPushButton* _refresh = nullptr;
    std::vector<QPushButton*> _tabs;
    QStackedWidget* _panels = nullptr;
    LibraryCardsGenerateTab* _generateTab = nullptr;
    LibraryCardsTemplatesTab* _templatesTab = nullptr;
    CardPrintSetupPanel* _pageLayoutPanel = nullptr;
    CardPrintSetupPanel* _printerPanel = nullptr;
    QPointer<CardGenerateDialog> _generateDialog;
};

}  // namespace shelvora
