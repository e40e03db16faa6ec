#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/database/legacy_migration/legacy_catalog_aggregate.h"
#include "core/database/legacy_migration/legacy_conversion_context.h"
#include "core/database/legacy_migration/legacy_copy_directory.h"
#include "core/database/legacy_migration/legacy_media_exporter.h"
#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::legacy_migration {

// Lookup key of a legacy sub-category id to its name.
class LegacyCollectionCategories {
public:
    static LegacyCollectionCategories read(LegacyConversionContext& context);
    static LegacyCollectionCategories read(sqlite::Connection& connection, const LegacyMigrationSession& session);
    void add(const std::string& id, const std::string& name);
    // The sub-category name of an item row: the name column (an id or a name), else the id column.
    std::string resolve(const Json& row) const;
    // The name of the sub-category with this id (compared as a lookup key), if there is one.
    const std::string* nameOf(const std::string& id) const;

private:
    static LegacyCollectionCategories fromRows(LegacyPagedReader& rows);

    std::map<std::string, std::string> _names;
};

struct LegacyCatalogueOptions {
    bool coverImages = false;
    const LegacyMediaExporter* exporter = nullptr;
    const LegacyMediaLookup* coverLookup = nullptr;
    std::filesystem::path mediaDirectory;
    // Lookup key of a legacy category to the material type key the material-type step chose.
    std::map<std::string, std::string> categoryKeys;
    std::function<void(const LegacyMigrationProgress&)> progress;
};

struct LegacyCollectionResult {
    // Accession (as the catalogue store compares it) to the first copy that had it.
    LegacyCopyDirectory accessionCopies;
    std::int64_t coversDetected = 0;
    std::int64_t coversExported = 0;
    std::int64_t coversSkipped = 0;
};

// One catalogue field as a remap compares it: where the migration writes it (a column of the
// library's record or a path under its data fields), the legacy columns it is read from, and the
// value (blank: none written).
struct LegacyCatalogueRemapField {
    std::string path;
    const std::vector<std::string>* columns = nullptr;
    std::string value;
};

// Turns the legacy items (one row per physical copy) into catalogue records, one per title with
// the values most of its rows agree on, and one copy per row with its accession number; lost and
// damaged records become condition events on their copies.
class LegacyCatalogueConverter {
public:
    LegacyCatalogueConverter(LegacyConversionContext& context, LegacyCatalogueOptions options = {});

    LegacyCollectionResult build(const LegacyFieldDefinitions& itemDefinitions,
                                 const LegacyCollectionCategories& categories);

    static LegacyCollectionMetadata metadataOf(const Json& row, const std::vector<LegacyFieldDefinition>& definitions,
                                               const std::string& primaryCategory);
    static std::string groupKey(const LegacyCollectionMetadata& metadata, const std::string& rowKey);
    // The remappable fields of a catalogue record with these values, in one fixed order: the
    // migration's written record and the remap's reading of one row are both put this way.
    static std::vector<LegacyCatalogueRemapField> remapFields(const LegacyCollectionMetadata& metadata,
                                                              const std::string& materialKey,
                                                              const std::string& classification);
    // What one row alone gives for its record's material type and classification.
    static std::string rowMaterialKey(const Json& row);
    static std::string rowClassification(const Json& row);
    // The fields where a grouped record holds another value than its row alone gives (the value
    // most rows agreed on, or the first row's classification), path to the written value (null:
    // none written). A remap compares the row with these, not with its own spelling.
    static Json groupValues(const std::vector<LegacyCatalogueRemapField>& written,
                            const std::vector<LegacyCatalogueRemapField>& own);
    // A valid ISBN-10 or ISBN-13, or nothing.
    static std::optional<std::string> isbn(const Json& value);
    static std::optional<std::string> isbn13From10(const std::string& isbn10);
    // The first whole four-digit year from 1500 to 2199 in the text.
    static std::optional<std::string> year(const Json& value);

private:
    LegacyConversionContext& _context;
    LegacyCatalogueOptions _options;
};

}  // namespace shelvora::legacy_migration
