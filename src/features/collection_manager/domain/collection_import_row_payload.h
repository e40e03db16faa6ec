#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "features/collection_manager/domain/collection_import_header_plan.h"
#include "features/collection_manager/domain/collection_import_rows.h"
#include "core/domain/collection/collection_material_type_preset.h"

// One spreadsheet row turned into one import payload: columns found by the normal form of their
// headers through fixed lists of accepted spellings, copies from the copy count and accession
// columns, dates read in the user's pattern, and the cover and digital-file references.
namespace shelvora {

// The header as text, trimmed, lower-cased, with everything but a-z and 0-9 removed.
std::string normalizeCollectionImportKey(std::string_view header);

// A row by the normal form of its headers (a later column wins a shared form). Points into the
// row, which must outlive it.
class CollectionImportLookup {
public:
    explicit CollectionImportLookup(const nlohmann::ordered_json& row);
    // The row read through the plan of its headers, which the caller has found to fit it.
    CollectionImportLookup(std::shared_ptr<const CollectionImportHeaderPlan> plan, const nlohmann::ordered_json& row);

    // The first alias whose cell, as text and trimmed, is not blank; "" when none is.
    std::string value(std::span<const std::string_view> aliases) const;
    std::string value(std::initializer_list<std::string_view> aliases) const {
        return value(std::span<const std::string_view>(aliases.begin(), aliases.size()));
    }
    // The normal forms of the row's headers, each once, in row order.
    const std::vector<std::string>& keys() const { return _plan->keys(); }
    const nlohmann::ordered_json* find(std::string_view key) const;

    const CollectionImportHeaderPlan& plan() const { return *_plan; }
    // The cell of the row's column at this position.
    const nlohmann::ordered_json& cell(std::size_t column) const { return *_cells[column]; }

private:
    std::shared_ptr<const CollectionImportHeaderPlan> _plan;
    std::vector<const nlohmann::ordered_json*> _cells;
};

struct CollectionImportRowInputs {
    // The stored accession settings map of the row's material type, if any.
    std::optional<nlohmann::ordered_json> accessionSettings;
    bool supportsDigitalFiles = false;
    std::string datePattern = "d/m/Y";
    std::string globalAccessionMode;
    const std::vector<Library>* libraries = nullptr;
    const CollectionMaterialTypePreset* materialType = nullptr;  // the row's type, if found
    std::string materialTypeKey;
    bool periodicalMode = false;
    // "YYYY-MM-DD", the organization's day: the issue date of periodical rows without one.
    std::string today;
};

// The payload, or none when the row has no title, ISBN or ISSN.
std::optional<nlohmann::ordered_json> collectionImportPayloadFromRow(const nlohmann::ordered_json& row,
                                                                     const CollectionImportRowInputs& inputs);

// The same with the row's lookup already built.
std::optional<nlohmann::ordered_json> collectionImportPayloadFromRow(const nlohmann::ordered_json& row,
                                                                     const CollectionImportLookup& lookup,
                                                                     const CollectionImportRowInputs& inputs);

// The cover cell's image and the matched digital file put into the payload's "dataFields".
// `coverReference`: a staged file path or "data:image/..." text, or the cloud service's entry map.
void attachCollectionImportAssets(nlohmann::ordered_json& payload, const nlohmann::ordered_json* coverReference,
                                  const std::string& coverName, const std::string& digitalFileName,
                                  bool digitalFileMatched);

struct CollectionImportAttachmentNeeds {
    bool covers = false;
    bool digitalFiles = false;
};
// What a row's lookup would answer for the cover and digital-file columns, without building the
// lookup: the rows of a sheet repeat the same headers, so each header is normalised once for all
// the rows one reader is asked about.
class CollectionImportAttachmentColumns {
public:
    CollectionImportAttachmentNeeds of(const nlohmann::ordered_json& row);
    // What `of` answers for every row of a sheet, read from the cells of the cover and
    // digital-file columns only: no row is made an object, and a sheet without such a column
    // reads no cell at all.
    CollectionImportAttachmentNeeds ofSheet(const CollectionImportRows& rows);

private:
    enum class Kind { none, cover, digital };
    const std::pair<Kind, std::string>& classify(const std::string& header);

    std::unordered_map<std::string, std::pair<Kind, std::string>> _headers;
    std::vector<std::pair<const std::string*, const nlohmann::ordered_json*>> _cells;
};

CollectionImportAttachmentNeeds collectionImportAttachmentNeeds(const std::vector<nlohmann::ordered_json>& rows);
CollectionImportAttachmentNeeds collectionImportAttachmentNeeds(const CollectionImportRows& rows);
// The same over rows held elsewhere (row i is rowAt(i)).
CollectionImportAttachmentNeeds collectionImportAttachmentNeeds(
    std::size_t count, const std::function<const nlohmann::ordered_json&(std::size_t)>& rowAt);

bool collectionMaterialTypeSupportsDigitalFiles(const CollectionMaterialTypePreset& materialType);

// "master", "optional", "auto" or "manual".
std::string periodicalImportAccessionPolicy(const CollectionMaterialTypePreset* materialType, bool autoNumbering,
                                            bool periodicalMode);

std::vector<std::string> collectionImportAccessionListFromLookup(const CollectionImportLookup& lookup);
long long collectionImportCopyCountFromLookup(const CollectionImportLookup& lookup);
long long collectionImportRequestedCopyCount(const CollectionImportLookup& lookup);
bool collectionImportValuePresent(const CollectionImportLookup& lookup);
bool collectionImportUsesSimpleCatalogRow(const CollectionImportLookup& lookup);

// A date cell as "YYYY-MM-DD" when it reads as a date in the pattern (or in the pattern with the
// cell's own separator); otherwise the trimmed cell.
std::string normalizeCollectionImportDate(std::string_view value, const std::string& datePattern);

// The aliases of the cells the validation reads besides the payload.
namespace collection_import_alias {
inline constexpr auto kTitle = std::to_array<std::string_view>({
    "title", "material", "name", "newspapertitle", "magazinetitle", "journaltitle", "periodicaltitle"});
inline constexpr auto kIsbn = std::to_array<std::string_view>({"isbn", "isbnno", "isbnnumber", "isbn13", "isbn10"});
inline constexpr auto kIssn = std::to_array<std::string_view>({"issn", "issnno", "issnnumber"});
inline constexpr auto kCover = std::to_array<std::string_view>({"cover",     "coverimage",   "coverfile", "image",
                                                                   "itemimage", "primaryimage", "photo"});
inline constexpr auto kDigitalFile = std::to_array<std::string_view>({
    "file", "filename", "digitalfile", "digitalfiles", "ebook", "ebookfile", "documentfile", "mediafile"});
inline constexpr auto kLibraries = std::to_array<std::string_view>({"libraryids", "libraryid", "libraries", "library",
                                                                       "addto"});
inline constexpr auto kMaterialType = std::to_array<std::string_view>({"materialtype", "materialtypekey"});
inline constexpr auto kCopyCount = std::to_array<std::string_view>({
    "copycount", "copies", "quantity", "numberofcopies", "noofcopies", "nocopies", "totalcopies"});
}  // namespace collection_import_alias

}  // namespace shelvora
