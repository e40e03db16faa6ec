#pragma once

#include <QDate>
#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

template <typename T>
class AppSelectField;
class InPlaceSave;

// What the reservation dialog reads; each runs on a worker.
struct ReservationDialogSources {
    std::function<std::vector<nlohmann::ordered_json>(const std::string& query)> lookupMembers;
    // The member's picture reference, or none.
    std::function<std::optional<std::string>(const std::string& memberId)> loadMemberImage;
    // (room id, "YYYY-MM-DD", minutes) -> the availability answer.
    std::function<nlohmann::ordered_json(const std::string&, const std::string&, int)> loadAvailability;
};

// Books a table or a seat for a member: finds the member, asks a room's availability for a day and
// a duration, and offers the free slots and, for the chosen slot, the free tables and seats. It
// writes through `setSave` and closes only once the booking is made: a refused booking keeps the
// member, the slot and the position chosen and shows the reason inside. Without a save, accepted,
// `payload()` holds the reservation to create.
class ReadingRoomReservationDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // `today` is the organization's day; the rooms are never empty.
    ReadingRoomReservationDialog(std::vector<Json> rooms, Json settings, QDate today, ReservationDialogSources sources,
                                 QWidget* parent = nullptr);

    const Json& payload() const { return _payload; }

    // Creates the booking (on a worker) and answers through the reply: nothing on success, or the
    // sentence to show.
    using Save = std::function<void(const Json& payload, std::function<void(std::optional<std::string>)> reply)>;
    void setSave(Save save) { _save = std::move(save); }
    bool isSaving() const;

    void searchMember();
    void selectMember(const Json& entry);
    void findAvailability();
    void chooseSlot(std::size_t index);
    void chooseTable(const std::string& tableId);
    void chooseSeat(const std::string& positionKey);
    void setRoom(const std::string& roomId);
    void setDuration(int minutes);
    void setDate(QDate date);
    // Opens the date picker over today … today + the advance days.
    void chooseDate();

    QLineEdit* searchField() const { return _search; }
    QPushButton* searchButton() const { return _searchButton; }
    QPushButton* findButton() const { return _findButton; }
    QPushButton* createButton() const { return _create; }
    QPushButton* cancelButton() const { return _cancel; }
    AppSelectField<std::string>* roomField() const { return _roomField; }
    AppSelectField<int>* timeField() const { return _timeField; }
    QDate firstDate() const { return _today; }
    QDate lastDate() const;
    QDate date() const { return _date; }
    int duration() const { return _duration; }
    bool isBusy() const { return _busy; }
    const std::optional<QString>& errorText() const { return _error; }
    const std::vector<Json>& memberResults() const { return _memberResults; }
    const std::optional<Json>& selectedMember() const { return _selectedMember; }
    const std::optional<std::string>& memberImage() const { return _memberImage; }
    const std::vector<Json>& freeSlots() const { return _freeSlots; }
    const std::optional<Json>& selectedPosition() const { return _selectedPosition; }
    const std::optional<std::string>& selectedTableId() const { return _selectedTableId; }

private:
    void refresh();
    // A member search or an availability request failed: the error line says so.
    void requestFailed();
    void clearChoice(bool withSlots);
    void loadSelectedMemberImage(const std::string& memberId, std::uint64_t number);
    QWidget* memberCard(QWidget* parent);
    QWidget* choices(QWidget* parent);
    void create();

    std::vector<Json> _rooms;
    Json _settings;
    QDate _today;
    ReservationDialogSources _sources;
    std::string _roomId;
    int _duration = 60;
    QDate _date;
    bool _busy = false;
    std::optional<QString> _error;
    std::vector<Json> _memberResults;
    std::optional<Json> _selectedMember;
    std::optional<std::string> _memberImage;
    std::uint64_t _memberRequest = 0;
    std::vector<Json> _freeSlots;
    std::optional<std::size_t> _selectedSlot;
    std::optional<std::string> _selectedTableId;
    std::optional<Json> _selectedPosition;
    Json _payload;
    Save _save;
    InPlaceSave* _saver = nullptr;

    QLineEdit* _search = nullptr;
    QPushButton* _searchButton = nullptr;
    QPushButton* _findButton = nullptr;
    QPushButton* _dateButton = nullptr;
    QPushButton* _create = nullptr;
    QPushButton* _cancel = nullptr;
    AppSelectField<std::string>* _roomField = nullptr;
    AppSelectField<int>* _timeField = nullptr;
    QVBoxLayout* _dynamic = nullptr;
    QWidget* _results = nullptr;
    QWidget* _chips = nullptr;
    QLabel* _errorLabel = nullptr;
};

}  // namespace shelvora
