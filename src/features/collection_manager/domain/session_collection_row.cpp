#include "features/collection_manager/domain/session_collection_row.h"

#include <chrono>
#include <stdexcept>

#include "core/utils/clock.h"
#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using material_json::member;
using material_json::textForm;

// The text of a key that is present and not null.
std::optional<std::string> storedText(const Json& map, const char* key) { return textForm(member(map, key)); }

std::string storedTextOr(const Json& map, std::initializer_list<const char*> keys, std::string fallback = "") {
    for (const char* key : keys) {
        if (auto text = storedText(map, key)) return *text;
    }
    return fallback;
}

Json storedMapCopy(const Json& value) { return value.is_object() ? value : Json::object(); }

const Json* storedList(const Json& map, const char* key) {
    const Json& value = member(map, key);
    if (value.is_null()) return nullptr;
    if (!value.is_array()) throw std::invalid_argument(std::string("The stored item's ") + key + " is not a list.");
    return &value;
}

// A whole decimal number (an optional sign and digits); none for anything else ("3.0" included).
std::optional<long long> storedWholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    try {
        return std::stoll(text);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<long long> firstCount(const Json& map, std::initializer_list<const char*> keys, long long fallback) {
    for (const char* key : keys) {
        if (auto text = storedText(map, key)) return storedWholeNumber(*text);
    }
    return fallback;
}

}  // namespace

SessionCollectionRow SessionCollectionRow::copyWith(const Changes& changes) const {
    SessionCollectionRow next = *this;
    if (changes.accessionSettings) next.accessionSettings = *changes.accessionSettings;
    if (changes.copies) next.copies = *changes.copies;
    if (changes.copyFields) next.copyFields = *changes.copyFields;
    if (changes.copyRows) next.copyRows = *changes.copyRows;
    if (changes.duplicate) next.duplicate = *changes.duplicate;
    return next;
}

std::vector<CollectionOwningLibrary> collectionOwningLibrariesFromPersisted(const Json& value) {
    std::vector<CollectionOwningLibrary> libraries;
    if (!value.is_array()) return libraries;
    for (const Json& entry : value) {
        if (!entry.is_object()) continue;
        CollectionOwningLibrary library{material_json::trimmedText(entry, "id"), material_json::trimmedText(entry, "name")};
        if (!library.name.empty()) libraries.push_back(std::move(library));
    }
    return libraries;
}

std::string formatCollectionIdentifiers(const Json& map, const std::string& isbn13, const std::string& isbn10) {
    const std::string stored = material_json::trimmedText(map, "identifiers");
    if (!stored.empty() && stored != "-") return stored;
    const Json basic = storedMapCopy(member(storedMapCopy(member(map, "dataFields")), "basic"));
    std::vector<std::string> parts;
    if (!isbn10.empty()) parts.push_back("isbn10: " + isbn10);
    if (!isbn13.empty()) parts.push_back("isbn13: " + isbn13);
    for (const char* key : {"issn", "doi", "url"}) {
        const std::string text = material_json::trimmedText(basic, key);
        if (!text.empty()) parts.push_back(std::string(key) + ": " + text);
    }
    return parts.empty() ? "-" : join(parts, " / ");
}

std::string collectionImageUrl(const Json& map, const Json& dataFields) {
    for (const char* key : {"imageUrl", "coverUrl"}) {
        const std::string text = storedText(map, key).value_or("");
        if (!text.empty()) return text;
    }
    const Json& basic = member(dataFields, "basic");
    for (const char* key : {"coverImage", "itemImage", "primaryImage", "artworkImage", "image"}) {
        const Json& value = member(basic, key);
        if (value.is_null()) continue;
        if (value.is_object()) {
            for (const char* entry : {"url", "dataUrl", "localPath", "storagePath", "previewUrl", "thirdPartyImageUrl"}) {
                const std::string text = storedText(value, entry).value_or("");
                if (!text.empty()) return text;
            }
            continue;
        }
        const std::string text = textForm(value).value_or("");
        if (!text.empty()) return text;
    }
    return "";
}

SessionCollectionRow sessionRowFromPersisted(const Json& map, std::optional<std::int64_t> nowMicros) {
    SessionCollectionRow row;
    if (const Json* rows = storedList(map, "copyRows")) {
        for (const Json& copy : *rows) {
            if (copy.is_object()) row.copyRows.push_back(copy);
        }
    }
    row.copyFields = storedMapCopy(member(map, "copyFields"));
    row.dataFields = storedMapCopy(member(map, "dataFields"));
    row.accessionSettings = storedMapCopy(member(map, "accessionSettings"));
    row.barcodeSettings = storedMapCopy(member(map, "barcodeSettings"));
    row.isbn13 = storedTextOr(map, {"isbn13", "isbn_13"});
    row.isbn10 = storedTextOr(map, {"isbn10", "isbn_10"});
    row.identifiers = formatCollectionIdentifiers(map, row.isbn13, row.isbn10);
    if (auto id = storedText(map, "id")) {
        row.id = *id;
    } else if (auto catalogId = storedText(map, "catalogId")) {
        row.id = *catalogId;
    } else {
        const std::int64_t micros = nowMicros.value_or(std::chrono::duration_cast<std::chrono::microseconds>(
                                                           systemClockInstance().now().time_since_epoch())
                                                           .count());
        row.id = "row-" + std::to_string(micros);
    }
    row.catalogId = storedTextOr(map, {"catalogId", "catalog_id"});
    if (const Json* ids = storedList(map, "libraryIds")) {
        for (const Json& id : *ids) {
            std::string text = textForm(id).value_or("");
            if (!text.empty()) row.libraryIds.push_back(std::move(text));
        }
    }
    const std::string title = trim(storedText(map, "title").value_or(""));
    row.title = title.empty() ? storedTextOr(map, {"materialTypeName"}) : title;
    row.type = storedTextOr(map, {"type", "materialTypeName", "typeKey"});
    row.typeKey = storedTextOr(map, {"typeKey"}, "book");
    if (auto access = storedText(map, "libraryAccess")) {
        row.libraryAccess = *access;
    } else if (const Json* names = storedList(map, "libraryNames")) {
        std::vector<std::string> parts;
        for (const Json& name : *names) parts.push_back(textForm(name).value_or("null"));
        row.libraryAccess = join(parts, ", ");
    }
    const Json& owning = member(map, "owningLibraries");
    row.owningLibraries = collectionOwningLibrariesFromPersisted(
        material_json::hasKey(map, "owningLibraries") && !owning.is_null() ? owning : member(map, "owning_libraries"));
    row.currentShelfLocation = storedTextOr(map, {"currentShelfLocation"});
    const auto keptRows = static_cast<long long>(row.copyRows.size());
    row.copies = firstCount(map, {"copies", "copyCount"}, keptRows).value_or(0);
    row.currentIssuesCount =
        firstCount(map, {"currentIssuesCount", "current_issues_count", "copies", "copyCount"}, keptRows)
            .value_or(row.copies);
    row.status = storedTextOr(map, {"status"});
    row.imageUrl = collectionImageUrl(map, row.dataFields);
    row.duplicate = member(map, "duplicate") == Json(true);
    return row;
}

std::string collectionRowAuthor(const SessionCollectionRow& row) {
    const Json& basic = row.dataFields.is_object() && row.dataFields.contains("basic") && row.dataFields["basic"].is_object()
                            ? row.dataFields["basic"]
                            : Json::object();
    for (const char* key : {"author", "authors", "creator"}) {
        if (!basic.contains(key) || basic[key].is_null()) continue;
        const Json& value = basic[key];
        if (!value.is_array()) return trim(material_json::textForm(value).value_or(""));
        std::string joined;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0) joined += ", ";
            joined += material_json::textForm(value[i]).value_or("");
        }
        return joined;
    }
    return "";
}

}  // namespace shelvora
