#include "features/library_locations/domain/inventory_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/utils/text.h"

namespace shelvora::inventory {
namespace {

const Json* member(const Json& map, const char* key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string asText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// The first present member of the keys, read as a whole number; 1 otherwise.
long long firstNumber(const Json& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (const Json* value = member(map, key)) return wholeNumber(*value, 1);
    }
    return 1;
}

std::string orDash(const Json& item, const char* key) {
    const std::string value = text(item, key);
    return value.empty() ? std::string("-") : value;
}

}  // namespace

std::string text(const Json& map, const char* key) {
    const Json* value = member(map, key);
    return value ? asText(*value) : std::string();
}

bool present(const Json& map, const char* key) { return member(map, key) != nullptr; }

std::vector<std::string> sessionLocationCodes(const Json& session) {
    std::vector<std::string> codes;
    if (const Json* list = member(session, "locationCodes")) {
        if (list->is_array()) {
            for (const auto& code : *list) codes.push_back(asText(code));
        } else {
            codes.push_back(asText(*list));
        }
        return codes;
    }
    if (const Json* one = member(session, "locationCode")) codes.push_back(asText(*one));
    return codes;
}

std::string_view resultLabel(const InventoryTexts& texts, std::string_view key) {
    if (key == "scanned") return texts.scanned;
    if (key == "pending") return texts.pending;
    if (key == "missing") return texts.missing;
    if (key == "misplaced") return texts.misplaced;
    if (key == "in_circulation") return texts.inCirculation;
    if (key == "unknown") return texts.unknown;
    if (key == "found") return texts.found;
    return texts.all;
}

long long wholeNumber(const Json& value, long long fallback) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9e15) {
            return static_cast<long long>(number);
        }
        return fallback;
    }
    if (!value.is_string()) return fallback;
    const std::string written = trim(value.get<std::string>());
    std::string_view digits(written);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return fallback;
    return number;
}

long long count(const Json& summary, const char* key) {
    const Json* value = member(summary, key);
    return value ? wholeNumber(*value, 0) : 0;
}

std::string sessionResultText(const InventoryTexts& texts, const Json& session) {
    if (text(session, "status") != "completed") return std::string(texts.statusOpen);
    return std::string(texts.statusCompleted) + " · " + std::string(texts.missing) + " " +
           std::to_string(count(session, "missingCount")) + " · " + std::string(texts.misplaced) + " " +
           std::to_string(count(session, "misplacedCount"));
}

PageReading readPagination(const Json& answer) {
    const Json* pagination = member(answer, "pagination");
    const Json empty = Json::object();
    const Json& map = pagination && pagination->is_object() ? *pagination : empty;
    return {firstNumber(map, {"page", "currentPage", "current_page"}), firstNumber(map, {"pages", "lastPage", "last_page"})};
}

std::vector<Json> objectsIn(const Json& answer, const char* key) {
    std::vector<Json> maps;
    const Json* list = member(answer, key);
    if (!list || !list->is_array()) return maps;
    maps.reserve(list->size());
    for (const auto& entry : *list) {
        if (entry.is_object()) maps.push_back(entry);
    }
    return maps;
}

std::vector<TileAction> tileActions(const Json& item, bool sessionActive, bool busy) {
    std::vector<TileAction> actions;
    const bool hasCopy = !text(item, "copyId").empty();
    if (sessionActive && !busy && hasCopy && !present(item, "scannedAt") && !present(item, "verifiedAt")) {
        actions.push_back(TileAction::MarkAsFound);
    }
    if (hasCopy) {
        actions.push_back(TileAction::MarkItemFound);
        actions.push_back(TileAction::MarkItemMissing);
        if (!text(item, "observedLocation").empty()) actions.push_back(TileAction::MoveHere);
    }
    actions.push_back(TileAction::Ignore);
    return actions;
}

bool tileHasMenu(const Json& item, const std::vector<TileAction>& actions) {
    if (text(item, "result") != "pending") return true;
    return std::find(actions.begin(), actions.end(), TileAction::MarkAsFound) != actions.end();
}

std::optional<std::string> resolutionAction(TileAction action) {
    switch (action) {
        case TileAction::MarkAsFound: return std::nullopt;
        case TileAction::MarkItemFound: return "mark_found";
        case TileAction::MarkItemMissing: return "mark_missing";
        case TileAction::MoveHere: return "move_here";
        case TileAction::Ignore: break;
    }
    return "ignore";
}

std::vector<Json> collectItems(const std::function<Json(long long page)>& fetch) {
    std::vector<Json> items;
    for (long long page = 1;; ++page) {
        const Json answer = fetch(page);
        for (auto& item : objectsIn(answer, "items")) items.push_back(std::move(item));
        if (page >= readPagination(answer).pages) break;
    }
    return items;
}

std::string fill(std::string_view pattern, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < arguments.size()) {
                out += arguments[index];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

PrintedReport printedReport(const InventoryTexts& texts, const Json& session, const std::vector<Json>& items,
                            bool checklist, const std::string& shelf, const std::string& date) {
    PrintedReport report;
    report.heading = fill(texts.reportHeading,
                          {text(session, "name"), std::string(checklist ? texts.printChecklist : texts.generateReport)});
    const std::string shelves = checklist && !shelf.empty() ? shelf : join(sessionLocationCodes(session), ", ");
    report.shelvesLine = shelves + " · " + date;
    report.countsLine = fill(texts.countsLine, {std::to_string(count(session, "expectedCount")),
                                                std::to_string(count(session, "scannedCount")),
                                                std::to_string(count(session, "inCirculationCount"))});
    if (checklist) report.note = std::string(texts.checklistNote);
    for (std::string_view label : {texts.columnItem, texts.columnCollections, texts.columnExpectedLocation,
                                   texts.columnObservedLocation, texts.columnResult, texts.columnInCirculation,
                                   texts.columnResolution}) {
        report.header.emplace_back(label);
    }
    if (checklist) {
        report.header.emplace_back(texts.columnFound);
        report.header.emplace_back(texts.columnNotFound);
    }
    report.rows.reserve(items.size());
    for (const Json& item : items) {
        const std::string result = text(item, "result");
        const bool circulating = item.is_object() && item.value("inCirculation", Json()) == Json(true);
        std::vector<std::string> row{text(item, "identifier"),
                                     text(item, "title"),
                                     orDash(item, "expectedLocation"),
                                     orDash(item, "observedLocation"),
                                     std::string(resultLabel(texts, result)),
                                     circulating ? std::string(texts.inCirculation) : std::string("-"),
                                     orDash(item, "resolution")};
        if (checklist) {
            const std::string box = result == "in_circulation" ? "—" : "[ ]";
            row.push_back(box);
            row.push_back(box);
        }
        report.rows.push_back(std::move(row));
    }
    return report;
}

}  // namespace shelvora::inventory
