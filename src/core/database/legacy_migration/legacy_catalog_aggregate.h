#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {

// What one legacy item row says about its title, after reading.
struct LegacyCollectionMetadata {
    std::string title;
    std::string author;
    std::string publisher;
    std::string publishedYear;
    std::string edition;
    std::string placeOfPublication;
    std::string language;
    std::string material;
    std::string primaryCategory;
    std::string subject;
    std::string numberOfPages;
    std::string isbn10;
    std::string isbn13;
    std::vector<std::pair<std::string, std::string>> customFields;  // field key, value
    std::map<std::string, std::string> customLabels;

    // The standard fields by name, in voting order.
    std::vector<std::pair<std::string, const std::string*>> fields() const;
};

// The votes of one field of a catalogue group: values that differ only in letter case or spacing
// are one vote key, spelt as first seen.
class LegacyPreferredValue {
public:
    void add(const std::string& value);
    // Votes already counted under their key, as a closed group hands them over.
    void addCounted(std::string key, std::string spelling, std::int64_t count);
    void finalize();
    const std::string& chosen() const { return _chosen; }
    std::size_t distinctCount() const { return _entries.size(); }

private:
    struct Entry {
        std::string key;
        std::string spelling;
        std::int64_t count = 0;
    };
    std::vector<Entry> _entries;
    std::string _chosen;
};

// One catalogue group: the rows that are one title. Every field takes the value most rows agree
// on (then the longest spelling, then the smallest in code-unit order).
//
// A large library holds hundreds of thousands of open groups at once, so while rows are added the
// votes live packed in one string (a few dozen bytes a field instead of several allocations); the
// group opens them into lists only when it closes, which is when its record is written.
class LegacyCatalogAggregate {
public:
    LegacyCatalogAggregate();
    ~LegacyCatalogAggregate();
    LegacyCatalogAggregate(LegacyCatalogAggregate&&) noexcept;
    LegacyCatalogAggregate& operator=(LegacyCatalogAggregate&&) noexcept;

    // Rows are added before the group closes; a row added later is not counted.
    void add(const LegacyCollectionMetadata& metadata);
    void finalize();
    // Reading a value closes the group first.
    const std::string& chosen(const std::string& field);
    std::vector<std::string> conflictingFields();
    std::int64_t legacyCopyCount() const { return _copyCount; }
    // The standard fields as chosen (custom fields left out).
    LegacyCollectionMetadata chosenMetadata();
    Json toDataFields();

private:
    struct Closed;

    void vote(std::string_view field, const std::string& text);
    void label(std::string_view key, std::string_view shown);

    // Records in the order first seen: 'V' field, count (4 bytes), key, spelling ("" when the
    // key is the spelling) for a vote; 'L' key, label for a custom field's label.
    std::string _packed;
    std::int64_t _copyCount = 0;
    std::unique_ptr<Closed> _closed;
};

}  // namespace shelvora::legacy_migration
