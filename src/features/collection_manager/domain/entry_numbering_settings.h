#pragma once

#include <optional>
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

    // What copyWith replaces; an unset entry keeps the current value.
    struct Changes {
        std::optional<bool> autoGenerate;
        std::optional<long long> startingNumber;
        std::optional<int> totalDigits;
        std::optional<std::string> prefix;
        std::optional<std::string> postfix;
        std::optional<bool> useCategoryCode;
        std::optional<int> categoryCodeCharacters;
        std::optional<std::string> separator;
    };

    static EntryAccessionSettings fromMap(const nlohmann::ordered_json& map);
    // {"mode", "startingNumber", "totalDigits", "prefix", "postfix", "useCategoryCode",
    //  "categoryCodeCharacters", "separator"}
    nlohmann::ordered_json toMap() const;
    // A starting number below 1 becomes 1 (the entry controls keep the upper bound); digits and
    // category characters are clamped; texts are kept as typed.
    EntryAccessionSettings copyWith(const Changes& changes) const;
    bool operator==(const EntryAccessionSettings&) const = default;
};

// The same settings for a dirty check: texts compared trimmed, so spaces alone are no change.
bool sameAccessionSettings(const EntryAccessionSettings& a, const EntryAccessionSettings& b);
// The settings with the organization's mode put over their own: generation is on exactly when
// the mode is "auto".
EntryAccessionSettings withGlobalAccessionMode(EntryAccessionSettings settings, const std::string& tenantMode);

struct EntryBarcodeSettings {
    bool autoGenerate = false;
    std::string source = "sequence";  // "accession" or "sequence"
    long long startingNumber = 1;     // 1..999,999,999
    int totalDigits = 6;              // 1..24
    std::string prefix;
    std::string postfix;
    std::string separator = "-";

    struct Changes {
        std::optional<bool> autoGenerate;
        std::optional<std::string> source;
        std::optional<long long> startingNumber;
        std::optional<int> totalDigits;
        std::optional<std::string> prefix;
        std::optional<std::string> postfix;
        std::optional<std::string> separator;
    };

    static EntryBarcodeSettings fromMap(const nlohmann::ordered_json& map);
    // {"mode", "source", "startingNumber", "totalDigits", "prefix", "postfix", "separator"}
    nlohmann::ordered_json toMap() const;
    // A starting number below 1 becomes 1, digits are clamped to 1..24, the separator is trimmed
    // and "-" when blank.
    EntryBarcodeSettings copyWith(const Changes& changes) const;
    bool operator==(const EntryBarcodeSettings&) const = default;
};

}  // namespace shelvora
