#include "features/visitor_manager/domain/visitor_desk_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/utils/base64.h"
#include "core/utils/text.h"
#include "features/audit/domain/audit_actor_image.h"

namespace shelvora::visitor_desk {

std::string textForm(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

const Json& valueAt(const Json& map, std::string_view key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto it = map.find(key);
    return it == map.end() ? kNull : *it;
}

long long asInt(const Json& value) {
    const std::string text = trim(textForm(value));
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return 0;
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return number;
}

DurationParts durationParts(const Json& seconds) {
    const long long total = asInt(seconds);
    const long long rest = ((total % 3600) + 3600) % 3600;
    return {total / 3600, rest / 60};
}

std::vector<Json> pageItems(const Json& page) {
    std::vector<Json> items;
    const Json& list = valueAt(page, "items");
    if (!list.is_array()) return items;
    for (const Json& item : list) {
        if (item.is_object()) items.push_back(item);
    }
    return items;
}

long long pageTotal(const Json& page) {
    if (page.is_object() && page.contains("total")) return asInt(page["total"]);
    const Json& pagination = valueAt(page, "pagination");
    return asInt(valueAt(pagination, "total"));
}

bool isExactScanMatch(const std::string& code, const Json& member) {
    const std::string trimmed = trim(code);
    if (trimmed.empty()) return false;
    return toLowerAscii(textForm(valueAt(member, "member_visible_id"))) == toLowerAscii(trimmed) ||
           textForm(valueAt(member, "id")) == trimmed;
}

std::optional<Json> exactScanMember(const std::string& code, const std::vector<Json>& members) {
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const Json& member) { return isExactScanMatch(code, member); });
    if (found == members.end()) return std::nullopt;
    return *found;
}

std::optional<Json> resolveVisitorScanMember(const std::string& code, const std::vector<Json>& members) {
    if (trim(code).empty()) return std::nullopt;
    if (auto exact = exactScanMember(code, members)) return exact;
    if (members.size() == 1) return members.front();
    return std::nullopt;
}

bool isInside(const Json& member) { return !valueAt(member, "open_visit_id").is_null(); }

std::string scanPermission(const Json& member) {
    return isInside(member) ? "visitors.exit.record" : "visitors.entry.record";
}

std::string memberImageText(const Json& member) {
    for (const char* key : {"profile_image_url", "profileImageUrl", "member_image", "profile_image"}) {
        const Json& value = valueAt(member, key);
        if (!value.is_null()) return trim(textForm(value));
    }
    return {};
}

ImageSource imageSource(const std::string& text, const std::vector<std::filesystem::path>& pictureFolders) {
    const std::string trimmed = trim(text);
    if (trimmed.empty()) return {};
    if (toLowerAscii(trimmed.substr(0, 11)) == "data:image/") {
        const auto marker = trimmed.rfind("base64,");
        if (marker == std::string::npos) return {};
        const std::string_view payload = std::string_view(trimmed).substr(marker + 7);
        if (payload.size() > kMaxDataImageBase64) return {};
        auto bytes = base64Decode(payload);
        if (!bytes || bytes->empty()) return {};
        return {ImageSource::Kind::Data, std::move(*bytes), {}};
    }
    const ActorImageSource resolved = resolveActorImage(trimmed, pictureFolders);
    switch (resolved.kind) {
        case ActorImageSource::Kind::Web: return {ImageSource::Kind::Web, {}, resolved.location};
        case ActorImageSource::Kind::File: return {ImageSource::Kind::File, {}, resolved.location};
        case ActorImageSource::Kind::None: break;
    }
    return {};
}

const std::vector<std::string>& purposeKeys() {
    static const std::vector<std::string> kKeys{"reading",   "reference",    "browsing",          "borrowing",
                                                "returning", "reading_room", "computer_internet", "study",
                                                "staff_assistance", "other"};
    return kKeys;
}

std::string purposeShown(const Json& purpose) {
    if (purpose.is_null()) return "—";
    std::string text = textForm(purpose);
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

std::string visitName(const Json& visit) {
    for (const char* key : {"member_name", "guest_name"}) {
        const Json& value = valueAt(visit, key);
        if (!value.is_null()) return textForm(value);
    }
    return "—";
}

}  // namespace shelvora::visitor_desk
