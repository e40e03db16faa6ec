#include "features/collection_manager/domain/print_labels/printer_profile_rows.h"

#include <map>
#include <set>

#include "core/utils/text.h"
#include "core/domain/print_labels/printer_profile.h"

namespace shelvora::print_labels {
namespace {

bool markedDefault(const Json& profile) {
    return profile.is_object() && profile.value("is_default", Json()) == true;
}

Json presetProfile(std::string_view id, std::string_view name, std::string_view paper, std::string_view media,
                   std::string_view detection, int density) {
    Json settings = Json::object();
    settings["page_size"] = paper;
    settings["media_type"] = media;
    settings["page_orientation"] = "portrait";
    settings["dpi"] = 300;
    settings["x_offset_mm"] = 0;
    settings["y_offset_mm"] = 0;
    settings["scale_x_percent"] = 100;
    settings["scale_y_percent"] = 100;
    settings["printer_rotation_deg"] = 0;
    settings["media_detection"] = detection;
    settings["print_density"] = density;
    settings["calibration_expected_ruler_mm"] = 100;
    settings["measured_horizontal_ruler_mm"] = 0;
    settings["measured_vertical_ruler_mm"] = 0;
    settings["calibration_validation_status"] = "needs_adjustment";
    settings["mirror_print"] = false;
    settings["show_cutting_guides"] = false;
    Json preset = Json::object();
    preset["id"] = id;
    preset["name"] = name;
    preset["is_default"] = false;
    preset["profile_json"] = std::move(settings);
    return preset;
}

}  // namespace

std::vector<Json> printerProfilePresets(const std::array<std::string_view, 3>& names) {
    return {presetProfile("preset-print-label-a4-sheet", names[0], "A4", "sheet", "continuous", 0),
            presetProfile("preset-print-label-roll-gap", names[1], "Roll 50mm", "roll", "gap_sensor", 0),
            presetProfile("preset-print-label-thermal-300", names[2], "Roll 60mm", "roll", "black_mark_sensor", 2)};
}

std::vector<PrinterProfileRow> printerProfileRows(const std::vector<Json>& saved, const std::vector<Json>& presets) {
    std::set<std::string> presetIds;
    for (const Json& preset : presets) {
        const std::string id = labelTextAt(preset, "id");
        if (!isBlank(id)) presetIds.insert(id);
    }
    std::map<std::string, const Json*> savedCopies;
    bool anyDefault = false;
    for (const Json& profile : saved) {
        const std::string id = labelTextAt(profile, "id");
        if (presetIds.count(id)) savedCopies[id] = &profile;
        anyDefault = anyDefault || markedDefault(profile);
    }
    bool fallbackTaken = false;
    auto defaultFor = [&](const Json& profile, bool fallbackAllowed) {
        if (markedDefault(profile)) return true;
        const auto copy = savedCopies.find(labelTextAt(profile, "id"));
        if (copy != savedCopies.end() && markedDefault(*copy->second)) return true;
        if (!anyDefault && fallbackAllowed && !fallbackTaken) {
            fallbackTaken = true;
            return true;
        }
        return false;
    };
    std::vector<PrinterProfileRow> rows;
    for (const Json& preset : presets) {
        Json merged = preset;
        const auto copy = savedCopies.find(labelTextAt(preset, "id"));
        if (copy != savedCopies.end() && copy->second->is_object()) {
            for (const auto& [key, value] : copy->second->items()) merged[key] = value;
        }
        merged["protected"] = true;
        const bool isDefault = defaultFor(preset, true);
        rows.push_back({std::move(merged), true, isDefault});
    }
    for (const Json& profile : saved) {
        if (presetIds.count(labelTextAt(profile, "id"))) continue;
        rows.push_back({profile, false, defaultFor(profile, false)});
    }
    return rows;
}

std::string printerProfileText(const Json& profile, std::string_view key, std::string_view fallback) {
    const Json settings = printerProfileSettings(profile);
    const bool inSettings = settings.contains(key) && !settings.at(std::string(key)).is_null();
    const std::string text = inSettings ? labelTextAt(settings, key) : labelTextAt(profile, key);
    return isBlank(text) ? std::string(fallback) : text;
}

std::vector<Json> profilesWithSaved(const std::vector<Json>& profiles, const Json& answer) {
    const std::string id = labelTextAt(answer, "id");
    const bool isDefault = markedDefault(answer);
    std::vector<Json> next{answer};
    for (const Json& profile : profiles) {
        if (labelTextAt(profile, "id") == id) continue;
        Json kept = profile;
        if (isDefault && kept.is_object()) kept["is_default"] = false;
        next.push_back(std::move(kept));
    }
    return next;
}

std::vector<Json> profilesWithout(const std::vector<Json>& profiles, const std::string& id) {
    std::vector<Json> next;
    for (const Json& profile : profiles) {
        if (labelTextAt(profile, "id") != id) next.push_back(profile);
    }
    return next;
}

Json profileMarkedDefault(const Json& profile) {
    Json copy = profile.is_object() ? profile : Json::object();
    copy["is_default"] = true;
    copy["profile_json"] = printerProfileSettings(profile);
    return copy;
}

}  // namespace shelvora::print_labels
