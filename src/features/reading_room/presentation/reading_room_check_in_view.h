#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class BusySpinner;
class ReadingRoomDesk;

// Two parts side by side from `threshold` wide, else one above the other. The inner widget is
// named `wideName` or `narrowName` after the arrangement.
class ReadingRoomResponsivePair : public QWidget {
    Q_OBJECT
public:
    ReadingRoomResponsivePair(QWidget* first, QWidget* second, int threshold, bool halves, QString wideName,
                              QString narrowName, QWidget* parent = nullptr);
    bool isStacked() const { return _stacked; }
    QWidget* inner() const { return _inner; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QWidget* _first;
    QWidget* _second;
    QWidget* _inner;
    QBoxLayout* _layout;
    int _threshold;
    bool _halves;
    QString _wideName;
    QString _narrowName;
    bool _stacked = false;
};

// The member's round avatar on the check-in tab: the first picture reference of the entry, read
// only from https or the data folder and decoded off the UI thread, over a teal placeholder.
QWidget* makeCheckInMemberAvatar(const nlohmann::ordered_json& entry, int side, QWidget* parent);

// The front counter: the member search with its one contextual button, and the expected
// arrivals and open sessions, each row with its own button.
class ReadingRoomCheckInView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchLineWide = 620;
    static constexpr int kCardsWide = 760;

    ReadingRoomCheckInView(ReadingRoomDesk& page, bool dark, QWidget* parent = nullptr);

    // Everything but the search box follows the page again (typing keeps the box and its focus).
    void refresh();

    QLineEdit* searchField() const { return _search; }
    QPushButton* contextualButton() const { return _contextual; }
    QPushButton* searchButton() const { return _searchButton; }
    ReadingRoomResponsivePair* searchLine() const { return _searchLine; }
    ReadingRoomResponsivePair* cards() const { return _cards; }

private:
    void runContextual();

    ReadingRoomDesk& _page;
    bool _dark;
    QLineEdit* _search = nullptr;
    QPushButton* _contextual = nullptr;
    QPushButton* _searchButton = nullptr;
    BusySpinner* _searchRing = nullptr;
    ReadingRoomResponsivePair* _searchLine = nullptr;
    QVBoxLayout* _extras = nullptr;
    QVBoxLayout* _arrivals = nullptr;
    QVBoxLayout* _occupied = nullptr;
    ReadingRoomResponsivePair* _cards = nullptr;
};

// The free positions of the walk-in dialog as one list model (no widget per row).
class WalkInPositionModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, SubtitleRole, SeatRole };
    explicit WalkInPositionModel(std::vector<nlohmann::ordered_json> positions, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const nlohmann::ordered_json& position(int row) const { return _positions[static_cast<std::size_t>(row)]; }
    // The row of a view key ("<seatId>" or "table-<tableId>"), or -1.
    int rowOfKey(const std::string& key) const;

private:
    std::vector<nlohmann::ordered_json> _positions;
    std::vector<QString> _keys;
};

// "Check in without reservation": the member and the free tables and seats; accepted, the chosen
// position is in `chosen()`.
class ReadingRoomWalkInDialog : public QDialog {
    Q_OBJECT
public:
    ReadingRoomWalkInDialog(const nlohmann::ordered_json& member, std::vector<nlohmann::ordered_json> positions,
                            QWidget* parent = nullptr);

    QListView* positionsView() const { return _list; }
    WalkInPositionModel* positionsModel() const { return _model; }
    QPushButton* confirmButton() const { return _confirm; }
    QLabel* emptyLabel() const { return _empty; }
    void choose(int row);
    std::optional<nlohmann::ordered_json> chosen() const;

private:
    QListView* _list = nullptr;
    WalkInPositionModel* _model = nullptr;
    QPushButton* _confirm = nullptr;
    QLabel* _empty = nullptr;
    int _chosen = -1;
};

}  // namespace shelvora
