#include "features/collection_manager/data/marc_catalog_mapping.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/catalog_field_bounds.h"
#include "core/marc/marc_record_entry.h"
#include "core/utils/base64.h"
#include "core/utils/text.h"
#include "core/utils/unicode_normalization.h"

namespace shelvora {
namespace marc_catalog_mapping_internal {

using Json = nlohmann::ordered_json;

const Json& member(const Json& map, const char* key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto found = map.find(key);
    return found == map.end() ? kNull : *found;
}

std::string stringOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The codes of a list once each, first occurrence kept.
class CodeList {
public:
    void add(const std::string& code) {
        if (code.empty() || std::find(_codes.begin(), _codes.end(), code) != _codes.end()) return;
        _codes.push_back(code);
    }
    void addAll(const Json& codes) {
        if (!codes.is_array()) return;
        for (const auto& code : codes) {
            if (code.is_string()) add(code.get<std::string>());
        }
    }
    Json toJson() const { return Json(_codes); }

private:
    std::vector<std::string> _codes;
};

// The record's fields, read through the two selection helpers.
class MarcFields {
public:
    explicit MarcFields(const Json& record) {
        const Json& fields = member(record, "fields");
        if (!fields.is_array()) return;
        for (const auto& field : fields) {
            if (field.is_object()) _fields.push_back(&field);
        }
    }

    std::vector<const Json*> withTag(std::string_view tag) const {
        std::vector<const Json*> found;
        for (const Json* field : _fields) {
            if (stringOf(member(*field, "tag")) == tag) found.push_back(field);
        }
        return found;
    }
    const Json* first(std::string_view tag) const {
        for (const Json* field : _fields) {
            if (stringOf(member(*field, "tag")) == tag) return field;
        }
        return nullptr;
    }
    std::vector<const Json*> subjectFields() const {
        std::vector<const Json*> found;
        for (const Json* field : _fields) {
            const std::string tag = stringOf(member(*field, "tag"));
            if (tag.size() == 3 && tag[0] == '6' && std::isdigit(static_cast<unsigned char>(tag[1])) &&
                std::isdigit(static_cast<unsigned char>(tag[2]))) {
                found.push_back(field);
            }
        }
        return found;
    }
    // The first 264 with second indicator "1", else the first 260.
    const Json* publication() const {
        for (const Json* field : withTag("264")) {
            if (stringOf(member(*field, "ind2")) == "1") return field;
        }
        return first("260");
    }

private:
    std::vector<const Json*> _fields;
};

// The field's subfield values whose code is in `codes`, trimmed, empty ones dropped, joined by
// one blank, in normal form C. A control field (or no field) gives empty text.
std::string subfieldText(const Json* field, std::string_view codes) {
    if (field == nullptr) return {};
    const Json& subfields = member(*field, "subfields");
    if (!subfields.is_array()) return {};
    std::string text;
    for (const auto& subfield : subfields) {
        if (!subfield.is_object()) continue;
        const std::string code = stringOf(member(subfield, "code"));
        if (code.size() != 1 || codes.find(code[0]) == std::string_view::npos) continue;
        const std::string value = toNfc(trimUnicodeSpace(stringOf(member(subfield, "value"))));
        if (value.empty()) continue;
        if (!text.empty()) text += ' ';
        text += value;
    }
    return text;
}

// One value per field that has one, in field order.
std::vector<std::string> fieldTexts(const std::vector<const Json*>& fields, std::string_view codes) {
    std::vector<std::string> values;
    for (const Json* field : fields) {
        std::string value = subfieldText(field, codes);
        if (!value.empty()) values.push_back(std::move(value));
    }
    return values;
}

std::string joinedText(const std::vector<const Json*>& fields, std::string_view codes) {
    return join(fieldTexts(fields, codes), "; ");
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The first run of exactly four digits in a date as catalogued ("c1999.", "℗ 2012.", "p2001."); none
// for an uncertain one ("[199-?]").
std::string fourDigitYear(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isAsciiDigit(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isAsciiDigit(text[end])) ++end;
        if (end - i == 4) return std::string(text.substr(i, 4));
        i = end;
    }
    return {};
}

std::vector<const Json*> concat(std::vector<const Json*> a, const std::vector<const Json*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Code points first..first+count of UTF-8 text.
std::string codePointSlice(const std::string& text, std::size_t first, std::size_t count) {
    std::string result;
    std::size_t index = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        length = std::min(length, text.size() - i);
        if (index >= first && index < first + count) result.append(text, i, length);
        ++index;
        i += length;
    }
    return result;
}

bool isIsbnCharacter(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == 'X' || c == 'x'; }
bool isIsbnFiller(char c) { return isIsbnCharacter(c) || c == '-' || isAsciiSpace(c); }

// The first stretch of a digit or X followed by 8 to 22 ISBN characters, reduced to its digits
// and X; none when the text holds no such stretch.
std::optional<std::string> isbnCandidate(std::string_view text) {
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (!isIsbnCharacter(text[start])) continue;
        std::size_t end = start + 1;
        while (end < text.size() && end - start - 1 < 22 && isIsbnFiller(text[end])) ++end;
        if (end - start - 1 < 8) continue;
        std::string cleaned;
        for (std::size_t i = start; i < end; ++i) {
            if (isIsbnCharacter(text[i])) cleaned += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        }
        return cleaned;
    }
    return std::nullopt;
}

bool isValidIsbn(const std::string& isbn) {
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (isbn.size() == 10) {
        int sum = 0;
        for (std::size_t i = 0; i < 10; ++i) {
            const char c = isbn[i];
            int value = 0;
            if (digit(c)) value = c - '0';
            else if (c == 'X' && i == 9) value = 10;
            else return false;
            sum += value * static_cast<int>(10 - i);
        }
        return sum % 11 == 0;
    }
    if (isbn.size() == 13) {
        int sum = 0;
        for (std::size_t i = 0; i < 13; ++i) {
            if (!digit(isbn[i])) return false;
            sum += (isbn[i] - '0') * (i % 2 == 0 ? 1 : 3);
        }
        return sum % 10 == 0;
    }
    return false;
}

bool isSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// An absolute http or https address (scheme in any letter case) with a host.
bool isUsableLink(std::string_view link) {
    if (std::any_of(link.begin(), link.end(), [](char c) { return isAsciiSpace(c); })) return false;
    const std::size_t colon = link.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view scheme = link.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0])) || !std::all_of(scheme.begin(), scheme.end(), isSchemeCharacter)) {
        return false;
    }
    const std::string lower = toLowerAscii(scheme);
    if (lower != "http" && lower != "https") return false;
    std::string_view rest = link.substr(colon + 1);
    if (!startsWith(rest, "//")) return false;
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (startsWith(host, "[")) {
        const std::size_t close = host.find(']');
        host = close == std::string_view::npos ? std::string_view() : host.substr(1, close - 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return !host.empty();
}

bool longerThan(const std::string& value, std::size_t limit) { return utf8CodePointCount(value) > limit; }

Json buildMarcImportRow(const Json& entry, const std::string& libraryId, const std::string& materialTypeKey) {
    const Json& givenRecord = member(entry, "record");
    const bool hasRecord = givenRecord.is_object();
    const Json record = hasRecord ? givenRecord : Json::object();
    const MarcFields fields(record);
    CodeList warnings;
    CodeList errors;
    warnings.addAll(member(entry, "warnings"));
    errors.addAll(member(entry, "errors"));

    const std::vector<const Json*> authors = concat(concat(fields.withTag("100"), fields.withTag("110")), fields.withTag("111"));
    const std::vector<const Json*> contributors =
        concat(concat(fields.withTag("700"), fields.withTag("710")), fields.withTag("711"));
    const Json* title = fields.first("245");
    const Json* publication = fields.publication();

    // ISBNs.
    std::vector<std::string> isbns;
    for (const Json* field : fields.withTag("020")) {
        const std::string text = subfieldText(field, "a");
        const auto candidate = isbnCandidate(text);
        if (candidate && isValidIsbn(*candidate)) {
            if (std::find(isbns.begin(), isbns.end(), *candidate) == isbns.end()) isbns.push_back(*candidate);
        } else if (!text.empty()) {
            warnings.add("marc_invalid_isbn");
        }
    }
    std::string isbn10;
    std::string isbn13;
    for (const auto& isbn : isbns) {
        if (isbn.size() == 10 && isbn10.empty()) isbn10 = isbn;
        if (isbn.size() == 13 && isbn13.empty()) isbn13 = isbn;
    }
    const std::size_t placed = (isbn10.empty() ? 0 : 1) + (isbn13.empty() ? 0 : 1);
    if (isbns.size() > placed) warnings.add("marc_additional_identifiers_preserved");

    // Links.
    std::string externalUrl;
    bool linkPreserved = false;
    for (const Json* field : fields.withTag("856")) {
        const std::string link = subfieldText(field, "u");
        if (link.empty()) continue;
        if (!isUsableLink(link)) linkPreserved = true;
        else if (externalUrl.empty()) externalUrl = link;
    }
    if (linkPreserved) warnings.add("marc_link_preserved");

    const std::string publisher = subfieldText(publication, "b");
    const std::string place = subfieldText(publication, "a");
    const std::string date = subfieldText(publication, "c");
    // The year alone, so that title keys match those of a sheet; the date as written stays beside it.
    std::string publicationYear = fourDigitYear(date);
    if (publicationYear.empty()) {
        if (const Json* fixed = fields.first("008")) {
            const std::string value = stringOf(member(*fixed, "value"));
            if (value.size() >= 11) {
                const std::string dateOne = value.substr(7, 4);
                if (std::all_of(dateOne.begin(), dateOne.end(), isAsciiDigit)) publicationYear = dateOne;
            }
        }
    }
    if (publicationYear.empty() && !date.empty()) warnings.add("marc_publication_date_preserved");

    std::string language = subfieldText(fields.first("041"), "a");
    if (language.empty()) {
        if (const Json* fixed = fields.first("008")) {
            const std::string value = toNfc(stringOf(member(*fixed, "value")));
            if (utf8CodePointCount(value) >= 38) language = trim(codePointSlice(value, 35, 3));
        }
    }
    const std::vector<std::string> subjectHeadings = fieldTexts(fields.subjectFields(), "abcdqvxyz");
    const std::string subject = join(subjectHeadings, "; ");
    const std::vector<const Json*> series = fields.first("490") != nullptr ? fields.withTag("490") : fields.withTag("830");

    const std::string titleText = subfieldText(title, "anp");
    const std::string subtitle = subfieldText(title, "b");
    const std::string edition = subfieldText(fields.first("250"), "ab");
    const std::string ddc = subfieldText(fields.first("082"), "a");
    const std::string lcc = subfieldText(fields.first("050"), "ab");
    const std::string udc = subfieldText(fields.first("080"), "a");
    const std::string lccn = subfieldText(fields.first("010"), "a");

    Json basic = Json::object();
    basic["title"] = titleText;
    basic["subtitle"] = subtitle;
    basic["author"] = joinedText(authors, "abcdq");
    basic["contributors"] = joinedText(contributors, "abcdqe");
    basic["isbn10"] = isbn10;
    basic["isbn13"] = isbn13;
    basic["issn"] = joinedText(fields.withTag("022"), "a");
    basic["publisher"] = publisher;
    basic["language"] = language;
    basic["subject"] = subject;
    basic["subjectHeadings"] = subjectHeadings;
    basic["description"] = joinedText(concat(fields.withTag("520"), fields.withTag("500")), "a");

    Json publicationGroup = Json::object();
    publicationGroup["edition"] = edition;
    publicationGroup["publisher"] = publisher;
    publicationGroup["publicationYear"] = publicationYear;
    publicationGroup["publicationDate"] = date;
    publicationGroup["placeOfPublication"] = place;
    publicationGroup["publicationPlace"] = place;
    publicationGroup["seriesName"] = joinedText(series, "a");
    publicationGroup["seriesNumber"] = joinedText(series, "v");

    Json classification = Json::object();
    classification["ddcNumber"] = ddc;
    classification["lccNumber"] = lcc;
    classification["udcNumber"] = udc;
    classification["lccn"] = lccn;
    classification["subjectHeading"] = subject;

    if (hasRecord) {
        const std::string leader = stringOf(member(record, "leader"));
        if (leader.size() >= 24) {
            if (leader[5] == 'd') errors.add("marc_deleted_record_unsupported");
            if (std::string_view("acdefgijkmoprt").find(leader[6]) == std::string_view::npos) {
                errors.add("marc_unsupported_record_type");
            }
        } else {
            errors.add("marc_invalid_leader");
        }
        if (titleText.empty()) errors.add("marc_title_missing");
    }

    Json dataFields = Json::object();
    dataFields["basic"] = std::move(basic);
    dataFields["publication"] = std::move(publicationGroup);
    dataFields["classification"] = std::move(classification);

    // The bounds every write of a record checks, and each name heading on its own.
    bool tooLong = collection::catalogFieldRefusal(dataFields).has_value();
    for (const Json* field : authors) tooLong = tooLong || longerThan(subfieldText(field, "abcdq"), 255);
    for (const Json* field : contributors) tooLong = tooLong || longerThan(subfieldText(field, "abcdqe"), 255);
    if (tooLong) errors.add("marc_catalog_field_too_long");
    if (!externalUrl.empty()) dataFields["digital"] = Json{{"externalUrl", externalUrl}};

    const Json& source = member(entry, "source");
    Json marcSource = Json::object();
    marcSource["recordIndex"] = member(entry, "recordIndex");
    marcSource["source"] = source.is_object() ? source : Json::object();
    marcSource["record"] = record;

    Json row = Json::object();
    row["materialTypeKey"] = materialTypeKey;
    row["libraryIds"] = Json::array({libraryId});
    row["copyRows"] = Json::array();
    row["copyCount"] = 0;
    row["dataFields"] = std::move(dataFields);
    row["marcSource"] = std::move(marcSource);
    row["importWarnings"] = warnings.toJson();
    Json importErrors = errors.toJson();
    for (auto& error : importErrors) {
        if (error == kMarcRecordCutOff) {
            // Where the file ends, for the record's message.
            const long long start = member(source, "offset").is_number_integer() ? source["offset"].get<long long>() : 0;
            const std::string raw = base64Decode(stringOf(member(source, "rawBase64"))).value_or(std::string());
            error = Json{{"code", kMarcRecordCutOff}, {"fileEnd", start + static_cast<long long>(raw.size())}};
        }
    }
    row["importErrors"] = std::move(importErrors);
    return row;
}

}  // namespace marc_catalog_mapping_internal

nlohmann::ordered_json mapMarcCatalogEntry(const nlohmann::ordered_json& entry, const std::string& libraryId,
                                           const std::string& materialTypeKey) {
    return marc_catalog_mapping_internal::buildMarcImportRow(entry, libraryId, materialTypeKey);
}

}  // namespace shelvora
