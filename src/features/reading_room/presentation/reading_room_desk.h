#pragma once

#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class ReadingRoomService;
struct ReadingRoomInHouseState;

// The reading-room desk as its tab views see it: what was loaded for the current context and the
// desk's actions. The page is the desk; the views and tabs it builds reach it only through this,
// so none of them depends on the page that makes them.
class ReadingRoomDesk : public QWidget {
public:
    using Json = nlohmann::ordered_json;
    using QWidget::QWidget;

    // Loads what the current tab needs.
    virtual void load() = 0;
    // What was loaded for the current tab and context.
    virtual bool isLoading() const = 0;
    virtual const std::optional<std::string>& errorText() const = 0;
    virtual bool isBusy() const = 0;
    virtual const std::vector<Json>& rooms() const = 0;
    virtual const std::vector<Json>& reservations() const = 0;
    virtual const std::vector<Json>& sessions() const = 0;
    virtual long long total() const = 0;
    virtual int offset() const = 0;
    virtual std::string timezoneName() const = 0;
    virtual std::string tenant() const = 0;
    virtual std::string library() const = 0;
    virtual std::string tenantId() const = 0;
    virtual std::string libraryId() const = 0;
    virtual std::string datePattern() const = 0;
    virtual bool may(std::string_view permission) const = 0;
    bool canManageSettings() const { return may("reading_rooms.settings.manage"); }

    // Runs one desk action; ignored while another runs. Reloads the tab after success.
    // `succeeded` runs once the reload after a successful action has ended.
    virtual void run(const std::string& logAction, std::function<void(ReadingRoomService&)> action,
                     std::optional<std::string> success = std::nullopt, std::function<void()> succeeded = {}) = 0;
    // The service of the current mode, for a call on a worker.
    virtual std::shared_ptr<ReadingRoomService> serviceForWork() const = 0;
    // The text shown for a failed desk action.
    virtual std::string actionMessage(const std::exception_ptr& failure) const = 0;
    // Shows `error` as the page's notice (none: the notices close) and redraws.
    virtual void showNotice(std::optional<std::string> error) = 0;

    // The reservations list: a filter change or a new page size goes back to the first page.
    enum class Filter { Status, Period, Room };
    virtual void setFilter(Filter filter, std::optional<std::string> value) = 0;
    virtual void showPage(int page) = 0;
    virtual void setPageSize(int size) = 0;

    // The member search of the reservations and check-in tabs.
    virtual void submitMemberSearch() = 0;
    virtual void editMemberSearch(const std::string& text) = 0;
    virtual void selectMember(const std::string& memberId) = 0;
    virtual bool searchingMembers() const = 0;
    virtual const std::vector<Json>& memberResults() const = 0;
    virtual const std::optional<std::string>& selectedMemberId() const = 0;

    // Desk actions of the reservation rows and the check-in tab.
    virtual void checkIn(const std::string& reservationId) = 0;
    virtual void checkOut(const std::string& sessionId) = 0;
    virtual void cancelReservation(const std::string& reservationId) = 0;
    virtual void showReservationDetails(const Json& row) = 0;
    virtual void showReservationDialog() = 0;
    virtual void showWalkInCheckInDialog(const Json& member) = 0;

    // The in-house lending tab and the Settings tab.
    virtual const std::optional<std::string>& inHouseSessionId() const = 0;
    virtual const std::optional<Json>& inHouseMember() const = 0;
    virtual void setInHouseMember(std::optional<Json> member) = 0;
    virtual const std::vector<Json>& inHouseLoans() const = 0;
    virtual ReadingRoomInHouseState& inHouseState() = 0;
    virtual void inHouseQueueChanged(std::optional<std::string> error) = 0;
    virtual void showInHouseLookupSettings(bool memberLookup, std::function<void()> done = {}) = 0;
    virtual void showInHousePolicySettings() = 0;
    virtual Json& editedSettings() = 0;
    virtual const Json& savedSettings() const = 0;
    virtual const Json& settingsData() const = 0;
    virtual const std::vector<Json>& closures() const = 0;

    // The reservations filters and the search text as typed.
    std::optional<std::string> statusFilter;
    std::optional<std::string> periodFilter;
    std::optional<std::string> roomFilter;
    std::string memberSearch;
    int pageSize = 25;
};

}  // namespace shelvora
