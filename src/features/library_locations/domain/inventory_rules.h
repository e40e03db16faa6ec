#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/inventory_texts.h"

// The rules of stock verification that need no widget: how the session, item and page maps of
// the repository are read, which actions an item offers and what the printed report lists.
namespace shelvora::inventory {

using Json = nlohmann::ordered_json;

// The result keys, which double as the item list's filters, in the order of the filter chips.
inline constexpr std::array<std::string_view, 8> kResultKeys{"all",     "scanned",        "pending", "missing",
                                                             "misplaced", "in_circulation", "unknown", "found"};

// A member as text: strings as they are, numbers and booleans written out, nothing for null or
// absent.
std::string text(const Json& map, const char* key);
// A member that is present and not null.
bool present(const Json& map, const char* key);

// The shelf codes of a session: "locationCodes" when present, else "locationCode" alone when
// present, else none. Each element is taken as text.
std::vector<std::string> sessionLocationCodes(const Json& session);

// The list's Result of a check: "Open", or "Completed" with its missing and misplaced counts
// ("Completed · Missing 3 · Misplaced 1").
std::string sessionResultText(const InventoryTexts& texts, const Json& session);

// The label of a result key; a key outside the vocabulary reads "All".
std::string_view resultLabel(const InventoryTexts& texts, std::string_view key);

// A value read as a whole number from its text ("12", 12 and 12.0 alike); `fallback` when it is
// absent or reads as no whole number.
long long wholeNumber(const Json& value, long long fallback);
// A count of the summary map; 0 when absent or unreadable.
long long count(const Json& summary, const char* key);

// The page and page count of an answer's "pagination": the first present of "page",
// "currentPage", "current_page" and of "pages", "lastPage", "last_page"; 1 when unreadable.
struct PageReading {
    long long page = 1;
    long long pages = 1;
};
PageReading readPagination(const Json& answer);

// The maps in a list member of an answer (none when absent).
std::vector<Json> objectsIn(const Json& answer, const char* key);

// What an item tile's action menu offers, in menu order.
enum class TileAction { MarkAsFound, MarkItemFound, MarkItemMissing, MoveHere, Ignore };
std::vector<TileAction> tileActions(const Json& item, bool sessionActive, bool busy);
// The tile shows its menu unless the item is pending and cannot be marked as found.
bool tileHasMenu(const Json& item, const std::vector<TileAction>& actions);
// The resolution action sent for a resolving tile action ("mark_found", "mark_missing",
// "move_here", "ignore"); nothing for "Mark as found", which records a manual scan.
std::optional<std::string> resolutionAction(TileAction action);

// Fetches every item of a stock check page after page (`fetch` answers one detail page) until the
// page whose number reaches the page count read from each answer.
std::vector<Json> collectItems(const std::function<Json(long long page)>& fetch);

// The printed report or shelf checklist as plain texts.
struct PrintedReport {
    std::string heading;
    std::string shelvesLine;
    std::string countsLine;
    std::string note;  // the checklist's instruction; empty for the report
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};
// `shelf`: the shelf being checked (the checklist's shelves line when not empty); `date`: today as
// the user reads dates.
PrintedReport printedReport(const InventoryTexts& texts, const Json& session, const std::vector<Json>& items,
                            bool checklist, const std::string& shelf, const std::string& date);

// Replaces "%1", "%2", ... in a catalogue text with the arguments.
std::string fill(std::string_view pattern, const std::vector<std::string>& arguments);

}  // namespace shelvora::inventory
