#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/ui_timer.h"
#include "features/reading_room/presentation/reading_room_desk.h"

class QFrame;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class MemberService;
class ReadingRoomCheckInView;
class ReadingRoomInHouseView;
struct ReadingRoomInHouseState;
class ReadingRoomService;
class SectionRefreshButton;

// What the reading-room desk reaches outside itself; forAppConfig wires the running application,
// tests give fakes.
struct ReadingRoomPageServices {
    // The reading-room service of the current mode; called on the UI thread, used on workers.
    std::function<std::shared_ptr<ReadingRoomService>()> service;
    // "mode|organization|library|user" of the current settings.
    std::function<std::string()> contextKey;
    std::function<std::string()> tenantId;   // "local-organization" when none is set
    std::function<std::string()> libraryId;  // "" when none is active
    // The signed-in staff user the lookup preferences are kept for ("" when none).
    std::function<std::string()> userKey;
    std::function<std::string()> timezone;   // the organization's zone for times shown
    std::function<bool(std::string_view)> hasPermission;
    std::function<std::string()> datePattern;  // the user's date pattern, e.g. "d/m/Y"
    // The time now, for the organization's day the reservation dialog opens on; unset: the system clock.
    std::function<std::chrono::system_clock::time_point()> now;
    // Calls `changed` on the UI thread after every settings change while `owner` lives.
    std::function<void(QObject* owner, std::function<void()> changed)> watchSettings;
    // The page's top bar (none: no header).
    std::function<QWidget*(QWidget* parent)> makeHeader;
    std::function<void()> onBack;
    // The circulation member lookup of the reservation dialog (run on a worker): organization,
    // library, query; at most 20 entries.
    std::function<std::vector<nlohmann::ordered_json>(const std::string&, const std::string&, const std::string&)>
        lookupMembers;
    // A member's picture reference (its image address, else its stored picture), run on a worker:
    // organization, member id.
    std::function<std::optional<std::string>(const std::string&, const std::string&)> memberImage;
    int requestTimeoutMs = 20000;
    int liveRefreshMs = 15000;

    static ReadingRoomPageServices forAppConfig(AppConfig& config, std::function<void()> onBack);
};

// A member's picture reference through the member service: its image address, else its stored
// picture.
std::function<std::optional<std::string>(const std::string&, const std::string&)> readingRoomMemberImage(
    std::function<std::shared_ptr<MemberService>()> members);

// Views that other parts of the desk supply (rooms, tables and seats, in-house lending and
// settings); until one is given its tab shows the empty text.
class ReadingRoomSetupViews {
public:
    virtual ~ReadingRoomSetupViews() = default;
    // The tab's view for `key`, or null when this supplier has none for it.
    virtual QWidget* makeView(const std::string& key, bool dark, QWidget* parent) = 0;
};

// The reading-room desk: the occupancy overview and the desk's other tabs over the reading-room
// service of the current mode. Every load is numbered so that only the newest answer of the
// current context is applied, and each request must answer within the time limit.
class ReadingRoomPage : public ReadingRoomDesk {
    Q_OBJECT
public:
    ReadingRoomPage(ReadingRoomPageServices services, std::string initialView, bool embedded = false,
                    QWidget* parent = nullptr);
    ~ReadingRoomPage() override;

    void setSetupViews(std::shared_ptr<ReadingRoomSetupViews> views);

    // Loads what the current tab needs.
    void load() override;
    // Runs one desk action; ignored while another runs. Reloads the tab after success.
    // `succeeded` runs once the reload after a successful action has ended.
    void run(const std::string& logAction, std::function<void(ReadingRoomService&)> action,
             std::optional<std::string> success = std::nullopt, std::function<void()> succeeded = {}) override;
    void selectTab(const std::string& key);
    void closeNotices();
    // The settings' context is looked at again (the settings watcher calls it).
    void checkContext();

    const std::string& view() const { return _view; }
    bool isLoading() const override { return _loading; }
    bool isBusy() const override { return _busy; }
    bool isRefreshing() const { return _refreshing; }
    const std::optional<std::string>& errorText() const override { return _error; }
    const std::optional<std::string>& messageText() const { return _message; }
    const Json& dashboard() const { return _dashboard; }
    const std::vector<Json>& rooms() const override { return _rooms; }
    const std::vector<Json>& reservations() const override { return _reservations; }
    const std::vector<Json>& sessions() const override { return _sessions; }
    long long total() const override { return _total; }
    int offset() const override { return _offset; }
    bool liveRefreshRunning() const { return _liveRefresh.isActive(); }
    std::string timezoneName() const override;
    std::string tenant() const override;
    std::string library() const override;

    // The reservations list: a filter change or a new page size goes back to the first page.
    void setFilter(Filter filter, std::optional<std::string> value) override;
    void showPage(int page) override;
    void setPageSize(int size) override;

    // The member search of the reservations and check-in tabs: reloads the reservations for the
    // search text and, on the check-in tab, looks the members up.
    void submitMemberSearch() override;
    // The search text as typed; on the check-in tab it clears the chosen member.
    void editMemberSearch(const std::string& text) override;
    void selectMember(const std::string& memberId) override;
    bool searchingMembers() const override { return _searchingMembers; }
    const std::vector<Json>& memberResults() const override { return _memberResults; }
    const std::optional<std::string>& selectedMemberId() const override { return _selectedMemberId; }

    // Desk actions of the reservation rows and the check-in tab.
    void checkIn(const std::string& reservationId) override;
    void checkOut(const std::string& sessionId) override;
    void cancelReservation(const std::string& reservationId) override;
    void showReservationDetails(const Json& row) override;
    void showReservationDialog() override;
    void showWalkInCheckInDialog(const Json& member) override;
    // Set after a walk-in for the in-house lending tab.
    const std::optional<std::string>& inHouseSessionId() const override { return _inHouseSessionId; }
    const std::optional<Json>& inHouseMember() const override { return _inHouseMember; }
    // The settings as edited on the Settings tab, and as last loaded.
    Json& editedSettings() override { return _settings; }
    const Json& savedSettings() const override { return _savedSettings; }
    const std::vector<Json>& closures() const override { return _closures; }
    bool may(std::string_view permission) const override { return _services.hasPermission && _services.hasPermission(permission); }
    std::string tenantId() const override { return _services.tenantId ? _services.tenantId() : std::string("local-organization"); }
    std::string libraryId() const override { return _services.libraryId ? _services.libraryId() : std::string(); }
    std::string datePattern() const override { return _services.datePattern ? _services.datePattern() : std::string("d/m/Y"); }
    // The in-house lending tab: its member (null: none chosen), the open loans of the last load,
    // the reading-room settings and the tab's own state, kept across tab switches.
    void setInHouseMember(std::optional<Json> member) override;
    const std::vector<Json>& inHouseLoans() const override { return _inHouseLoans; }
    const Json& settingsData() const override { return _settings; }
    ReadingRoomInHouseState& inHouseState() override { return *_inHouseState; }
    // Shows `error` as the page's notice (none: the notices close) and redraws.
    void showNotice(std::optional<std::string> error) override;
    // The in-house queue changed: the notice as in showNotice, and only the queue is drawn again
    // when the in-house lending view is shown.
    void inHouseQueueChanged(std::optional<std::string> error) override;
    // The service of the current mode, for a call on a worker.
    std::shared_ptr<ReadingRoomService> serviceForWork() const override;
    // The staff user's lookup preferences: read after each context change, stored after each
    // close of a lookup settings dialog (`done` runs once stored or failed, while the page lives).
    void loadInHouseLookupPreferences();
    void showInHouseLookupSettings(bool memberLookup, std::function<void()> done = {}) override;
    // The allocation policy dialog; a save that succeeds takes the library's settings as stored.
    void showInHousePolicySettings() override;
    // The text shown for a failed desk action.
    std::string actionMessage(const std::exception_ptr& failure) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Step;
    struct Chain;

    void resetForContext();
    void startContext(std::uint64_t generation);
    void loadThen(std::function<void()> finished);
    void runChain(const std::shared_ptr<Chain>& chain, UiTimer& timer);
    void scheduleLiveRefresh();
public:
    // One tick of the live refresh (the timer calls it; tests call it directly).
    void refreshLive();

private:
    bool isCurrentContext(std::uint64_t generation) const { return generation == _contextGeneration; }
    void saveInHouseLookupPreferences(std::function<void()> done);
    std::string userKey() const;
    void rebuild();
    void rebuildNotices();
    QWidget* buildTabBar();
    // The shown tab's body, made inside `parent` where the tab allows it.
    QWidget* buildTab(bool dark, QWidget* parent);

    ReadingRoomPageServices _services;
    std::shared_ptr<ReadingRoomSetupViews> _setupViews;
    bool _embedded = false;
    std::string _view;
    bool _loading = true;
    bool _busy = false;
    bool _refreshing = false;
    bool _searchingMembers = false;
    std::vector<Json> _memberResults;
    std::optional<std::string> _selectedMemberId;
    std::optional<std::string> _inHouseSessionId;
    std::optional<Json> _inHouseMember;
    std::unique_ptr<ReadingRoomInHouseState> _inHouseState;
    std::optional<std::string> _error;
    std::optional<std::string> _message;
    int _offset = 0;
    long long _total = 0;
    Json _dashboard = Json::object();
    Json _settings = Json::object();
    Json _savedSettings = Json::object();
    std::vector<Json> _rooms;
    std::vector<Json> _reservations;
    std::vector<Json> _sessions;
    std::vector<Json> _inHouseLoans;
    std::vector<Json> _closures;
    std::optional<std::string> _contextKey;
    std::uint64_t _contextGeneration = 0;
    std::uint64_t _loadGeneration = 0;
    std::uint64_t _refreshGeneration = 0;
    UiTimer _liveRefresh;
    UiTimer _loadTimeout;
    UiTimer _refreshTimeout;

    QVBoxLayout* _frame = nullptr;
    QFrame* _titleCard = nullptr;
    QLabel* _title = nullptr;
    QWidget* _notices = nullptr;
    QWidget* _spinner = nullptr;
    QWidget* _embeddedBody = nullptr;
    QLabel* _badge = nullptr;
    SectionRefreshButton* _refreshButton = nullptr;
    QScrollArea* _scroll = nullptr;
    QPointer<ReadingRoomCheckInView> _checkInView;
    QPointer<ReadingRoomInHouseView> _inHouseView;
    QVBoxLayout* _bottomBar = nullptr;  // the Settings tab's actions
};

}  // namespace shelvora
