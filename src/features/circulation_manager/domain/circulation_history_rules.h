#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The vocabulary and cells of the circulation history view: event labels, pill tones, the event
// types of its filter, the nine summary tiles, times in the organization's zone and the keyboard
// scrolling of its wide table.
namespace shelvora {
struct CirculationRecordsTexts;
}

namespace shelvora::circulation_history {

using Json = nlohmann::ordered_json;

// The event types of the filter, "all" first, in the order offered.
const std::vector<std::string>& historyEventTypes();

// The label of an event type in a row: five types have their own wording (`named` is true and
// the text is the English one, to be translated), the empty type is "-", any other type is shown
// with "_" as blanks.
struct EventLabel {
    std::string text;
    bool named = false;
};
EventLabel historyEventLabel(std::string_view eventType);

// What a row shows for an event type in the interface language: the filter's wording for every
// type the filter offers ("issue", "renew", "return_lost_resolved"...), else historyEventLabel's
// text.
std::string historyEventText(std::string_view eventType, const CirculationRecordsTexts& texts);
// The filter's wording of an event type ("all" included); empty for a type it does not offer.
std::string_view historyEventFilterLabel(std::string_view eventType, const CirculationRecordsTexts& texts);
// A loan's or event's status in the interface language ("issued", "returned", "renewed"...); any
// other status with "_" as blanks.
std::string historyStatusText(std::string_view status, const CirculationRecordsTexts& texts);

enum class PillTone { blue, green, violet, amber, red, neutral };
PillTone historyPillTone(std::string_view key);
struct PillColours {
    std::uint32_t background;
    std::uint32_t text;
};
PillColours historyPillColours(PillTone tone);
// A pill's label: "_" as blanks.
std::string historyPillLabel(std::string_view label);

// The nine tiles in order: the summary key, its tone colour, and whether it is money.
struct HistoryTile {
    const char* key;
    std::uint32_t colour;
    bool money;
};
const std::vector<HistoryTile>& historyTiles();
// Tiles per line for a width: 7, 4, 2 or 1.
int historyTilesPerLine(int width);

// The first non-blank value of `keys`, trimmed; "-" when none.
std::string historyFirstText(const Json& row, std::initializer_list<const char*> keys);
// A stored time in the organization's zone, in its date and time patterns ("Y-m-d H:i" unless
// given); "-" when blank; text that is no date-time unchanged. A blank zone is the machine's.
std::string historyDateTime(const Json& value, std::string_view timezone, std::string_view datePattern = "Y-m-d",
                            std::string_view timePattern = "H:i");
// A stored date in the date pattern ("YYYY-MM-DD" unless given); "-" when blank.
std::string historyDateOnly(const Json& value, std::string_view datePattern = "Y-m-d");
// Two lines of a cell: the primary ("-" when blank) and the secondary only when not blank and
// not the same as the primary.
struct TwoLines {
    std::string primary;
    std::string secondary;
};
TwoLines historyTwoLines(const std::string& primary, const std::string& secondary);

// Keyboard scrolling of the table: Right, Left, Home, End. The step is 0.42 of the visible width
// (at least 160), negated right to left; the target stays within 0 ... maximum.
enum class ScrollKey { left, right, home, end };
int historyScrollTarget(ScrollKey key, int current, int maximum, int visibleWidth, bool rightToLeft);

}  // namespace shelvora::circulation_history
