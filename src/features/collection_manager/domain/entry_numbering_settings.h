#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

// The accession and barcode numbering settings the add-item form remembers per material type,
// read leniently from their stored maps (defaults and bounds applied) and written back in the
// fixed map form that other readers of the stored preference search by key.
namespace shelvora {

struct EntryAccessionSettings {
    bool autoGenerate = false;
    long long startingNumber = 1;  // 1..999,999,999
    int totalDigits = 5;           // 1..12
    std::string prefix;
    std::string postfix;
    bool useCategoryCode = true;
    int categoryCodeCharacters = 4;  // 1..4
    std::string separator = "-";

    static EntryAccessionSettings fromMap(const nlohmann::ordered_json& map);
    // {"mode", "startingNumber", "totalDigits", "prefix", "postfix", "useCategoryCode",
    //  "categoryCodeCharacters", "separator"}
    nlohmann::ordered_json toMap() const;
    bool operator==(const EntryAccessionSettings&) const = default;
};

struct EntryBarcodeSettings {
    bool autoGenerate = false;
    std::string source = "sequence";  // "accession" or "sequence"
    long long startingNumber = 1;     // 1..999,999,999
    int totalDigits = 6;              // 1..24
    std::string prefix;
    std::string postfix;
    std::string separator = "-";

    static EntryBarcodeSettings fromMap(const nlohmann::ordered_json& map);
    // {"mode", "source", "startingNumber", "totalDigits", "prefix", "postfix", "separator"}
    nlohmann::ordered_json toMap() const;
    bool operator==(const EntryBarcodeSettings&) const = default;
};

}  // namespace shelvora
