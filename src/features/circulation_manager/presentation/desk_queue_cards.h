#pragma once

#include <QScrollArea>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/circulation_manager/presentation/desk_queue_table.h"

class QVBoxLayout;

namespace shelvora {

class DeskRowLook;

// The desk queue on a narrow desk: one card per entry, 8 apart, scrolling past 292 high. A card
// shows the tick (return and renew modes), the cover when asked, the title over its readiness, a
// remove button, the captioned status, accession, shelf and date, and in return mode the
// disposition at full width. A card that is not ready is tinted with the error colour.
class DeskQueueCards : public QScrollArea {
    Q_OBJECT
public:
    explicit DeskQueueCards(DeskQueueTable::Actions actions, QWidget* parent = nullptr);

    void showQueue(const std::vector<nlohmann::ordered_json>& queue, const std::string& mode, const DeskRowLook& look,
                   bool busy, bool showCover);

    int cardCount() const;
    QWidget* card(int index) const;

private:
    QWidget* makeCard(std::size_t index, const nlohmann::ordered_json& entry, const std::string& mode,
                      const DeskRowLook& look, bool busy, bool showCover);

    DeskQueueTable::Actions _actions;
    // The drawing on screen: its frame and the entries it shows, one card each.
    std::optional<desk_queue_cells::Frame> _frame;
    std::vector<nlohmann::ordered_json> _shown;
    QWidget* _list = nullptr;
    QVBoxLayout* _column = nullptr;
    int _cards = 0;
};

}  // namespace shelvora
