#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/entry_numbering_settings.h"

// The entry choices remembered per material type (last category, accession and barcode settings),
// all kept in one stored map: {"byMaterialType": {<type key>: {"category", "accessionSettings",
// "barcodeSettings"}}, ...other keys kept}.
namespace shelvora {

inline constexpr const char* kEntryPreferencesName = "collections.add_item.entry_preferences.";

struct MaterialEntryPreference {
    nlohmann::ordered_json category = nlohmann::ordered_json::object();
    std::optional<EntryAccessionSettings> accessionSettings;
    std::optional<EntryBarcodeSettings> barcodeSettings;
};

// The preference of a material type key (exact, untrimmed); empty when nothing is remembered.
MaterialEntryPreference materialEntryPreference(const nlohmann::ordered_json& stored, const std::string& materialKey);
// The values with the remembered category laid over their "category" group; the same values when
// the remembered category is empty.
nlohmann::ordered_json applyEntryPreferenceToValues(const nlohmann::ordered_json& values,
                                                    const MaterialEntryPreference& preference);

struct EntryPreferenceChange {
    std::optional<nlohmann::ordered_json> category{};
    std::optional<EntryAccessionSettings> accessionSettings{};
    std::optional<EntryBarcodeSettings> barcodeSettings{};
};
// The stored map with the given entries of one material type replaced; everything else kept.
nlohmann::ordered_json rememberEntryPreference(const nlohmann::ordered_json& stored, const std::string& materialKey,
                                               const EntryPreferenceChange& change);

// The per-user preference name of an organization.
std::string entryPreferencesName(const std::string& organizationId);

// Stores whole preference maps one at a time, so an older map can never land over a newer one:
// while a store runs, later maps wait and only the newest of them is stored next.
class EntryPreferenceWriter {
public:
    // start(map, done) begins storing map and calls done() when that store has ended (on any
    // thread, successful or not).
    using StartStore = std::function<void(const nlohmann::ordered_json& map, std::function<void()> done)>;

    explicit EntryPreferenceWriter(StartStore start);
    void submit(nlohmann::ordered_json map);
    bool idle() const;

private:
    void storeEnded();

    StartStore _start;
    mutable std::mutex _mutex;
    bool _storing = false;
    std::optional<nlohmann::ordered_json> _waiting;
};

}  // namespace shelvora
