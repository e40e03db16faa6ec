#include "features/collection_manager/domain/entry_preferences.h"

#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using material_json::Json;
using material_json::member;

Json preferenceObjectOrEmpty(const Json& value) { return value.is_object() ? value : Json::object(); }

}  // namespace

MaterialEntryPreference materialEntryPreference(const Json& stored, const std::string& materialKey) {
    const Json& entry = member(member(stored, "byMaterialType"), materialKey);
    MaterialEntryPreference preference;
    preference.category = preferenceObjectOrEmpty(member(entry, "category"));
    if (const Json& accession = member(entry, "accessionSettings"); accession.is_object()) {
        preference.accessionSettings = EntryAccessionSettings::fromMap(accession);
    }
    if (const Json& barcode = member(entry, "barcodeSettings"); barcode.is_object()) {
        preference.barcodeSettings = EntryBarcodeSettings::fromMap(barcode);
    }
    return preference;
}

Json applyEntryPreferenceToValues(const Json& values, const MaterialEntryPreference& preference) {
    if (!preference.category.is_object() || preference.category.empty()) return values;
    Json dataFields = preferenceObjectOrEmpty(member(values, "dataFields"));
    Json category = preferenceObjectOrEmpty(member(dataFields, "category"));
    for (auto entry = preference.category.begin(); entry != preference.category.end(); ++entry) {
        category[entry.key()] = entry.value();
    }
    dataFields["category"] = std::move(category);
    Json result = preferenceObjectOrEmpty(values);
    result["dataFields"] = std::move(dataFields);
    return result;
}

Json rememberEntryPreference(const Json& stored, const std::string& materialKey, const EntryPreferenceChange& change) {
    Json byType = preferenceObjectOrEmpty(member(stored, "byMaterialType"));
    Json entry = preferenceObjectOrEmpty(member(byType, materialKey));
    if (change.category) entry["category"] = *change.category;
    if (change.accessionSettings) entry["accessionSettings"] = change.accessionSettings->toMap();
    if (change.barcodeSettings) entry["barcodeSettings"] = change.barcodeSettings->toMap();
    byType[materialKey] = std::move(entry);
    Json result = preferenceObjectOrEmpty(stored);
    result["byMaterialType"] = std::move(byType);
    return result;
}

std::string entryPreferencesName(const std::string& organizationId) {
    return std::string(kEntryPreferencesName) + organizationId;
}

EntryPreferenceWriter::EntryPreferenceWriter(StartStore start) : _start(std::move(start)) {}

void EntryPreferenceWriter::submit(Json map) {
    {
        std::lock_guard lock(_mutex);
        if (_storing) {
            _waiting = std::move(map);
            return;
        }
        _storing = true;
    }
    _start(map, [this] { storeEnded(); });
}

void EntryPreferenceWriter::storeEnded() {
    Json next;
    {
        std::lock_guard lock(_mutex);
        if (!_waiting) {
            _storing = false;
            return;
        }
        next = std::move(*_waiting);
        _waiting.reset();
    }
    _start(next, [this] { storeEnded(); });
}

bool EntryPreferenceWriter::idle() const {
    std::lock_guard lock(_mutex);
    return !_storing;
}

}  // namespace shelvora
