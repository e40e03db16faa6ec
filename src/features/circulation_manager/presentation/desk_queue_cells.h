#pragma once

#include <QString>

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "features/circulation_manager/domain/desk_queue_rules.h"

class QComboBox;
class QWidget;

namespace shelvora {

class DeskRowLook;
struct CirculationDeskTexts;

// What one queued entry shows, the same in the desk queue's table and in its narrow cards.
namespace desk_queue_cells {

struct EntryCells {
    desk_queue::EntryState state;
    bool failed = false;     // the service reported a failure for the entry
    QString title;           // "-" when missing
    QString reason;          // the failure, else the readiness in the interface language
    QString accession;       // accession number, else barcode, else "-"
    QString shelf;           // "Digital" for a digital item, else the shelf location, else "-"
    QString date;            // the date the action sets, "-" when none
    QString currentDue;      // renew mode: the loan's current due date; empty when none
    bool ticked = false;     // "returnSelected"
    bool tickable = false;   // return mode always; renew mode when the policy lets renew
};

EntryCells entryCells(const nlohmann::ordered_json& entry, const std::string& mode, const DeskRowLook& look,
                      const CirculationDeskTexts& texts);
// What every entry of one drawing of the queue shares. Entries drawn under the same frame are
// kept as they are when they have not changed, so a queue that grows one scan at a time draws
// only the new entry instead of the whole queue again.
struct Frame {
    std::string mode;
    bool busy = false;
    bool showCover = false;
    const CirculationDeskTexts* texts = nullptr;  // the interface language
    std::string currency;
    std::string datePattern;
    bool operator==(const Frame&) const = default;
};
Frame frameOf(const std::string& mode, const DeskRowLook& look, bool busy, bool showCover);

// The title in bold over the reason line, muted when ready and red when not.
QString titleAndReasonHtml(const EntryCells& cells);
// Renew mode: "Current: <date>" above the new date in bold.
QString renewDatesHtml(const EntryCells& cells, const CirculationDeskTexts& texts);
// The return disposition (OK, lost, damaged) holding the entry's "returnCondition".
QComboBox* dispositionField(const nlohmann::ordered_json& entry, const CirculationDeskTexts& texts, bool busy,
                            QWidget* parent = nullptr);

}  // namespace desk_queue_cells
}  // namespace shelvora
