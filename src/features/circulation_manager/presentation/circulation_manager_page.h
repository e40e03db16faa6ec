#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The circulation desk page (features/circulation_manager/presentation/circulation_manager_page*):
// the scan-desk header, the summary tiles, the member lookup with the member card and the item
// lookup. Its rules are Qt-free in domain: the desk preference record of 98 keys with its
// defaults, legacy key, reset and one-save-at-a-time queue (desk_preferences), the status words,
// groups, colours and date texts of lookup rows (desk_lookup_status), the lookup filters and the
// take-or-ask rule (desk_lookup_rules), membership expiry, the card's figures and the record after
// a renewal (desk_member_rules) and the renew-mode policy answer laid over the loans
// (desk_renew_eligibility). Each lookup box keeps its own RequestSequence, so only its newest
// answer counts. Pictures are read only from HTTPS or from files inside the data folder
// (resolveActorImage). Camera codes go through platform/camera.h and the core BarcodeDecoder
// (zxing_barcode_decoder, ZXing-C++, built outside the unity batches because its headers define
// macros); desk sounds sit behind DeskSounds.

#include <QPointer>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/circulation_manager/domain/desk_preferences.h"
#include "features/circulation_manager/domain/desk_queue_rules.h"
#include "features/circulation_manager/presentation/circulation_desk_state.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace shelvora {

class AppConfig;
class BarcodeDecoder;
class BorrowingRulesView;
class CirculationHistoryView;
class CirculationRecordsView;
class CameraProvider;
class CirculationOverduePolicy;
class CirculationService;
class DeskLookupBox;
class DeskMemberCard;
class DeskMemberRenewalDialog;
class DeskPolicyPreviewPanel;
class DeskQueueCards;
class DeskQueueTable;
class DeskRowLook;
class DeskSounds;
class DeskSummaryTiles;
class DocumentPrinter;
class LibraryService;
class MainPageHeader;
class MemberService;

// The circulation desk: the scan-desk header, the summary figures, the member lookup with the
// chosen member's card, the item lookup and the desk queue with its action bar. Every service call
// runs through runInBackground; in each lookup box only the answer to the newest lookup counts.
// Found items are admitted to the queue one at a time, in the order they were scanned. The desk
// preferences of the signed-in user are loaded when the page opens and saved one record at a time
// on each change. The page is the desk state of the sequential return run.
class CirculationManagerPage : public QWidget, public CirculationDeskState {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        // Unset: the application's services.
        std::function<std::shared_ptr<CirculationService>()> circulation;
        std::function<std::shared_ptr<MemberService>()> members;
        std::function<std::shared_ptr<LibraryService>()> library;
        std::shared_ptr<DeskSounds> sounds;
        std::shared_ptr<CameraProvider> cameras;
        std::shared_ptr<BarcodeDecoder> decoder;
        // Unset: the system's printing.
        std::shared_ptr<DocumentPrinter> printer;
        // Local mode: the data folder whose "Collections" folder takes replacement copies' files.
        // Unset: the application's local data folder.
        std::function<std::filesystem::path()> localDataDirectory;
        std::function<void()> onBack;
    };

    CirculationManagerPage(AppConfig& config, std::string initialView, Options options, QWidget* parent = nullptr);
    ~CirculationManagerPage() override;

    static constexpr const char* kLogSource = "CirculationManagerPage";

    // The organization of every call: the session's, else "local-organization".
    std::string tenantId() const override;
    const std::string& currentView() const { return _currentView; }
    const std::string& deskMode() const { return _preferences.mode(); }
    const DeskPreferences& preferences() const { return _preferences; }
    const std::optional<Json>& selectedMember() const { return _selectedMember; }
    const std::optional<Json>& shownItem() const { return _shownItem; }
    const std::vector<Json>& deskQueue() const { return _deskQueue; }
    const std::optional<Json>& renewEligibility() const { return _renewEligibility; }
    bool preferencesLoaded() const { return _preferencesLoaded; }
    bool summaryLoaded() const { return _summaryLoaded; }

    DeskLookupBox* memberBox() const { return _memberBox; }
    DeskLookupBox* itemBox() const { return _itemBox; }
    DeskMemberCard* memberCard() const { return _memberCard; }
    DeskSummaryTiles* summaryTiles() const { return _tiles; }
    // The scan-desk header of the desk view; the record views show the plain page header.
    MainPageHeader* header() const { return _header; }
    MainPageHeader* recordsHeader() const { return _recordsHeader; }
    QLabel* feedbackLabel() const { return _feedback; }
    QString feedbackMessage() const { return _feedbackMessage; }
    bool feedbackIsError() const { return _feedbackIsError; }
    DeskMemberRenewalDialog* renewalDialog() const;

    void showFeedback(const QString& message, bool error = false) override;

    // The desk queue (queue_actions): admission of a found item, the action of the desk mode,
    // clearing, and the readiness counts that enable the action.
    void admitItem(const Json& item);
    void runDeskAction();
    void clearDeskQueue();
    void removeQueueEntry(std::size_t index);
    bool canRunDeskAction() const;
    bool busy() const { return _busy; }
    bool admitting() const { return _admissions.running(); }
    DeskQueueTable* queueTable() const { return _queueTable; }
    // The queue as cards, shown instead of the table while less than 720 is available for it.
    DeskQueueCards* queueCards() const { return _queueCards; }
    bool queueAsCards() const { return _queueAsCards; }
    // Under the queue in renew mode: the loans the policy blocks or warns about.
    DeskPolicyPreviewPanel* policyPreviewPanel() const { return _policyPanel; }
    void fitQueueToWidth(int available);
    QPushButton* actionButton() const { return _actionButton; }
    QPushButton* clearButton() const { return _clearButton; }

    // CirculationDeskState
    bool isMounted() const override;
    QWidget* dialogParent() override { return this; }
    Json deskMetadata() const override;
    std::string datePattern() const override;
    std::string currencyCode() const override;
    bool hasPermission(std::string_view key) const override;
    bool isCloudMode() const override;
    std::optional<std::string> activeLibraryId() const override;
    std::shared_ptr<CirculationService> circulation() const override;
    ReplacementResourceContext replacementResourceContext() const override;
    void setBusy(bool busy) override;
    void clearSelection() override;
    void loadRows() override;
    void loadSummary() override;

    // The page's views (page_views): "desk", the records views "active_loans", "reservations",
    // "exceptions", "history", and "borrowing_rules". Switching loads the view.
    void showView(const std::string& view);
    CirculationRecordsView* recordsView() const { return _recordsView; }
    CirculationHistoryView* historyView() const { return _historyView; }
    BorrowingRulesView* rulesView() const { return _rulesView; }
    void changeDeskMode(const std::string& mode);
    void lookupMember();
    void lookupCopy();
    // An empty copy id means none.
    void selectMember(const Json& member, const std::string& selectedReturnCopyId = {},
                      const std::string& selectedRenewCopyId = {});
    void clearMember();
    // Reads a code with the camera into the box and runs its lookup.
    void scanWithCamera(bool memberBox);
    void showCirculationSettings(const std::string& group);
    void showRenewSelectedMemberDialog();
    void renewSelectedMember();

    // Changing a setting from the settings dialog: applied at once and saved.
    void updateSetting(const std::string& key, bool on);
    void updateTextSetting(const std::string& key, const std::string& value);
    void resetSettings();

signals:
    void deskChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    QWidget* buildViews(QWidget* deskBody);
    void retranslateViews();
    void openDeskAction(const std::string& action, const Json& row);
    void prepareReservedIssue(const Json& member, const Json& queueEntry);
    void retranslate();
    void refreshDesk();
    void refreshFeedback();
    void loadDeskPreferences();
    void saveDeskPreferences();
    void startSave(Json record);
    void handleDeskContextChanged();
    void openGuide();
    void handleMemberRows(const std::vector<Json>& rows, const std::string& query);
    void lookupNextCopy();
    void handleItemRows(const std::vector<Json>& rows, const std::string& query);
    void showLookupSelection(std::vector<Json> rows, bool members);
    void takeItem(const Json& item);
    void startAdmission(Json item);
    void admitForLoans(Json item);
    void previewForIssue(Json item, std::optional<std::string> reason);
    void commitAdmission(const desk_queue::Admission& answer);
    void endAdmission();
    void readmitForMember();
    QString queueNoteText(const desk_queue::Admission& answer) const;
    void refreshQueue();
    bool confirmDeskAction(const std::string& key, const QString& title);
    void issueAll();
    void reserveAll();
    void sendCopyBatch(const std::string& operation, std::vector<std::string> copyIds);
    void returnQueued();
    void renewQueued();
    void showBatchOutcome(const std::string& operation, const Json& answer, std::size_t sent);
    void finishBatch(const Json& answer, const std::string& idKey = "copyId");
    // The transaction memo of a batch answer (receipt): printed when the desk switches ask for
    // it and something succeeded; a printing failure replaces the outcome message.
    void printDeskReceipt(const std::string& kind, const Json& result, const std::vector<Json>& rows);
    void showMemoNotPrinted();
    void refreshSelectedDeskMember(std::set<std::string> excludedReturnTransactionIds = {});
    void loadRenewEligibility(const Json& member);
    void afterItemLookup();
    void focusItemBox();
    void playClick(bool wanted);
    void playAlert(bool wanted);
    DeskRowLook rowLook() const;

    std::shared_ptr<MemberService> members() const;

    AppConfig& _config;
    Options _options;
    std::string _currentView = "desk";
    DeskPreferences _preferences;
    DeskPreferenceSaveQueue _saves;
    bool _preferencesLoaded = false;
    bool _summaryLoaded = false;
    Json _summary = Json::object();
    std::optional<Json> _selectedMember;
    std::optional<Json> _shownItem;
    // The shown copy's admission was refused (on loan, wrong status...).
    bool _shownItemRefused = false;
    // The copy whose admission is running.
    std::string _admittingCopyId;
    std::vector<Json> _deskQueue;
    std::optional<Json> _renewEligibility;
    bool _renewingMember = false;
    QString _feedbackMessage;
    bool _feedbackIsError = false;
    std::shared_ptr<const CirculationOverduePolicy> _policy;
    std::shared_ptr<DeskSounds> _sounds;
    RequestSequence _memberRequests;
    // Item codes waiting for their lookup; an epoch change (mode, desk context) drops older answers.
    std::deque<std::string> _itemScans;
    bool _itemLookupRunning = false;
    int _itemScanEpoch = 0;
    RequestSequence _preferenceLoads;
    desk_queue::AdmissionLine _admissions;
    // Bumped when the desk's member, mode or context changes: an admission answer from before is dropped.
    int _deskGeneration = 0;
    bool _busy = false;

    MainPageHeader* _header = nullptr;
    MainPageHeader* _recordsHeader = nullptr;
    QLabel* _feedback = nullptr;
    QLabel* _deskNote = nullptr;
    DeskSummaryTiles* _tiles = nullptr;
    DeskLookupBox* _memberBox = nullptr;
    DeskLookupBox* _itemBox = nullptr;
    DeskMemberCard* _memberCard = nullptr;
    QWidget* _itemPanel = nullptr;
    DeskQueueTable* _queueTable = nullptr;
    DeskQueueCards* _queueCards = nullptr;
    bool _queueAsCards = false;
    DeskPolicyPreviewPanel* _policyPanel = nullptr;
    QPushButton* _clearButton = nullptr;
    QPushButton* _actionButton = nullptr;
    QTimer* _feedbackTimer = nullptr;
    QPointer<DeskMemberRenewalDialog> _renewalDialog;
    bool _resetMemberTab = true;
    QStackedWidget* _views = nullptr;
    QButtonGroup* _viewButtons = nullptr;
    CirculationRecordsView* _recordsView = nullptr;
    CirculationHistoryView* _historyView = nullptr;
    BorrowingRulesView* _rulesView = nullptr;
};

}  // namespace shelvora
