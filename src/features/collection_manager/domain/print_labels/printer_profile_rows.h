#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/print_labels/label_value_readers.h"

// The Printer Settings tab: the three built-in printer profiles merged with the user's saved ones,
// which rows carry the "Default" mark, and how the page's profile list changes after a save or a
// delete.
namespace shelvora::print_labels {

// The built-in profiles in their order ("A4 sheet", "Roll label", "Thermal 300 DPI"), named in the
// current language.
std::vector<Json> printerProfilePresets(const std::array<std::string_view, 3>& names);

struct PrinterProfileRow {
    Json profile;  // a preset row: the preset laid under its saved copy, `protected` true
    bool isProtected = false;
    bool isDefault = false;
};
// Presets first (each merged with the saved copy of its id), then the other saved profiles. With no
// saved profile marked default, the first preset is.
std::vector<PrinterProfileRow> printerProfileRows(const std::vector<Json>& saved, const std::vector<Json>& presets);

// The text of one setting: profile_json's value, else the row's own, else the fallback when
// missing or blank.
std::string printerProfileText(const Json& profile, std::string_view key, std::string_view fallback);

// After a save: the answer first, then the others without its id (not default when it is).
std::vector<Json> profilesWithSaved(const std::vector<Json>& profiles, const Json& answer);
std::vector<Json> profilesWithout(const std::vector<Json>& profiles, const std::string& id);
// "Set Default": the profile marked default, its settings copied (an empty map when none).
Json profileMarkedDefault(const Json& profile);

}  // namespace shelvora::print_labels
