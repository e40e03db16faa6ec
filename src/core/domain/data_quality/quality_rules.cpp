#include "core/domain/data_quality/quality_rules.h"

#include <algorithm>

#include <unicode/utf8.h>

#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// The text form of a loosely typed value: a string as it is, another value as JSON writes it,
// nothing for null or a missing value.
std::optional<std::string> ruleText(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> ruleField(const Json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return ruleText(*it);
}

const Json& ruleValue(const Json& object, std::string_view key) {
    static const Json kNull;
    if (!object.is_object()) return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

bool ruleBlank(std::string_view text) { return qualityComparison(text).empty(); }

// Removes every white-space character of every script and every hyphen, then upper-cases ASCII
// (identifiers only use ASCII letters).
std::string ruleCompactIdentifier(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const char* bytes = text.data();
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && (isUnicodeSpace(static_cast<char32_t>(c)) || c == '-')) continue;
        out.append(text.substr(start, i - start));
    }
    return toUpperAscii(out);
}

bool ruleDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int ruleDigit(char c) { return c == 'X' ? 10 : c - '0'; }

char ruleEan13CheckDigit(std::string_view twelve) {
    int sum = 0;
    for (size_t i = 0; i < 12; ++i) sum += ruleDigit(twelve[i]) * (i % 2 == 0 ? 1 : 3);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

struct RuleSpecOptions {
    bool confirmed = false;
    int minimum = 1;
    bool variants = false;
};

void addRuleSpec(std::vector<Json>& specs, std::string_view category, std::string_view rule, const std::string& comparison,
             const Json& entity, const std::string& entityKey, std::string_view field, const std::string& value,
             RuleSpecOptions options = {}) {
    const bool warning = !options.confirmed || category == "missing_covers";
    Json evidence = Json::object();
    evidence["field"] = field;
    evidence["value"] = value;
    evidence["comparisonValue"] = comparison;
    Json spec = Json::object();
    spec["category"] = category;
    spec["rule"] = rule;
    spec["key_hash"] = qualityHash(comparison);
    spec["confidence"] = options.confirmed ? "confirmed" : "candidate";
    spec["severity"] = warning ? "warning" : "error";
    spec["minimum_count"] = options.minimum;
    spec["require_variants"] = options.variants;
    spec["first_variant_hash"] = qualityHash(value);
    spec["evidence_json"] = evidence.dump(-1, ' ', false, Json::error_handler_t::replace);
    spec["entity_key"] = entityKey;
    spec["entity"] = entity;
    specs.push_back(std::move(spec));
}

void memberRuleSpecs(std::vector<Json>& specs, const Json& row) {
    const std::string id = ruleField(row, "id").value_or("");
    const std::string fullName = ruleField(row, "full_name").value_or("");
    const std::string card = ruleField(row, "library_card_number").value_or("");
    Json entity = Json::object();
    entity["type"] = "member";
    entity["id"] = id;
    entity["libraryId"] = ruleField(row, "library_id").value_or("");
    entity["label"] = fullName;
    entity["identifier"] = card;
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kColumns = {{
        {"member_id_conflict", "library_card_number"},
        {"member_email_match", "email"},
        {"member_phone_match", "phone_identity"},
        {"member_name_match", "full_name"},
    }};
    for (const auto& [rule, column] : kColumns) {
        const std::string value = ruleField(row, column).value_or("");
        if (ruleBlank(value)) continue;
        addRuleSpec(specs, "duplicate_members", rule, qualityComparison(value), entity, id, column, value,
                {.confirmed = rule == "member_id_conflict", .minimum = 2});
    }
    if (!ruleBlank(fullName)) {
        addRuleSpec(specs, "inconsistent_names", "member_name_variants", qualityComparison(fullName), entity, id,
                "full_name", fullName, {.minimum = 2, .variants = true});
    }
}

// The library record's basic fields over the organization-level record's.
Json ruleBasicFields(const Json& row) {
    auto basicOf = [](const Json& metadata) {
        return qualityMap(ruleValue(qualityMap(ruleValue(qualityMap(metadata), "dataFields")), "basic"));
    };
    Json basic = basicOf(ruleValue(row, "tenant_metadata"));
    const Json local = basicOf(ruleValue(row, "local_metadata_json"));
    for (const auto& [key, value] : local.items()) basic[key] = value;
    return basic;
}

// The first present of the basic field and the row's column, as text.
std::string ruleFirstPresent(const Json& basic, std::string_view basicKey, const Json& row, std::string_view column) {
    if (auto value = ruleField(basic, basicKey)) return *value;
    return ruleField(row, column).value_or("");
}

std::string ruleCoverOf(const Json& basic, const Json& row) {
    static constexpr std::array<std::string_view, 5> kKeys = {"coverImage", "itemImage", "primaryImage",
                                                              "artworkImage", "image"};
    static constexpr std::array<std::string_view, 5> kEntries = {"localPath", "storagePath", "url", "previewUrl",
                                                                 "thirdPartyImageUrl"};
    std::string cover;
    for (const auto key : kKeys) {
        if (!basic.contains(key)) continue;
        // The first key present decides, even when its value is empty.
        const Json& value = basic[std::string(key)];
        const Json* chosen = &value;
        if (value.is_object()) {
            static const Json kNull;
            chosen = &kNull;
            for (const auto entry : kEntries) {
                const Json& candidate = ruleValue(value, entry);
                if (!candidate.is_null()) {
                    chosen = &candidate;
                    break;
                }
            }
        }
        if (chosen->is_string()) cover = std::string(trimUnicodeSpace(chosen->get<std::string>()));
        break;
    }
    if (cover.empty()) cover = std::string(trimUnicodeSpace(ruleField(row, "cover_url").value_or("")));
    return cover;
}

void catalogRuleSpecs(std::vector<Json>& specs, const Json& row) {
    const Json basic = ruleBasicFields(row);
    const std::string id = ruleField(row, "id").value_or("");
    const std::string title = ruleFirstPresent(basic, "title", row, "primary_title");
    const std::string publisher = ruleFirstPresent(basic, "publisher", row, "publisher_name");
    const std::string catalogId = ruleField(row, "catalog_id").value_or("");
    std::string identifier = ruleField(basic, "isbn13")
                                 .value_or(ruleField(row, "isbn_13")
                                               .value_or(ruleField(basic, "isbn10").value_or(
                                                   ruleField(row, "isbn_10").value_or(""))));
    Json entity = Json::object();
    entity["type"] = "catalog";
    entity["id"] = id;
    entity["catalogId"] = catalogId;
    entity["libraryId"] = ruleField(row, "library_id").value_or("");
    entity["materialTypeKey"] = ruleField(row, "material_type_key").value_or("");
    entity["label"] = title;
    entity["identifier"] = identifier;

    if (!ruleBlank(title)) {
        addRuleSpec(specs, "duplicate_bibliography", "catalog_title_match", qualityComparison(title), entity, catalogId,
                "title", title, {.minimum = 2});
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kIsbns = {
        {{"isbn10", "isbn_10"}, {"isbn13", "isbn_13"}}};
    for (const auto& [field, column] : kIsbns) {
        const std::string value = ruleFirstPresent(basic, field, row, column);
        if (ruleBlank(value)) continue;
        if (const auto isbn = qualityIsbn(value)) {
            addRuleSpec(specs, "duplicate_bibliography", "catalog_isbn_match", *isbn, entity, catalogId, field, value,
                    {.minimum = 2});
        } else {
            addRuleSpec(specs, "invalid_identifiers", "invalid_isbn", id + ":" + std::string(field), entity, id, field,
                    value, {.confirmed = true});
        }
    }
    const std::string issn = ruleField(basic, "issn").value_or("");
    if (!ruleBlank(issn) && !qualityValidIssn(issn)) {
        addRuleSpec(specs, "invalid_identifiers", "invalid_issn", id + ":issn", entity, id, "issn", issn,
                {.confirmed = true});
    }
    if (ruleCoverOf(basic, row).empty()) {
        addRuleSpec(specs, "missing_covers", "missing_cover", id, entity, id, "cover", "", {.confirmed = true});
    }
    if (!ruleBlank(publisher)) {
        addRuleSpec(specs, "inconsistent_names", "publisher_name_variants", qualityComparison(publisher), entity,
                catalogId, "publisher", publisher, {.minimum = 2, .variants = true});
    }
}

void copyRuleSpecs(std::vector<Json>& specs, const Json& row) {
    std::string_view rule;
    if (ruleValue(row, "parent_id").is_null()) {
        rule = "copy_parent_missing";
    } else if (ruleField(row, "parent_tenant") == ruleField(row, "tenant_id") &&
               ruleField(row, "parent_library") == ruleField(row, "library_id")) {
        if (!ruleValue(row, "catalog_id").is_null()) return;
        rule = "copy_catalog_missing";
    } else {
        rule = "copy_library_mismatch";
    }
    const std::string id = ruleField(row, "id").value_or("");
    const std::string accession = ruleField(row, "accession_number").value_or("");
    Json entity = Json::object();
    entity["type"] = "copy";
    entity["id"] = id;
    entity["libraryId"] = ruleField(row, "library_id").value_or("");
    entity["label"] = accession;
    entity["identifier"] = accession;
    addRuleSpec(specs, "unlinked_copies", rule, id, entity, id, "linkage", "", {.confirmed = true});
}

}  // namespace

bool isQualityCategory(std::string_view category) {
    return std::find(kQualityCategories.begin(), kQualityCategories.end(), category) != kQualityCategories.end();
}

std::vector<Json> qualityFindingSpecs(std::string_view kind, const Json& row) {
    std::vector<Json> specs;
    if (kind == "members") {
        memberRuleSpecs(specs, row);
    } else if (kind == "catalog") {
        catalogRuleSpecs(specs, row);
    } else if (kind == "copies") {
        copyRuleSpecs(specs, row);
    }
    return specs;
}

std::string qualityComparison(std::string_view text) {
    std::string collapsed;
    collapsed.reserve(text.size());
    const char* bytes = text.data();
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    bool pendingBlank = false;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && isUnicodeSpace(static_cast<char32_t>(c))) {
            pendingBlank = !collapsed.empty();
            continue;
        }
        if (pendingBlank) collapsed += ' ';
        pendingBlank = false;
        collapsed.append(text.substr(start, i - start));
    }
    return toLowerUnicode(collapsed);
}

std::optional<std::string> qualityIsbn(std::string_view text) {
    const std::string clean = ruleCompactIdentifier(text);
    if (clean.size() == 10 && ruleDigits(std::string_view(clean).substr(0, 9)) &&
        (ruleDigits(clean.substr(9)) || clean[9] == 'X')) {
        int sum = 0;
        for (size_t i = 0; i < 10; ++i) sum += ruleDigit(clean[i]) * static_cast<int>(10 - i);
        if (sum % 11 != 0) return std::nullopt;
        std::string isbn13 = "978" + clean.substr(0, 9);
        isbn13 += ruleEan13CheckDigit(isbn13);
        return isbn13;
    }
    if (clean.size() == 13 && ruleDigits(clean) && clean.compare(0, 2, "97") == 0 && (clean[2] == '8' || clean[2] == '9')) {
        int sum = 0;
        for (size_t i = 0; i < 13; ++i) sum += ruleDigit(clean[i]) * (i % 2 == 0 ? 1 : 3);
        if (sum % 10 != 0) return std::nullopt;
        return clean;
    }
    return std::nullopt;
}

bool qualityValidIssn(std::string_view text) {
    const std::string clean = ruleCompactIdentifier(text);
    if (clean.size() != 8 || !ruleDigits(std::string_view(clean).substr(0, 7))) return false;
    if (!ruleDigits(clean.substr(7)) && clean[7] != 'X') return false;
    int sum = 0;
    for (size_t i = 0; i < 8; ++i) sum += ruleDigit(clean[i]) * static_cast<int>(8 - i);
    return sum % 11 == 0;
}

std::string qualityHash(std::string_view text) {
    Sha256Stream hash;
    hash.update(text);
    return hash.hexDigest();
}

Json qualityMap(const Json& value) {
    if (value.is_object()) return value;
    if (!value.is_string()) return Json::object();
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty()) return Json::object();
    Json decoded = Json::parse(text, nullptr, false);
    return decoded.is_object() ? decoded : Json::object();
}

}  // namespace shelvora
