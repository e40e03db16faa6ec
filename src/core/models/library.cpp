#include "core/models/library.h"

#include <charconv>
#include <cmath>

#include "core/errors/errors.h"
#include "core/models/ordered_json_text.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// map[key] when present and not null, else nothing.
const Json* member(const Json& map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return nullptr;
    return &*it;
}

// A field that must be text when the answer carries it.
std::optional<std::string> requiredText(const Json& map, std::string_view key, const char* owner) {
    const Json* value = member(map, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) {
        throw FormatError(std::string("The ") + owner + "'s \"" + std::string(key) + "\" must be text.");
    }
    return value->get<std::string>();
}

std::optional<double> readReal(const Json& map, std::string_view key) {
    const auto text = orderedJsonText(map, key);
    if (!text) return std::nullopt;
    const std::string trimmed = trim(*text);
    double value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The first key's value, or the second's when the first is absent or null.
const Json& eitherOf(const Json& map, std::string_view first, std::string_view second) {
    static const Json none;
    if (const Json* value = member(map, first)) return *value;
    if (const Json* value = member(map, second)) return *value;
    return none;
}

// map[key], or null when absent.
const Json& valueOf(const Json& map, std::string_view key) {
    static const Json none;
    const Json* value = member(map, key);
    return value ? *value : none;
}

void putOptional(Json& out, const char* key, const std::optional<std::string>& value) {
    out[key] = value ? Json(*value) : Json(nullptr);
}

}  // namespace

Tenant Tenant::fromJson(const Json& map) {
    Tenant tenant;
    tenant.id = orderedJsonText(map, "id").value_or("");
    tenant.name = requiredText(map, "name", "organization").value_or("");
    tenant.logoUrl = orderedJsonText(map, "logo_url", "logo");
    return tenant;
}

Json Tenant::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["name"] = name;
    putOptional(out, "logo_url", logoUrl);
    return out;
}

long long Library::_readInt(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? static_cast<long long>(std::trunc(number)) : 0;
    }
    const auto text = orderedJsonText(value);
    if (!text) return 0;
    const std::string trimmed = trim(*text);
    long long parsed = 0;
    const char* begin = trimmed.data() + (!trimmed.empty() && trimmed.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, trimmed.data() + trimmed.size(), parsed);
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || begin == end) return 0;
    return parsed;
}

Json Library::_readMap(const Json& value) {
    if (value.is_object()) return value;
    if (value.is_string() && !value.get<std::string>().empty()) {
        Json decoded = Json::parse(value.get<std::string>(), nullptr, false);
        if (decoded.is_object()) return decoded;
    }
    return Json::object();
}

std::vector<Json> Library::_readMapList(const Json& value) {
    Json list = value;
    if (value.is_string() && !value.get<std::string>().empty())
        list = Json::parse(value.get<std::string>(), nullptr, false);
    std::vector<Json> maps;
    if (!list.is_array()) return maps;
    for (const auto& element : list) {
        if (element.is_object()) maps.push_back(element);
    }
    return maps;
}

Library Library::fromJson(const Json& map) {
    Library library;
    library.id = orderedJsonText(map, "id").value_or("");
    library.tenantId = orderedJsonText(map, "tenant_id").value_or("");
    library.name = requiredText(map, "name", "library").value_or("");
    library.description = orderedJsonText(map, "description");
    library.address = requiredText(map, "address", "library");
    library.phone = orderedJsonText(map, "phone");
    library.email = orderedJsonText(map, "email");
    library.website = orderedJsonText(map, "website");
    library.timezone = orderedJsonText(map, "timezone");
    library.latitude = readReal(map, "latitude");
    library.longitude = readReal(map, "longitude");
    library.weeklyHours = _readMap(eitherOf(map, "weekly_hours", "weekly_hours_json"));
    library.temporaryClosures = _readMapList(eitherOf(map, "temporary_closures", "temporary_closures_json"));
    library.publicStatusMessage = orderedJsonText(map, "public_status_message");
    library.logoUrl = orderedJsonText(map, "logo_url", "logo");
    library.imageUrl = orderedJsonText(map, "image_url", "image_path");
    library.createdAt = orderedJsonText(map, "created_at");
    if (const Json* tenant = member(map, "tenant"); tenant && tenant->is_object()) {
        library.tenant = Tenant::fromJson(*tenant);
    }
    library.isMain = orderedJsonFlag(map, "is_main");
    library.totalCollection = _readInt(valueOf(map, "total_collection"));
    library.totalMember = _readInt(valueOf(map, "total_member"));
    library.totalStaff = _readInt(valueOf(map, "total_staff"));
    const Json* canDelete = member(map, "can_delete");
    const bool granted =
        canDelete && ((canDelete->is_boolean() && canDelete->get<bool>()) || orderedJsonText(*canDelete) == "1");
    library.canDelete = granted || (!library.isMain && library.totalCollection == 0 && library.totalMember == 0 &&
                                    library.totalStaff == 0);
    return library;
}

Json Library::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["tenant_id"] = tenantId;
    out["name"] = name;
    putOptional(out, "description", description);
    putOptional(out, "address", address);
    putOptional(out, "phone", phone);
    putOptional(out, "email", email);
    putOptional(out, "website", website);
    putOptional(out, "timezone", timezone);
    out["latitude"] = latitude ? Json(*latitude) : Json(nullptr);
    out["longitude"] = longitude ? Json(*longitude) : Json(nullptr);
    out["weekly_hours"] = weeklyHours;
    out["temporary_closures"] = Json(temporaryClosures);
    putOptional(out, "public_status_message", publicStatusMessage);
    putOptional(out, "logo_url", logoUrl);
    putOptional(out, "image_url", imageUrl);
    putOptional(out, "created_at", createdAt);
    out["tenant"] = tenant ? tenant->toJson() : Json(nullptr);
    out["is_main"] = isMain;
    out["total_collection"] = totalCollection;
    out["total_member"] = totalMember;
    out["total_staff"] = totalStaff;
    out["can_delete"] = canDelete;
    return out;
}

const LibraryDnaProfile& LibraryDnaProfile::defaultProfile() {
    static const LibraryDnaProfile profile;
    return profile;
}

LibraryDnaProfile LibraryDnaProfile::fromJson(const Json& map) {
    LibraryDnaProfile profile;
    if (map.is_null()) return profile;
    profile.status = orderedJsonText(map, "status").value_or("not_started");
    profile.currentStep = 0;
    if (const auto step = orderedJsonText(map, "current_step")) {
        const std::string trimmed = trim(*step);
        long long parsed = 0;
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), parsed);
        if (!trimmed.empty() && error == std::errc() && end == trimmed.data() + trimmed.size())
            profile.currentStep = parsed;
    }
    for (auto [key, target] :
         {std::pair{"answers", &profile.answers}, std::pair{"feature_preferences", &profile.featurePreferences}}) {
        const Json* value = member(map, key);
        if (!value) continue;
        if (!value->is_object())
            throw FormatError(std::string("The library profile's \"") + key + "\" must be an object.");
        *target = *value;
    }
    return profile;
}

Json LibraryDnaProfile::toJson() const {
    Json out = Json::object();
    out["status"] = status;
    out["current_step"] = currentStep;
    out["answers"] = answers;
    out["feature_preferences"] = featurePreferences;
    return out;
}

}  // namespace shelvora
