#include "features/reading_room/domain/in_house_lending/in_house_lending_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace shelvora::in_house_lending {
namespace {

constexpr std::array<std::string_view, 10> kPreferenceKeys{
    "exactScannerMatch", "searchByBarcode", "searchByRfid",   "searchByAccession", "searchByCallNumber",
    "searchByTitle",     "showMemberPhoto", "showMemberStatus", "showItemCover",   "preventDuplicateItems"};

std::string textOf(const Json& row, const char* key) {
    if (!row.is_object()) return {};
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

std::string trimmed(std::string text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

std::string folded(std::string text) {
    text = trimmed(std::move(text));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

Json defaultLookupPreferences() {
    Json preferences = Json::object();
    for (const auto key : kPreferenceKeys) preferences[std::string(key)] = true;
    return preferences;
}

Json mergeLookupPreferences(const Json& stored) {
    Json preferences = defaultLookupPreferences();
    if (!stored.is_object()) return preferences;
    for (const auto& [key, value] : stored.items()) {
        if (value.is_boolean()) preferences[key] = value;
    }
    return preferences;
}

bool preferenceOn(const Json& preferences, std::string_view key) {
    if (!preferences.is_object()) return false;
    const auto it = preferences.find(std::string(key));
    return it != preferences.end() && it->is_boolean() && it->get<bool>();
}

std::vector<std::string_view> lookupSettingKeys(bool memberLookup, LookupSettingsSection section) {
    switch (section) {
        case LookupSettingsSection::Search:
            if (memberLookup) return {"exactScannerMatch"};
            return {"exactScannerMatch", "searchByBarcode", "searchByRfid", "searchByAccession", "searchByCallNumber",
                    "searchByTitle"};
        case LookupSettingsSection::Display:
            if (memberLookup) return {"showMemberPhoto", "showMemberStatus"};
            return {"showItemCover"};
        case LookupSettingsSection::Validation:
            if (memberLookup) return {};
            return {"preventDuplicateItems"};
    }
    return {};
}

bool matchesInHouseItem(const Json& row, std::string_view query, const Json& preferences) {
    const std::string needle = folded(std::string(query));
    if (needle.empty()) return false;
    const bool exact = preferenceOn(preferences, "exactScannerMatch");
    const auto field = [&](const char* preference, const char* key) {
        return preferenceOn(preferences, preference) ? folded(textOf(row, key)) : std::string();
    };
    for (const auto& value : {field("searchByAccession", "accession_number"), field("searchByBarcode", "barcode"),
                              field("searchByRfid", "rfid_uid")}) {
        if (value.empty()) continue;
        if (exact ? value == needle : value.find(needle) != std::string::npos) return true;
    }
    for (const auto& value : {field("searchByCallNumber", "call_number"), field("searchByTitle", "item_title")}) {
        if (!value.empty() && value.find(needle) != std::string::npos) return true;
    }
    return false;
}

bool isEligible(const Json& row) {
    if (!row.is_object()) return false;
    const auto it = row.find("eligible");
    return it != row.end() && it->is_boolean() && it->get<bool>();
}

QueueRefusal addToQueue(std::vector<Json>& queue, const Json& row, const Json& preferences) {
    if (!isEligible(row)) {
        return textOf(row, "blocked_reason") == "already_assigned" ? QueueRefusal::AlreadyAssigned
                                                                   : QueueRefusal::NotEligible;
    }
    const std::string copyId = textOf(row, "copy_id");
    if (preferenceOn(preferences, "preventDuplicateItems") &&
        std::any_of(queue.begin(), queue.end(), [&](const Json& entry) { return textOf(entry, "copy_id") == copyId; })) {
        return QueueRefusal::Duplicate;
    }
    queue.push_back(row);
    return QueueRefusal::None;
}

void removeFromQueue(std::vector<Json>& queue, const std::string& copyId) {
    std::erase_if(queue, [&](const Json& entry) { return textOf(entry, "copy_id") == copyId; });
}

std::string assignmentIdentifier(const Json& row) {
    for (const char* key : {"accession_number", "barcode", "qr_code", "rfid_uid", "copy_id"}) {
        if (row.is_object() && row.contains(key) && !row[key].is_null()) return textOf(row, key);
    }
    return {};
}

bool hasReadingAllocation(const std::optional<Json>& member) {
    if (!member || !member->is_object()) return false;
    const auto it = member->find("active_session");
    return it != member->end() && it->is_object() && textOf(*it, "attendance_source") == "reading_room";
}

std::string memberName(const Json& member) {
    const std::string full = trimmed(textOf(member, "full_name"));
    return full.empty() ? trimmed(textOf(member, "name")) : full;
}

std::string memberCard(const Json& member) {
    const std::string card = trimmed(textOf(member, "library_card_number"));
    return card.empty() ? trimmed(textOf(member, "visibleMemberId")) : card;
}

std::string displayValue(const Json& value) {
    if (value.is_null()) return "—";
    std::string text = trimmed(value.is_string() ? value.get<std::string>() : value.dump());
    return text.empty() || text == "-" || text == "null" ? std::string("—") : text;
}

std::string inHouseCoverSource(const Json& row) {
    if (!row.is_object()) return {};
    const auto usable = [](const Json& value) {
        if (value.is_null()) return std::string();
        std::string text = trimmed(value.is_string() ? value.get<std::string>() : value.dump());
        return text == "null" ? std::string() : text;
    };
    if (const auto image = row.find("image"); image != row.end() && image->is_object()) {
        if (const auto src = image->find("src"); src != image->end()) {
            if (std::string text = usable(*src); !text.empty()) return text;
        }
    }
    for (const char* key : {"cover_url", "imageUrl", "coverUrl", "coverImageUrl", "cover_image_url", "coverImage",
                            "cover_image", "thumbnailUrl"}) {
        if (const auto it = row.find(key); it != row.end()) {
            if (std::string text = usable(*it); !text.empty()) return text;
        }
    }
    return {};
}

namespace {

std::string joined(std::initializer_list<std::string> parts, std::string_view separator) {
    std::string out;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

}  // namespace

std::string scanIdentifier(const Json& row) {
    return joined({trimmed(textOf(row, "barcode")), trimmed(textOf(row, "rfid_uid"))}, " / ");
}

bool isAssigned(const Json& row) {
    if (!row.is_object()) return false;
    if (folded(textOf(row, "status")) == "assigned") return true;
    const auto holder = row.find("issued_to");
    return holder != row.end() && holder->is_object();
}

std::string issuedTo(const Json& row) {
    if (!row.is_object()) return "—";
    const auto holder = row.find("issued_to");
    if (holder == row.end() || !holder->is_object()) return "—";
    std::string text = joined({trimmed(textOf(*holder, "name")), trimmed(textOf(*holder, "member_id"))}, " · ");
    return text.empty() ? std::string("—") : text;
}

std::string authorLine(const Json& row) {
    return joined({trimmed(textOf(row, "author")), trimmed(textOf(row, "publisher"))}, " · ");
}

}  // namespace shelvora::in_house_lending
