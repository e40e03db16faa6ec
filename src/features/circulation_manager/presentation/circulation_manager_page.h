#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/circulation_manager/domain/desk_preferences.h"

class QLabel;
class QTimer;

namespace shelvora {

class AppConfig;
class BarcodeDecoder;
class CameraProvider;
class CirculationOverduePolicy;
class CirculationService;
class DeskLookupBox;
class DeskMemberCard;
class DeskMemberRenewalDialog;
class DeskRowLook;
class DeskSounds;
class DeskSummaryTiles;
class LibraryService;
class MainPageHeader;
class MemberService;

// The circulation desk: the scan-desk header, the summary figures, the member lookup with the
// chosen member's card and the item lookup. Every service call runs through runInBackground; in
// each lookup box only the answer to the newest lookup counts. The desk preferences of the
// signed-in user are loaded when the page opens and saved one record at a time on each change.
class CirculationManagerPage : public QWidget {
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
        std::function<void()> onBack;
    };

    CirculationManagerPage(AppConfig& config, std::string initialView, Options options, QWidget* parent = nullptr);
    ~CirculationManagerPage() override;

    static constexpr const char* kLogSource = "CirculationManagerPage";

    // The organization of every call: the session's, else "local-organization".
    std::string tenantId() const;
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
    MainPageHeader* header() const { return _header; }
    QLabel* feedbackLabel() const { return _feedback; }
    QString feedbackMessage() const { return _feedbackMessage; }
    bool feedbackIsError() const { return _feedbackIsError; }
    DeskMemberRenewalDialog* renewalDialog() const;

    void showFeedback(const QString& message, bool error = false);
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
    void retranslate();
    void refreshDesk();
    void refreshFeedback();
    void loadDeskPreferences();
    void saveDeskPreferences();
    void startSave(Json record);
    void loadSummary();
    void handleDeskContextChanged();
    void openGuide();
    void handleMemberRows(const std::vector<Json>& rows, const std::string& query);
    void handleItemRows(const std::vector<Json>& rows, const std::string& query);
    void showLookupSelection(std::vector<Json> rows, bool members);
    void takeItem(const Json& item);
    void loadRenewEligibility(const Json& member);
    void afterItemLookup();
    void focusItemBox();
    void playClick(bool wanted);
    void playAlert(bool wanted);
    DeskRowLook rowLook() const;

    std::shared_ptr<CirculationService> circulation() const;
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
    std::vector<Json> _deskQueue;
    std::optional<Json> _renewEligibility;
    bool _renewingMember = false;
    QString _feedbackMessage;
    bool _feedbackIsError = false;
    std::shared_ptr<const CirculationOverduePolicy> _policy;
    std::shared_ptr<DeskSounds> _sounds;
    RequestSequence _memberRequests;
    RequestSequence _itemRequests;
    RequestSequence _preferenceLoads;

    MainPageHeader* _header = nullptr;
    QLabel* _feedback = nullptr;
    QLabel* _deskNote = nullptr;
    DeskSummaryTiles* _tiles = nullptr;
    DeskLookupBox* _memberBox = nullptr;
    DeskLookupBox* _itemBox = nullptr;
    DeskMemberCard* _memberCard = nullptr;
    QWidget* _itemPanel = nullptr;
    QTimer* _feedbackTimer = nullptr;
    QPointer<DeskMemberRenewalDialog> _renewalDialog;
    bool _resetMemberTab = true;
};

}  // namespace shelvora
