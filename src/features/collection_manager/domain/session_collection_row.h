#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One catalogue record of one library as the collection screens show and edit it, built from the
// stored item map that the collection repository answers. A row is replaced, never changed.
namespace shelvora {

struct CollectionOwningLibrary {
    std::string id;
    std::string name;
    bool operator==(const CollectionOwningLibrary&) const = default;
};

struct SessionCollectionRow {
    using Json = nlohmann::ordered_json;

    std::string id;
    std::string catalogId;
    std::vector<std::string> libraryIds;
    std::string title;
    std::string type;
    std::string typeKey;
    std::string libraryAccess;
    std::vector<CollectionOwningLibrary> owningLibraries;
    std::string currentShelfLocation;
    std::string identifiers;
    std::string isbn13;
    std::string isbn10;
    long long copies = 0;
    long long currentIssuesCount = 0;
    std::string status;
    Json dataFields = Json::object();
    Json copyFields = Json::object();
    Json copyRows = Json::array();
    Json accessionSettings = Json::object();
    Json barcodeSettings = Json::object();
    std::string imageUrl;
    bool duplicate = false;

    // The only fields a save may replace; an unset one is carried over.
    struct Changes {
        std::optional<Json> accessionSettings;
        std::optional<long long> copies;
        std::optional<Json> copyFields;
        std::optional<Json> copyRows;
        std::optional<bool> duplicate;
    };
    SessionCollectionRow copyWith(const Changes& changes) const;
};

// The row of a stored item map. A map without "id" and "catalogId" gets "row-" and the time in
// microseconds (`nowMicros`, the clock when unset). Throws std::invalid_argument when "copyRows",
// "libraryIds" or "libraryNames" hold something other than a list.
SessionCollectionRow sessionRowFromPersisted(const nlohmann::ordered_json& map,
                                             std::optional<std::int64_t> nowMicros = std::nullopt);

// The author line of a record: the first of "author", "authors" and "creator" of its "basic" data
// fields that is present and not null; a list's entries joined with ", "; empty when none.
std::string collectionRowAuthor(const SessionCollectionRow& row);

// The owning libraries of a stored value: map elements with a non-empty trimmed name.
std::vector<CollectionOwningLibrary> collectionOwningLibrariesFromPersisted(const nlohmann::ordered_json& value);

// The identifier summary of a list row: the stored "identifiers" unless blank or "-", else the
// ISBNs, ISSN, DOI and URL joined by " / ", else "-".
std::string formatCollectionIdentifiers(const nlohmann::ordered_json& map, const std::string& isbn13,
                                        const std::string& isbn10);

// The cover reference of a stored item: "imageUrl", "coverUrl", else the first image value of the
// basic data fields; empty when none.
std::string collectionImageUrl(const nlohmann::ordered_json& map, const nlohmann::ordered_json& dataFields);

}  // namespace shelvora
