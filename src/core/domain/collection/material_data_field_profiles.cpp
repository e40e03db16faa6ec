#include "core/domain/collection/material_data_field_profiles.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "core/utils/text.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "core/domain/collection/material_field_builder.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Fields = std::vector<Json>;
using material_fields::dataField;
using material_fields::numbered;

constexpr std::array<const char*, 7> kClassificationKeys = {"classification", "ddcNumber",    "lccNumber",
                                                            "udcNumber",      "cutterNumber", "callNumber",
                                                            "subjectHeading"};
constexpr std::array<const char*, 4> kImageKeys = {"coverImage", "itemImage", "artworkImage", "primaryImage"};

bool isClassificationKey(const std::string& key) {
    for (const char* candidate : kClassificationKeys) {
        if (key == candidate) return true;
    }
    return false;
}

bool isSerial(const std::string& recordFlow, const std::string& nature) {
    return recordFlow == kPeriodicalRecordFlow || nature == "Serial";
}

// A field of a profile; the order is its position, set when the group is numbered.
Json f(const std::string& key, const std::string& label, const std::string& type = "Text",
       const std::string& flags = "", const Json& defaultValue = nullptr) {
    return dataField(key, label, 0, type, flags, defaultValue);
}
Json s(const std::string& key, const std::string& label) { return f(key, label, "Text", "S"); }
Json title(const std::string& label) { return f("title", label, "Text", "R S"); }
Json isbnField() { return f("isbn", "ISBN", "ISBN", "S"); }
Json image(const char* key, const char* label) { return f(key, label, "Image"); }
Json description(const char* label = "Description") { return f("description", label, "Long Text"); }
Json numberOfPages() { return f("numberOfPages", "Number of Pages", "Number"); }

Json imageFieldForMaterial(const std::string& materialKey) {
    for (const char* key : {"book", "ebook", "rare_book", "journal", "magazine", "newspaper"}) {
        if (materialKey == key) return image("coverImage", "Cover Image");
    }
    for (const char* key : {"audio", "video", "dvd", "audiobook"}) {
        if (materialKey == key) return image("artworkImage", "Artwork Image");
    }
    for (const char* key : {"equipment", "toy", "learning_kit"}) {
        if (materialKey == key) return image("itemImage", "Item Image");
    }
    return image("primaryImage", "Primary Image");
}

Json dataSet(const Fields& basic, const Fields& publication, const Fields& custom) {
    return Json{{"basic", numbered(basic)}, {"publication", numbered(publication)}, {"custom", numbered(custom)}};
}

// The fields of extra labels, keyed by their folded label.
Fields extraFields(const std::vector<std::string>& labels) {
    Fields fields;
    for (const auto& label : labels) {
        const std::string key = material_json::slugKey(label);
        fields.push_back(s(key.empty() ? "field" : key, label));
    }
    return fields;
}

Json bookDataFields() {
    return dataSet({title("Title"), s("subtitle", "Subtitle"), s("author", "Author"), s("contributors", "Contributors"),
                    s("publisher", "Publisher"), s("subject", "Subject"), imageFieldForMaterial("book"), isbnField(),
                    numberOfPages(), s("keywords", "Keywords"), description()},
                   {f("edition", "Edition"), f("volume", "Volume"), f("publicationYear", "Publication Year"),
                    f("publicationDate", "Publication Date", "Date"), f("placeOfPublication", "Place of Publication"),
                    f("seriesName", "Series Name"), f("seriesNumber", "Series Number")},
                   {});
}

Json ebookDataFields() {
    return dataSet({title("Title"), s("author", "Author"), s("publisher", "Publisher"), s("subject", "Subject"),
                    imageFieldForMaterial("ebook"), isbnField(), numberOfPages(), s("doi", "DOI"),
                    f("url", "External URL", "URL", "S"), s("keywords", "Keywords"), description()},
                   {f("edition", "Edition"), f("volume", "Volume"), f("publicationYear", "Publication Year"),
                    f("publicationDate", "Publication Date", "Date"), f("placeOfPublication", "Place of Publication")},
                   {});
}

Json serialDataFields(const std::string& key, const std::string& titleLabel) {
    return dataSet({title(titleLabel), s("language", "Language"), s("publisher", "Publisher"), s("issn", "ISSN"),
                    s("rniPrgi", "RNI / PRGI"), s("oclc", "OCLC"), s("subject", "Subject"), imageFieldForMaterial(key),
                    numberOfPages(), s("keywords", "Keywords"), description()},
                   {f("frequency", "Frequency", "Dropdown", "", "Daily"), f("placeOfPublication", "Publishing Place")},
                   {f("subscriptionVendor", "Subscription Vendor")});
}

Json academicWorkDataFields(const std::string& key, const std::string& titleLabel) {
    return dataSet({title(titleLabel), s("author", "Researcher"), s("subject", "Subject"), s("university", "University"),
                    s("department", "Department"), imageFieldForMaterial(key), s("doi", "DOI"),
                    s("keywords", "Keywords"), description("Abstract / Description")},
                   {f("publicationYear", "Submission Year"), f("publicationDate", "Submission Date", "Date")},
                   {f("degree", "Degree"), s("supervisor", "Guide / Supervisor")});
}

Json documentDataFields(const std::string& key, const std::string& titleLabel, const std::string& idLabel) {
    return dataSet({title(titleLabel), s("author", "Author / Department"), s("publisher", "Publisher / Organization"),
                    s("subject", "Subject"), s("documentId", idLabel), imageFieldForMaterial(key), s("doi", "DOI"),
                    s("keywords", "Keywords"), description()},
                   {f("publicationYear", "Publication Year"), f("publicationDate", "Publication Date", "Date"),
                    f("placeOfPublication", "Place of Publication")},
                   {});
}

Json specialItemDataFields(const std::string& key, const std::string& titleLabel,
                           const std::vector<std::string>& extraLabels) {
    Fields basic = {title(titleLabel)};
    for (auto& field : extraFields(extraLabels)) basic.push_back(std::move(field));
    basic.push_back(imageFieldForMaterial(key));
    basic.push_back(description());
    return dataSet(basic, {}, {f("handlingNote", "Handling Note", "Long Text")});
}

Json archiveDataFields(const std::string& titleLabel, const std::string& creatorLabel, bool withIsbn) {
    Fields basic = {title(titleLabel), s("creator", creatorLabel.empty() ? "Creator" : creatorLabel)};
    if (withIsbn) basic.push_back(isbnField());
    basic.push_back(s("archiveId", "Archive ID"));
    basic.push_back(s("subject", "Subject"));
    const bool rare = toLowerAscii(titleLabel).find("rare") != std::string::npos;
    basic.push_back(rare ? image("coverImage", "Cover Image") : image("primaryImage", "Primary Image"));
    basic.push_back(description());
    return dataSet(basic, {f("publicationYear", "Year / Date")},
                   {f("condition", "Condition", "Dropdown"), f("accessRestriction", "Access Restriction", "Dropdown"),
                    f("preservationNote", "Preservation Note", "Long Text")});
}

Json mediaDataFields(const std::string& key, const std::string& titleLabel, const std::string& creatorLabel,
                     bool withIsbn) {
    Fields basic = {title(titleLabel), s("creator", creatorLabel), s("publisher", "Publisher / Studio")};
    if (withIsbn) basic.push_back(isbnField());
    basic.push_back(s("subject", "Subject"));
    basic.push_back(imageFieldForMaterial(key));
    basic.push_back(s("keywords", "Keywords"));
    basic.push_back(description());
    return dataSet(basic, {f("volume", "Volume"), f("releaseYear", "Release Year")},
                   {f("duration", "Duration"), f("mediaFormat", "Media Format", "Dropdown")});
}

Json assetDataFields(const std::string& key, const std::string& titleLabel,
                     const std::vector<std::string>& extraLabels) {
    Fields basic = {title(titleLabel)};
    for (auto& field : extraFields(extraLabels)) basic.push_back(std::move(field));
    basic.push_back(imageFieldForMaterial(key));
    basic.push_back(s("manufacturer", "Manufacturer"));
    basic.push_back(description());
    return dataSet(basic, {},
                   {f("condition", "Condition", "Dropdown"), f("replacementCost", "Replacement Cost", "Number")});
}

using Builder = std::function<Json()>;

const std::map<std::string, Builder>& dataFieldProfiles() {
    static const std::map<std::string, Builder> profiles = {
        {"book", bookDataFields},
        {"ebook", ebookDataFields},
        {"journal", [] { return serialDataFields("journal", "Journal Title"); }},
        {"magazine", [] { return serialDataFields("magazine", "Magazine Title"); }},
        {"newspaper", [] { return serialDataFields("newspaper", "Newspaper Title"); }},
        {"thesis", [] { return academicWorkDataFields("thesis", "Thesis Title"); }},
        {"dissertation", [] { return academicWorkDataFields("dissertation", "Dissertation Title"); }},
        {"report", [] { return documentDataFields("report", "Report Title", "Report Number"); }},
        {"conference_proceeding",
         [] { return documentDataFields("conference_proceeding", "Proceeding Title", "Conference ID"); }},
        {"government_document",
         [] { return documentDataFields("government_document", "Document Title", "Document ID"); }},
        {"map", [] { return specialItemDataFields("map", "Map Title", {"Cartographer", "Scale", "Region"}); }},
        {"manuscript", [] { return archiveDataFields("Manuscript Title", "Creator", false); }},
        {"archive_box", [] { return archiveDataFields("Archive Box Title", "Creator", false); }},
        {"photograph", [] { return archiveDataFields("Photograph Title", "Photographer", false); }},
        {"rare_book", [] { return archiveDataFields("Rare Book Title", "Author", true); }},
        {"audio", [] { return mediaDataFields("audio", "Audio Title", "Artist / Narrator", false); }},
        {"video", [] { return mediaDataFields("video", "Video Title", "Director / Creator", false); }},
        {"dvd", [] { return mediaDataFields("dvd", "DVD Title", "Director / Creator", false); }},
        {"audiobook", [] { return mediaDataFields("audiobook", "Audio Book Title", "Author / Narrator", true); }},
        {"equipment",
         [] { return assetDataFields("equipment", "Equipment Name", {"Brand", "Model Number", "Serial Number"}); }},
        {"toy", [] { return assetDataFields("toy", "Toy Name", {"Brand", "Age Group", "Pieces Included"}); }},
        {"learning_kit",
         [] { return assetDataFields("learning_kit", "Kit Name", {"Subject Area", "Pieces Included", "Age Group"}); }},
    };
    return profiles;
}

}  // namespace

Json genericMaterialTypeDataFields(const std::string& recordFlow, const std::string& nature) {
    const bool serial = isSerial(recordFlow, nature);
    const bool digital = nature == "Digital";
    Fields basic = {title("Title"),          s("subtitle", "Subtitle"),   s("author", "Author"),
                    s("contributors", "Contributors"), s("publisher", "Publisher"), s("subject", "Subject")};
    if (serial) basic.push_back(numberOfPages());
    basic.push_back(image("coverImage", digital ? "Cover Image" : "Item Image"));
    basic.push_back(description());
    basic.push_back(serial ? s("issn", "ISSN") : isbnField());
    basic.push_back(s("keywords", "Keywords"));
    Fields publication;
    if (serial) {
        publication = {f("frequency", "Frequency", "Dropdown", "", "Daily"), f("placeOfPublication", "Publishing Place")};
    } else {
        publication = {f("edition", "Edition"),
                       f("publicationYear", "Publication Year"),
                       f("publicationDate", "Publication Date", "Date"),
                       f("placeOfPublication", "Place of Publication"),
                       f("seriesName", "Series Name"),
                       f("seriesNumber", "Series Number")};
    }
    Fields custom;
    if (digital) custom.push_back(f("accessPermission", "Access Permission", "Dropdown"));
    return dataSet(basic, publication, custom);
}

Json defaultClassificationFields(const std::string& recordFlow, const std::string& nature) {
    const bool hidden = nature == "Asset" || nature == "Media";
    const bool serial = isSerial(recordFlow, nature);
    const std::string shown = hidden ? "S H" : "S";
    return numbered({f("classification", "Local Classification", "Text", shown),
                     f("ddcNumber", "DDC Number", "Text", shown), f("lccNumber", "LCC Number", "Text", shown),
                     f("udcNumber", "UDC Number", "Text", shown),
                     f("cutterNumber", "Cutter Number", "Text", hidden || serial ? "S H" : "S"),
                     f("callNumber", "Call Number", "Text", shown), f("subjectHeading", "Subject Heading", "Text", "S H")});
}

Json withClassificationFields(const Json& set, const std::string& recordFlow, const std::string& nature) {
    const Json& basicValue = material_json::member(set, "basic");
    const Json basic = basicValue.is_array() ? basicValue : Json::array();

    // Key-ordered table: the defaults, then the set's own classification entries and the
    // classification fields found in "basic", each laid over the entry of its key.
    Json table = Json::object();
    for (const auto& field : defaultClassificationFields(recordFlow, nature)) table[field["key"].get<std::string>()] = field;
    auto overlay = [&](const Json& element) {
        if (!element.is_object()) return;
        const std::string key = material_json::fieldKey(element);
        if (key.empty()) return;
        Json& entry = table[key];
        if (!entry.is_object()) entry = Json::object();
        for (auto it = element.begin(); it != element.end(); ++it) entry[it.key()] = it.value();
    };
    const Json& own = material_json::member(set, "classification");
    if (own.is_array()) {
        for (const auto& element : own) overlay(element);
    }
    Json keptBasic = Json::array();
    for (const auto& element : basic) {
        if (element.is_object() && isClassificationKey(material_json::fieldKey(element))) {
            overlay(element);
        } else {
            keptBasic.push_back(element);
        }
    }

    Json result = set.is_object() ? set : Json::object();
    if (basicValue.is_array()) result["basic"] = keptBasic;
    std::vector<Json> entries;
    for (auto it = table.begin(); it != table.end(); ++it) entries.push_back(it.value());
    result["classification"] = numbered(entries);
    return result;
}

Json withEntryBasicLayout(const Json& set) {
    const Json& basicValue = material_json::member(set, "basic");
    const Json& publicationValue = material_json::member(set, "publication");
    const Json basic = basicValue.is_array() ? basicValue : Json::array();
    const Json publication = publicationValue.is_array() ? publicationValue : Json::array();

    Json index = Json::object();
    auto addToIndex = [&](const Json& element) {
        if (!element.is_object()) return;
        const std::string key = material_json::fieldKey(element);
        if (!key.empty()) index[key] = element;
    };
    for (const auto& element : basic) addToIndex(element);
    for (const auto& element : publication) {
        const std::string key = element.is_object() ? material_json::fieldKey(element) : "";
        if (key == "edition" || key == "volume") addToIndex(element);
    }

    std::vector<Json> layout;
    auto takeIndexed = [&](const char* key) {
        if (index.contains(key)) layout.push_back(index[key]);
    };
    for (const char* key : kImageKeys) {
        if (index.contains(key)) {
            layout.push_back(index[key]);
            break;
        }
    }
    for (const char* key : {"isbn", "title", "subtitle", "author", "contributors", "edition", "volume"}) takeIndexed(key);
    static const std::array<const char*, 11> kPlaced = {"coverImage", "itemImage", "artworkImage", "primaryImage",
                                                         "isbn",       "title",     "subtitle",     "author",
                                                         "contributors", "edition",  "volume"};
    for (const auto& element : basic) {
        if (!element.is_object()) continue;
        const std::string key = material_json::fieldKey(element);
        bool placed = false;
        for (const char* candidate : kPlaced) placed = placed || key == candidate;
        if (!placed) layout.push_back(element);
    }
    const bool hasDepartment = std::any_of(layout.begin(), layout.end(), [](const Json& field) {
        return material_json::fieldKey(field) == "department";
    });
    if (!hasDepartment) layout.push_back(s("department", "Department"));

    // Publication keeps its positions from before edition and volume were taken out.
    Json remaining = Json::array();
    int position = 0;
    for (const auto& element : publication) {
        ++position;
        if (!element.is_object()) continue;
        const std::string key = material_json::fieldKey(element);
        if (key == "edition" || key == "volume") continue;
        remaining.push_back(material_json::withOrder(element, position));
    }

    Json result = set.is_object() ? set : Json::object();
    result["basic"] = numbered(layout);
    result["publication"] = remaining;
    return result;
}

Json defaultMaterialTypeDataFields(const std::string& recordFlow, const std::string& nature, const std::string& key) {
    const auto& profiles = dataFieldProfiles();
    const auto profile = profiles.find(key);
    const Json set = profile != profiles.end() ? profile->second() : genericMaterialTypeDataFields(recordFlow, nature);
    return withEntryBasicLayout(withClassificationFields(set, recordFlow, nature));
}

}  // namespace shelvora
