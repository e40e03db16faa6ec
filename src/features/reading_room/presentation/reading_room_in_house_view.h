#pragma once

#include <QDialog>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace shelvora {

class ReadingRoomDesk;

// What the in-house lending tab keeps across redraws and tab switches; the page owns it and
// starts it afresh on a context change.
struct ReadingRoomInHouseState {
    ReadingRoomInHouseState();
    ~ReadingRoomInHouseState();

    std::string memberQuery;
    std::string itemQuery;
    std::vector<nlohmann::ordered_json> memberResults;
    std::vector<nlohmann::ordered_json> queue;
    nlohmann::ordered_json preferences;
    bool lookupBusy = false;
    // Cleared when the state goes (the page closed or its context changed): a queue being
    // assigned then sends nothing more.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

// The "In-House Lending" tab: the checked-in member lookup and the chosen member, the item
// lookup with its queue, and the items out with their return.
class ReadingRoomInHouseView : public QWidget {
    Q_OBJECT
public:
    ReadingRoomInHouseView(ReadingRoomDesk& page, bool dark, QWidget* parent = nullptr);

    QLineEdit* memberField() const { return _memberField; }
    QLineEdit* itemField() const { return _itemField; }
    QPushButton* assignButton() const { return _assign; }
    QPushButton* clearQueueButton() const { return _clearQueue; }
    QTableWidget* queueTable() const { return _queueTable; }
    QToolButton* policyButton() const { return _policyButton; }

    void lookupMembers();
    void lookupItems();
    void assignQueue();
    // Shows the queue, its buttons and the lookup fields as the state now holds them, without
    // building the rest of the tab again.
    void refreshQueue();

private:
    QWidget* buildMemberCard(bool dark);
    QWidget* buildItemCard(bool dark);
    QWidget* buildLoans(bool dark);

    ReadingRoomDesk& _page;
    QLineEdit* _memberField = nullptr;
    QLineEdit* _itemField = nullptr;
    QPushButton* _itemSearch = nullptr;
    QPushButton* _memberSearch = nullptr;
    QPushButton* _assign = nullptr;
    QPushButton* _clearQueue = nullptr;
    QTableWidget* _queueTable = nullptr;
    QToolButton* _policyButton = nullptr;
};

// Opens the results of an item lookup and queues the row chosen there (the lookup stays busy
// until the dialog has closed).
void chooseInHouseItem(ReadingRoomDesk& page, std::vector<nlohmann::ordered_json> rows);

// "Select item": the rows of an item lookup; only rows that may be lent now can be chosen. On a
// screen 640 wide or more a table in a dialog 1,100 wide; narrower, a list of cards filling the
// screen.
class ReadingRoomInHouseResultsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 640;

    // Covers are shown when `showCovers` is set, else their placeholders. `screen` is the space
    // available (empty: the screen the parent is on).
    ReadingRoomInHouseResultsDialog(std::vector<nlohmann::ordered_json> rows, bool showCovers = true,
                                    QWidget* parent = nullptr, QSize screen = {});

    // The wide layout's table (null in the narrow layout) and the narrow layout's cards.
    QTableWidget* table() const { return _table; }
    const std::vector<QPushButton*>& cards() const { return _cards; }
    // Closes the dialog with `row` when it may be lent; other rows do nothing.
    void choose(int row);
    const std::optional<nlohmann::ordered_json>& chosen() const { return _chosen; }
    // Closed through "Result settings": the item lookup settings open next.
    bool settingsAsked() const { return _settingsAsked; }

private:
    QWidget* buildTable(bool showCovers);
    QWidget* buildCards(bool showCovers);

    bool _settingsAsked = false;
    std::vector<nlohmann::ordered_json> _rows;
    QTableWidget* _table = nullptr;
    std::vector<QPushButton*> _cards;
    std::optional<nlohmann::ordered_json> _chosen;
};

}  // namespace shelvora
