#include "core/database/sqlite/modules/collection_items/copy_search_index.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/derived_row_support.h"
#include "core/database/sqlite/modules/collection_items/flat_json_search_text.h"
#include "core/database/sqlite/modules/collection_items/holding_copy_scan.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

using derived::columnText;
using derived::joinNonEmpty;
using derived::textOrNull;

// Column names reach the SQL text, so they come only from this list.
const char* columnName(CopyTextColumn column) {
    switch (column) {
        case CopyTextColumn::AccessionNumber: return "accession_number";
        case CopyTextColumn::Barcode: return "barcode";
        case CopyTextColumn::QrCode: return "qr_code";
        case CopyTextColumn::RfidUid: return "rfid_uid";
        case CopyTextColumn::ShelfLocation: return "shelf_location";
        case CopyTextColumn::Status: return "status";
    }
    throw std::invalid_argument("Unsupported copy column");
}

std::string joinedValues(const std::vector<sqlite::Row>& rows, const char* key) {
    std::vector<std::string> parts;
    parts.reserve(rows.size());
    for (const auto& row : rows) parts.push_back(columnText(row[key]));
    return joinNonEmpty(parts);
}

// Collects the values of a JSON text as flattenSearchText joins them, while the text is read:
// no document is built. The document's order is the order of the values, except that a repeated
// key keeps the first place with the last value; such a text stops the reading (and is decoded).
// Given a library's data fields, the text is a shared record's metadata as that library sees it:
// a field of a group that the library holds with another text is left out (replacedFields).
class SearchTextCollector final : public nlohmann::json_sax<Json> {
public:
    explicit SearchTextCollector(const Json* libraryFields = nullptr) : _libraryFields(libraryFields) {}

    std::string text;
    bool repeatedKey = false;
    std::vector<std::string> replacedFields;

    bool null() override { return closeField(); }
    bool boolean(bool value) override { return append(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return append(Json(value).dump()); }
    bool number_unsigned(number_unsigned_t value) override { return append(Json(value).dump()); }
    bool number_float(number_float_t value, const string_t&) override { return append(Json(value).dump()); }
    bool string(string_t& value) override { return append(trim(value)); }
    bool binary(binary_t&) override { return closeField(); }
    bool start_object(std::size_t) override {
        _keys.emplace_back();
        ++_depth;
        return true;
    }
    bool key(string_t& value) override {
        auto& keys = _keys.back();
        if (std::find(keys.begin(), keys.end(), value) != keys.end()) {
            repeatedKey = true;
            return false;
        }
        keys.push_back(value);
        if (_libraryFields != nullptr) noteKey(value);
        return true;
    }
    bool end_object() override {
        _keys.pop_back();
        --_depth;
        return closeField();
    }
    bool start_array(std::size_t) override {
        ++_depth;
        return true;
    }
    bool end_array() override {
        --_depth;
        return closeField();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct OpenField {
        std::size_t start = 0;
        std::string libraryText;
        std::string name;
    };

    bool append(const std::string& part) {
        if (!part.empty()) {
            if (!text.empty()) text += ' ';
            text += part;
        }
        return closeField();
    }

    // Keys of the top object name groups; keys of a group's object name its fields.
    void noteKey(const std::string& key) {
        if (_depth == 1) {
            const auto group = _libraryFields->find(key);
            _group = group != _libraryFields->end() && group->is_object() ? &*group : nullptr;
            _groupName = key;
        } else if (_depth == 2 && _group != nullptr) {
            const auto field = _group->find(key);
            if (field != _group->end()) _field = OpenField{text.size(), flattenSearchText(*field).value_or(""), _groupName + "." + key};
        }
    }

    // Once a field's value is read, its text goes when the library holds the field with another.
    bool closeField() {
        if (!_field || _depth != 2) return true;
        std::string_view own(text);
        own.remove_prefix(std::min(_field->start, own.size()));
        if (!own.empty() && own.front() == ' ') own.remove_prefix(1);
        if (own != _field->libraryText) {
            text.resize(_field->start);
            replacedFields.push_back(std::move(_field->name));
        }
        _field.reset();
        return true;
    }

    const Json* _libraryFields;
    const Json* _group = nullptr;
    std::string _groupName;
    std::optional<OpenField> _field;
    int _depth = 0;
    std::vector<std::vector<std::string>> _keys;
};

// The same on a decoded document: the fields a library holds with another text are taken out.
void removeReplacedFields(Json& metadata, const Json& libraryFields, std::vector<std::string>& replaced) {
    if (!metadata.is_object()) return;
    for (auto& [groupName, group] : metadata.items()) {
        const auto library = libraryFields.find(groupName);
        if (!group.is_object() || library == libraryFields.end() || !library->is_object()) continue;
        for (auto field = group.begin(); field != group.end();) {
            const auto held = library->find(field.key());
            if (held != library->end() &&
                flattenSearchText(*field).value_or("") != flattenSearchText(*held).value_or("")) {
                replaced.push_back(groupName + "." + field.key());
                field = group.erase(field);
            } else {
                ++field;
            }
        }
    }
}

// jsonSearchText of a text; with a library's data fields, as sharedRecordSearchText reads it.
std::optional<std::string> jsonTextSearchText(const std::string& raw, const Json* libraryFields = nullptr,
                                              std::vector<std::string>* replaced = nullptr) {
    const std::string_view trimmed = trimView(raw);
    if (trimmed.empty()) return std::nullopt;
    // Most metadata is a flat object, read here without the parser (a large holding has
    // thousands of distinct ones). A flat object has no groups, so no field of one to leave out.
    std::string flat;
    if (readFlatJsonSearchText(trimmed, flat)) {
        if (flat.empty()) return std::nullopt;
        return flat;
    }
    std::string text(trimmed);
    SearchTextCollector collector(libraryFields);
    if (Json::sax_parse(text, &collector, nlohmann::detail::input_format_t::json, true, false)) {
        if (replaced != nullptr) *replaced = std::move(collector.replacedFields);
        if (collector.text.empty()) return std::nullopt;
        return std::move(collector.text);
    }
    if (!collector.repeatedKey) return text;
    Json decoded = Json::parse(text);
    if (libraryFields != nullptr) {
        std::vector<std::string> dropped;
        removeReplacedFields(decoded, *libraryFields, dropped);
        if (replaced != nullptr) *replaced = std::move(dropped);
    }
    return flattenSearchText(decoded);
}

}  // namespace

std::string activeCopyColumnText(sqlite::Connection& executor, const std::string& libraryCatalogId,
                                 CopyTextColumn column) {
    const std::string name = columnName(column);
    return joinedValues(executor.query("SELECT DISTINCT " + name + " AS value FROM copies WHERE library_catalog_id = ? "
                                       "AND deleted_at IS NULL AND " + name + " IS NOT NULL AND " + name + " <> ''",
                                       {libraryCatalogId}),
                        "value");
}

std::string activeCopyColumnText(sqlite::Connection& executor, const std::string& libraryCatalogId,
                                 const std::string& column) {
    static const std::vector<std::pair<std::string, CopyTextColumn>> columns{
        {"accession_number", CopyTextColumn::AccessionNumber}, {"barcode", CopyTextColumn::Barcode},
        {"qr_code", CopyTextColumn::QrCode}, {"rfid_uid", CopyTextColumn::RfidUid},
        {"shelf_location", CopyTextColumn::ShelfLocation}, {"status", CopyTextColumn::Status}};
    for (const auto& [name, value] : columns) {
        if (name == column) return activeCopyColumnText(executor, libraryCatalogId, value);
    }
    throw std::invalid_argument("Unsupported copy column");
}

std::string currentCopyIdentifierText(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    auto text = joinedValues(executor.query("SELECT DISTINCT value FROM copy_identifiers WHERE library_catalog_id = ? "
                                            "AND is_current = 1 AND removed_at IS NULL AND value IS NOT NULL "
                                            "AND value <> ''",
                                            {libraryCatalogId}),
                             "value");
    if (!text.empty()) return text;
    return joinNonEmpty({activeCopyColumnText(executor, libraryCatalogId, CopyTextColumn::AccessionNumber),
                         activeCopyColumnText(executor, libraryCatalogId, CopyTextColumn::Barcode),
                         activeCopyColumnText(executor, libraryCatalogId, CopyTextColumn::QrCode),
                         activeCopyColumnText(executor, libraryCatalogId, CopyTextColumn::RfidUid)});
}

std::string activeCopyMetadataSearchText(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    std::vector<std::string> parts;
    for (const auto& row : executor.query("SELECT DISTINCT copy_metadata_json FROM copies WHERE library_catalog_id = ? "
                                          "AND deleted_at IS NULL AND copy_metadata_json IS NOT NULL "
                                          "AND copy_metadata_json <> ''",
                                          {libraryCatalogId})) {
        parts.push_back(jsonSearchText(row["copy_metadata_json"]).value_or(""));
    }
    return joinNonEmpty(parts);
}

void refreshCopySearchIndex(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    refreshCopySearchIndex(executor, libraryCatalogId, nullptr);
}

void refreshCopySearchIndex(sqlite::Connection& executor, const std::string& libraryCatalogId,
                            const HoldingCopyScan* given) {
    const auto catalog = executor.queryOne(
        "SELECT lc.id, lc.tenant_id, lc.library_id, lc.catalog_id, lc.material_type_key, lc.local_metadata_json, "
        "c.primary_title, c.subtitle, c.publisher_name, c.published_year, c.isbn_10, c.isbn_13, c.lccn, "
        "c.subjects_json, c.metadata_json FROM library_catalogs lc INNER JOIN catalogs c ON c.id = lc.catalog_id "
        "WHERE lc.id = ? AND lc.deleted_at IS NULL LIMIT 1",
        {libraryCatalogId});
    if (!catalog) {
        executor.execute("DELETE FROM copy_search_index WHERE library_catalog_id = ?", {libraryCatalogId});
        return;
    }
    const std::string tenantId = columnText((*catalog)["tenant_id"]);
    const std::string libraryId = columnText((*catalog)["library_id"]);
    const std::string catalogId = columnText((*catalog)["catalog_id"]);
    if (tenantId.empty() || libraryId.empty() || catalogId.empty()) return;

    std::optional<HoldingCopyScan> own;
    const HoldingCopyScan& scan = given != nullptr ? *given : own.emplace(HoldingCopyScan::read(executor, libraryCatalogId));
    std::string copyIdentifierText = joinNonEmpty(scan.currentIdentifierValues);
    if (copyIdentifierText.empty()) {
        copyIdentifierText = joinNonEmpty({joinNonEmpty(scan.accessionNumbers), joinNonEmpty(scan.barcodes),
                                           joinNonEmpty(scan.qrCodes), joinNonEmpty(scan.rfidUids)});
    }
    const auto shelfText = joinNonEmpty(scan.shelfLocations);
    const auto statusText = joinNonEmpty(scan.statusTexts);
    std::vector<std::string> metadataParts;
    metadataParts.reserve(scan.metadataTexts.size());
    for (const auto& json : scan.metadataTexts) metadataParts.push_back(jsonTextSearchText(json).value_or(""));
    const auto metadataText = joinNonEmpty(metadataParts);
    const auto parts = derived::catalogSearchParts(*catalog);
    const auto searchText = joinNonEmpty({parts.titleText, parts.identifierText, parts.catalogPart, copyIdentifierText,
                                          shelfText, statusText, metadataText});

    derived::writeSearchIndexRow(executor,
                                 {libraryCatalogId, tenantId, libraryId, catalogId,
                                  columnText((*catalog)["material_type_key"]), parts.titleText, parts.identifierText,
                                  copyIdentifierText, shelfText, statusText, searchText},
                                 utcNow());
}

// --- Pure helpers ---------------------------------------------------------------------------

std::optional<std::string> flattenSearchText(const Json& value) {
    if (value.is_string()) {
        auto text = trim(value.get<std::string>());
        if (text.empty()) return std::nullopt;
        return text;
    }
    if (value.is_number() || value.is_boolean()) return value.dump();
    if (value.is_object() || value.is_array()) {
        std::string text;
        for (const auto& element : value) {
            const auto part = flattenSearchText(element);
            if (!part || part->empty()) continue;
            if (!text.empty()) text += ' ';
            text += *part;
        }
        if (text.empty()) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

std::optional<std::string> jsonSearchText(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return jsonTextSearchText(value.get_ref<const std::string&>());
    return flattenSearchText(value);
}

std::optional<std::string> sharedRecordSearchText(const Json& metadata, const Json& libraryFields,
                                                  std::vector<std::string>& replaced) {
    replaced.clear();
    if (metadata.is_null()) return std::nullopt;
    if (!libraryFields.is_object() || libraryFields.empty()) return jsonSearchText(metadata);
    if (metadata.is_string()) return jsonTextSearchText(metadata.get_ref<const std::string&>(), &libraryFields, &replaced);
    Json pruned = metadata;
    removeReplacedFields(pruned, libraryFields, replaced);
    return flattenSearchText(pruned);
}

std::optional<std::string> normalizeIsbn(const Json& value) {
    if (value.is_null()) return std::nullopt;
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    std::string digits;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == 'X' || c == 'x') digits += c == 'x' ? 'X' : c;
    }
    if (digits.size() != 10 && digits.size() != 13) return std::nullopt;
    return digits;
}

IsbnPair splitIsbn(const Json& value) {
    if (value.is_object()) {
        IsbnPair pair;
        if (value.contains("isbn10")) pair.isbn10 = normalizeIsbn(value["isbn10"]);
        if (value.contains("isbn13")) pair.isbn13 = normalizeIsbn(value["isbn13"]);
        if (pair.isbn10 || pair.isbn13) return pair;
        for (const char* key : {"clean", "input", "value"}) {
            const auto it = value.find(key);
            if (it != value.end() && !it->is_null()) return splitIsbn(*it);
        }
        return {};
    }
    IsbnPair pair;
    const auto normalized = normalizeIsbn(value);
    if (normalized && normalized->size() == 10) pair.isbn10 = normalized;
    if (normalized && normalized->size() == 13) pair.isbn13 = normalized;
    return pair;
}

IsbnPair catalogIsbns(const Json& basic, const Json& row) {
    IsbnPair pair;
    auto place = [&](const std::optional<std::string>& isbn) {
        if (!isbn) return;
        auto& slot = isbn->size() == 13 ? pair.isbn13 : pair.isbn10;
        if (!slot) slot = isbn;
    };
    if (basic.is_object()) {
        for (const char* key : {"isbn13", "isbn10"}) {
            if (const auto it = basic.find(key); it != basic.end()) place(normalizeIsbn(*it));
        }
        if (const auto it = basic.find("isbn"); it != basic.end() && (!pair.isbn10 || !pair.isbn13)) {
            const IsbnPair split = splitIsbn(*it);
            place(split.isbn13);
            place(split.isbn10);
        }
    }
    if (row.is_object()) {
        for (const char* column : {"isbn_13", "isbn_10"}) {
            if (const auto it = row.find(column); it != row.end()) place(normalizeIsbn(*it));
        }
    }
    return pair;
}

std::string identifierText(const std::optional<std::string>& isbn10, const std::optional<std::string>& isbn13,
                           const std::optional<std::string>& issn, const std::optional<std::string>& lccn) {
    std::vector<std::string> parts;
    auto add = [&](const char* prefix, const std::optional<std::string>& value) {
        if (!value) return;
        auto text = trim(*value);
        if (!text.empty()) parts.push_back(std::string(prefix) + text);
    };
    add("ISBN-10 ", isbn10);
    add("ISBN-13 ", isbn13);
    add("ISSN ", issn);
    add("LCCN ", lccn);
    return join(parts, " ");
}

}  // namespace shelvora::collection
