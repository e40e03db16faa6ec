#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace shelvora::legacy_migration {

// The copy and catalogue record of an accession.
struct LegacyCopyPlace {
    std::string copyId;
    std::string libraryCatalogId;
};

// Accession (as the catalogue store compares it) to the first copy that had it and that copy's
// catalogue record, held for the whole run so loans, reservations and condition records can be
// linked. A branch of 1M copies keeps one entry a copy: the run's own ids ("lm_" and 28
// hexadecimal digits) are held as their 14 bytes, so an entry whose accession fits in 15 bytes
// takes about 110 bytes (some 110 MB at 1M copies) instead of four heap strings.
class LegacyCopyDirectory {
public:
    // Records the accession's first copy; false (and nothing changed) when it is already held.
    bool add(const std::string& accessionKey, const std::string& copyId, const std::string& libraryCatalogId);
    bool contains(const std::string& accessionKey) const;
    std::optional<LegacyCopyPlace> find(const std::string& accessionKey) const;
    std::size_t size() const { return _packed.size() + _other.size(); }

private:
    using PackedId = std::array<unsigned char, 14>;
    struct PackedPlace {
        PackedId copy;
        PackedId catalog;
    };

    std::unordered_map<std::string, PackedPlace> _packed;
    // Ids of another form (never made by a run, kept so nothing is lost).
    std::unordered_map<std::string, std::pair<std::string, std::string>> _other;
};

}  // namespace shelvora::legacy_migration
