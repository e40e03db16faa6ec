#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// Provider names: every record, outcome and progress value names its source by one of these.
namespace catalog_provider {
inline constexpr const char* kCentral = "shelvora";
inline constexpr const char* kOpenLibrary = "openlibrary";
inline constexpr const char* kLibraryOfCongress = "loc";
inline constexpr const char* kCrossref = "crossref";
inline constexpr const char* kOpenAlex = "openalex";
inline constexpr const char* kMerged = "merged";
}  // namespace catalog_provider

// One discovered bibliographic record. Texts are empty (never missing) when the provider gives
// no value, except `source`.
struct CatalogDiscoveryRecord {
    std::string provider;
    // Where the record comes from inside its provider; none in a merged record.
    std::optional<std::string> source;
    int confidence = 0;  // 0 to 100
    std::string title;
    std::string subtitle;
    std::vector<std::string> authors;
    std::vector<std::string> contributors;
    std::string publisher;
    std::string publishedYear;
    std::string edition;
    std::string volume;
    std::string numberOfPages;  // decimal digits or empty
    std::string description;
    std::vector<std::string> subjects;
    std::string language;
    std::string isbn10;
    std::string isbn13;
    std::string issn;
    std::string lccn;
    std::string lcc;
    std::string ddc;
    std::string coverUrl;
    // Provider-specific extras; in a merged record, provider name -> that provider's metadata.
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();

    // A record object of the central catalogue. Texts are taken as sent; lists and the page
    // count are normalised.
    static CatalogDiscoveryRecord fromJson(const nlohmann::ordered_json& json);

    CatalogDiscoveryRecord copyWith(std::optional<std::string> coverUrl = std::nullopt,
                                    std::optional<std::string> isbn10 = std::nullopt,
                                    std::optional<std::string> isbn13 = std::nullopt) const;

    bool operator==(const CatalogDiscoveryRecord&) const = default;
};

}  // namespace shelvora
