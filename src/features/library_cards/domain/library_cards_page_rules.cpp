#include "features/library_cards/domain/library_cards_page_rules.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <set>

#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "features/library_cards/domain/card_starters.h"

namespace shelvora::library_cards {

namespace {

// Byte offsets of the code points of a UTF-8 text, so a masked key never splits a character.
std::vector<std::size_t> codePointStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

std::optional<long long> wholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::floor(number) == number) return static_cast<long long>(number);
        return std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const std::string text = trim(value.get<std::string>());
    long long parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return parsed;
}

std::vector<Json> mapsOf(const Json& value) {
    std::vector<Json> maps;
    if (!value.is_array()) return maps;
    for (const auto& item : value) {
        if (item.is_object()) maps.push_back(item);
    }
    return maps;
}

std::optional<std::vector<Json>> membersUnder(const Json& holder) {
    for (const char* key : {"members", "items", "data"}) {
        if (!holder.contains(key)) continue;
        auto maps = mapsOf(holder[key]);
        if (!maps.empty()) return maps;
    }
    return std::nullopt;
}

std::string stripPrefix(std::string text, std::string_view prefix) {
    if (startsWith(text, prefix)) return trim(std::string_view(text).substr(prefix.size()));
    return text;
}

}  // namespace

std::string maskedUserKey(std::string_view key) {
    const std::string trimmed = trim(key);
    if (trimmed.empty()) return "missing";
    const auto starts = codePointStarts(trimmed);
    const std::size_t length = starts.size();
    std::string shown = trimmed;
    if (length > 6) shown = trimmed.substr(0, starts[3]) + "..." + trimmed.substr(starts[length - 3]);
    return shown + "(len=" + std::to_string(length) + ")";
}

std::vector<CardTemplate> templatesFromRecords(const std::vector<Json>& records,
                                               const std::function<void(std::size_t, const std::string&)>& skipped) {
    std::vector<CardTemplate> loaded;
    for (std::size_t i = 0; i < records.size(); ++i) {
        try {
            CardTemplate card = CardTemplate::fromMap(records[i]);
            if (card.status != "archived") loaded.push_back(std::move(card));
        } catch (const std::exception& error) {
            if (skipped) skipped(i, error.what());
        }
    }
    if (loaded.empty()) return starterCardTemplates();
    return mergeStarterTemplateFallback(loaded);
}

std::vector<CardTemplate> applySelectedDefaultTemplate(std::vector<CardTemplate> templates,
                                                       std::optional<std::string> id) {
    if (id) id = trim(*id);
    if (id && id->empty()) id.reset();
    const auto has = [&](const std::string& wanted) {
        return std::any_of(templates.begin(), templates.end(), [&](const auto& t) { return t.id == wanted; });
    };
    if (!id) {
        const auto flagged = std::find_if(templates.begin(), templates.end(), [](const auto& t) { return t.isSelectedDefault; });
        if (flagged != templates.end()) id = flagged->id;
    }
    if (id && !has(*id)) id.reset();
    if (!id && !templates.empty()) id = templates.front().id;
    for (auto& card : templates) card.isSelectedDefault = id && card.id == *id;
    return templates;
}

std::optional<std::string> selectionAfterLoad(const std::vector<CardTemplate>& templates,
                                              const std::optional<std::string>& current) {
    if (current && std::any_of(templates.begin(), templates.end(), [&](const auto& t) { return t.id == *current; })) {
        return current;
    }
    const auto flagged = std::find_if(templates.begin(), templates.end(), [](const auto& t) { return t.isSelectedDefault; });
    if (flagged != templates.end()) return flagged->id;
    if (!templates.empty()) return templates.front().id;
    return std::nullopt;
}

const CardTemplate* selectedTemplate(const std::vector<CardTemplate>& templates, const std::optional<std::string>& id) {
    if (templates.empty()) return nullptr;
    if (id) {
        for (const auto& card : templates) {
            if (card.id == *id) return &card;
        }
    }
    return &templates.front();
}

std::string recordText(const Json& record, std::string_view key) {
    if (!record.is_object()) return {};
    const auto found = record.find(std::string(key));
    if (found == record.end() || found->is_null()) return {};
    if (found->is_string()) return found->get<std::string>();
    return found->dump();
}

CardListSort sortToggled(const CardListSort& sort, const std::string& column) {
    if (sort.column == column) return {column, !sort.ascending};
    return {column, true};
}

std::vector<Json> filteredCardLists(const std::vector<Json>& lists, std::string_view query, const CardListSort& sort) {
    const std::string needle = toLowerUnicode(trim(query));
    std::vector<Json> shown;
    for (const auto& list : lists) {
        if (needle.empty()) {
            shown.push_back(list);
            continue;
        }
        if (!list.is_object() || !list.contains("name") || list["name"].is_null()) continue;
        if (toLowerUnicode(recordText(list, "name")).find(needle) != std::string::npos) shown.push_back(list);
    }
    const bool byNumber = sort.column == "members_count";
    std::stable_sort(shown.begin(), shown.end(), [&](const Json& a, const Json& b) {
        if (byNumber) {
            const long long left = wholeNumber(a.value("members_count", Json())).value_or(0);
            const long long right = wholeNumber(b.value("members_count", Json())).value_or(0);
            return sort.ascending ? left < right : right < left;
        }
        const std::string left = recordText(a, sort.column);
        const std::string right = recordText(b, sort.column);
        return sort.ascending ? left < right : right < left;
    });
    return shown;
}

std::vector<Json> selectedCardLists(const std::vector<Json>& lists, const std::vector<std::string>& ids) {
    std::vector<Json> selected;
    for (const auto& list : lists) {
        if (std::find(ids.begin(), ids.end(), recordText(list, "id")) != ids.end()) selected.push_back(list);
    }
    return selected;
}

long long totalCardListMembers(const std::vector<Json>& lists) {
    long long total = 0;
    for (const auto& list : lists) {
        if (list.is_object()) total += wholeNumber(list.value("members_count", Json())).value_or(0);
    }
    return total;
}

std::vector<std::string> toggledSelection(std::vector<std::string> ids, const std::string& id) {
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found != ids.end()) {
        ids.erase(found);
    } else {
        ids.push_back(id);
    }
    return ids;
}

std::vector<std::string> prunedSelection(const std::vector<std::string>& ids, const std::vector<Json>& lists) {
    std::vector<std::string> kept;
    for (const auto& id : ids) {
        if (std::any_of(lists.begin(), lists.end(), [&](const Json& list) { return recordText(list, "id") == id; })) {
            kept.push_back(id);
        }
    }
    return kept;
}

std::vector<Json> cardMembersFromDetail(const Json& detail) {
    if (!detail.is_object()) return {};
    if (auto members = membersUnder(detail)) return *members;
    for (const char* key : {"data", "list"}) {
        if (!detail.contains(key) || !detail[key].is_object()) continue;
        if (auto members = membersUnder(detail[key])) return *members;
        return {};
    }
    return {};
}

std::string cardListDate(const Json& value, std::string_view timezone) {
    if (!value.is_string()) return "-";
    const std::string text = trim(value.get<std::string>());
    const auto reading = DateFormatter::readIsoTimestamp(text);
    if (!reading) return "-";
    // A bare date names a day, not an instant: no zone moves it.
    if (text.size() == 10) return DateFormatter::formatDateOnly(text, "Y-m-d");
    return DateFormatter::formatDateTime(reading->instant, "Y-m-d", timezone);
}

GenerationTotals generationTotals(long long members, bool hasBack) {
    GenerationTotals totals;
    totals.sides = static_cast<int>(members * (hasBack ? 2 : 1));
    totals.reserved = std::max(4, static_cast<int>(std::ceil(0.12 * totals.sides - 1e-9)));
    totals.total = std::max(totals.sides + totals.reserved, 1);
    return totals;
}

std::string initialOutputType(const Json& cardSettings) {
    const std::string stored = recordText(cardSettings, "generate_cards_output_type");
    if (stored == "png" || stored == "print") return stored;
    return "pdf";
}

std::string friendlyGenerationError(std::string_view error) {
    std::string text = trim(error);
    text = stripPrefix(std::move(text), "Exception:");
    text = stripPrefix(std::move(text), "Bad state:");
    return trim(text);
}

std::string cardListName(const Json& list) {
    if (!list.is_object() || !list.contains("name") || list["name"].is_null()) return "Card Member List";
    return recordText(list, "name");
}

std::string progressMemberName(const Json& member) {
    for (const char* key : {"name", "full_name", "library_card_number"}) {
        const std::string value = recordText(member, key);
        if (!value.empty()) return value;
    }
    return "*";
}

std::string uniqueTemplateDraftName(const std::vector<CardTemplate>& templates, std::string_view base) {
    std::string name = trim(base);
    if (name.empty()) name = "Card Template Copy";
    std::set<std::string> taken;
    for (const auto& entry : templates) taken.insert(toLowerUnicode(trim(entry.name)));
    std::string candidate = name;
    for (int suffix = 2; taken.count(toLowerUnicode(candidate)); ++suffix) candidate = name + " " + std::to_string(suffix);
    return candidate;
}

std::string newTemplateDraftId(SystemTime now) {
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return "template-" + std::to_string(millis);
}

std::vector<CardTemplate> templatesWithSaved(const std::vector<CardTemplate>& templates, const std::string& passedId,
                                             const CardTemplate& stored) {
    std::vector<CardTemplate> out = templates;
    const auto found = std::find_if(out.begin(), out.end(), [&](const CardTemplate& t) { return t.id == passedId; });
    if (found != out.end()) {
        *found = stored;
    } else {
        out.insert(out.begin(), stored);
    }
    return out;
}

std::vector<CardTemplate> templatesWithDefault(const std::vector<CardTemplate>& templates,
                                               const CardTemplate& newDefault) {
    std::vector<CardTemplate> out;
    out.reserve(templates.size());
    for (const auto& entry : templates) {
        out.push_back(entry.id == newDefault.id ? newDefault : entry.copyWith({.isSelectedDefault = false}));
    }
    return out;
}

std::vector<CardTemplate> templatesWithout(const std::vector<CardTemplate>& templates, const std::string& id) {
    std::vector<CardTemplate> out;
    for (const auto& entry : templates) {
        if (entry.id != id) out.push_back(entry);
    }
    return out;
}

}  // namespace shelvora::library_cards
