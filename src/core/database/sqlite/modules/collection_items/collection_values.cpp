#include "core/database/sqlite/modules/collection_items/collection_values.h"

#include "core/database/sqlite/modules/collection_items/catalog_field_bounds.h"
#include "core/errors/errors.h"
#include "core/utils/field_bounds.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "core/services/security_service.h"
#include "core/utils/iso_time.h"
#include "core/utils/ordered_json_parse.h"
#include "core/utils/clock.h"

namespace shelvora::collection {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

std::optional<std::string> optionalScalarText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> nullableText(const Json& value) {
    auto text = optionalScalarText(value);
    if (!text) return std::nullopt;
    auto result = trimmed(*text);
    if (result.empty()) return std::nullopt;
    return result;
}

std::optional<std::string> nullableText(const Json& map, const std::string& key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return nullableText(*it);
}

Json mapFromJson(const Json& value) {
    if (value.is_object()) return value;
    if (value.is_string()) {
        // Parsed in place, between the outer white space.
        const auto& text = value.get_ref<const std::string&>();
        const auto first = text.find_first_not_of(" \t\r\n\f\v");
        if (first != std::string::npos) {
            const auto last = text.find_last_not_of(" \t\r\n\f\v");
            auto decoded = parseOrderedJson(std::string_view(text).substr(first, last + 1 - first));
            if (!decoded.is_discarded() && decoded.is_object()) return decoded;
        }
    }
    return Json::object();
}

std::vector<std::string> stringList(const Json& value) {
    std::vector<std::string> result;
    auto add = [&](const std::string& part) {
        auto text = trimmed(part);
        if (!text.empty()) result.push_back(std::move(text));
    };
    if (value.is_array()) {
        // Elements are taken as they are: callers keep subject lists as entered.
        for (const auto& element : value) {
            if (element.is_null()) {
                result.emplace_back();
            } else if (auto text = optionalScalarText(element)) {
                result.push_back(*text);
            } else {
                result.push_back(element.dump());
            }
        }
    } else if (auto text = optionalScalarText(value)) {
        std::size_t start = 0;
        while (true) {
            const auto comma = text->find(',', start);
            add(text->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return result;
}

std::vector<std::string> catalogSubjects(const Json& basic) {
    const Json& headings = member(basic, "subjectHeadings");
    if (headings.is_array() && !headings.empty()) {
        std::vector<std::string> list;
        std::string joined;
        for (const auto& heading : headings) {
            const std::string text = trimmed(scalarText(heading));
            if (text.empty()) continue;
            if (!joined.empty()) joined += "; ";
            joined += text;
            list.push_back(text);
        }
        // An edit of the subject text since the import wins over the headings it replaced.
        if (joined == trimmed(scalarText(member(basic, "subject")))) return list;
    }
    return stringList(member(basic, "subject"));
}

std::string normalizedKey(const std::string& key) {
    std::string folded;
    folded.reserve(key.size());
    for (const unsigned char c : key) {
        const unsigned char lower = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) folded.push_back(static_cast<char>(lower));
    }
    return folded;
}

std::string trimmedText(const std::string& text) { return trimmed(text); }

const Json& member(const Json& map, const char* key) {
    static const Json null;
    if (!map.is_object()) return null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

std::string scalarText(const Json& value) { return optionalScalarText(value).value_or(std::string()); }

std::string memberText(const Json& map, const char* key) { return scalarText(member(map, key)); }

namespace {

// The innermost SessionActorScope of this thread.
thread_local const sqlite::Connection* tlsScopeConnection = nullptr;
thread_local std::optional<std::string> tlsScopeActor;

}  // namespace

SessionActorScope::SessionActorScope(const sqlite::Connection& connection, std::optional<std::string> actorId)
    : _previousConnection(tlsScopeConnection), _previousActor(std::move(tlsScopeActor)) {
    if (actorId && trimmedText(*actorId).empty()) actorId.reset();
    tlsScopeConnection = &connection;
    tlsScopeActor = std::move(actorId);
}

SessionActorScope::~SessionActorScope() {
    tlsScopeConnection = _previousConnection;
    tlsScopeActor = std::move(_previousActor);
}

std::optional<std::string> SessionActorScope::actorFor(const sqlite::Connection& connection) {
    if (tlsScopeConnection != &connection) return std::nullopt;
    return tlsScopeActor;
}

std::string localActor(sqlite::Connection& executor) {
    if (auto actor = SessionActorScope::actorFor(executor)) return *actor;
    // Rowid order: without it a covering index on uuid would decide which row comes first.
    try {
        const auto row = executor.queryOne("SELECT id, uuid FROM users ORDER BY rowid LIMIT 1");
        if (!row) return {};
        if (auto id = nullableText((*row)["id"])) return *id;
        if (auto uuid = nullableText((*row)["uuid"])) return *uuid;
    } catch (const std::exception&) {
        // No uuid column: the id alone; no users table: no local actor.
        try {
            const auto row = executor.queryOne("SELECT id FROM users ORDER BY rowid LIMIT 1");
            if (row) {
                if (auto id = nullableText((*row)["id"])) return *id;
            }
        } catch (const std::exception&) {
        }
    }
    return {};
}

std::string actorOrLocal(sqlite::Connection& executor, const std::optional<std::string>& actorId) {
    if (actorId) {
        if (auto text = nullableText(Json(*actorId))) return *text;
    }
    return localActor(executor);
}

// The store's clock: every caller runs inside one of its transactions or connection uses.
std::string utcNow() { return formatUtcIsoTime(currentStoreClock().now()); }

std::string newId() { return SecurityService::generateUuidV7(); }

}  // namespace shelvora::collection

// The bounds of a catalogue record's own values (catalog_field_bounds.h).
namespace shelvora::collection {
namespace {

using field_bounds::TextKind;

constexpr std::size_t kNameListMax = 2048;

struct CatalogBound {
    const char* group;
    const char* key;
    const char* label;
    std::size_t maxChars;
};

const CatalogBound kCatalogBounds[] = {
    {"basic", "title", "Title", field_bounds::maxCharacters(TextKind::Title)},
    {"basic", "subtitle", "Subtitle", field_bounds::maxCharacters(TextKind::Title)},
    // Several names joined: each name keeps the name bound where it is entered on its own.
    {"basic", "author", "Author", kNameListMax},
    {"basic", "contributors", "Contributors", kNameListMax},
    {"basic", "publisher", "Publisher", field_bounds::maxCharacters(TextKind::Name)},
    {"basic", "language", "Language", 80},
    {"basic", "description", "Description", field_bounds::maxCharacters(TextKind::Notes)},
    {"publication", "publisher", "Publisher", field_bounds::maxCharacters(TextKind::Name)},
    {"publication", "edition", "Edition", 120},
    {"publication", "placeOfPublication", "Place of publication", field_bounds::maxCharacters(TextKind::Name)},
    {"publication", "publicationPlace", "Place of publication", field_bounds::maxCharacters(TextKind::Name)},
    {"publication", "seriesName", "Series", field_bounds::maxCharacters(TextKind::Title)},
    {"classification", "ddcNumber", "DDC number", 120},
    {"classification", "lccNumber", "LCC number", 120},
    {"classification", "udcNumber", "UDC number", 120},
    {"classification", "lccn", "LCCN", 80},
};

}  // namespace

std::optional<CatalogFieldRefusal> catalogFieldRefusal(const Json& dataFields) {
    if (!dataFields.is_object()) return std::nullopt;
    for (const CatalogBound& bound : kCatalogBounds) {
        const auto group = dataFields.find(bound.group);
        if (group == dataFields.end() || !group->is_object()) continue;
        const auto value = group->find(bound.key);
        if (value == group->end() || !value->is_string()) continue;
        if (auto sentence = field_bounds::textRefusal(bound.label, bound.maxChars, value->get_ref<const std::string&>())) {
            return CatalogFieldRefusal{bound.group, bound.key, std::move(*sentence)};
        }
    }
    return std::nullopt;
}

void requireCatalogFieldBounds(const Json& dataFields) {
    if (const auto refusal = catalogFieldRefusal(dataFields)) throw StateError(refusal->sentence);
}

namespace {

struct CopyNameBound {
    const char* key;
    const char* label;
};

const CopyNameBound kCopyNameBounds[] = {
    {"accessionNumber", "Accession number"}, {"barcode", "Barcode"},          {"qrCode", "QR code"},
    {"rfidUid", "RFID"},                     {"shelfLocation", "Shelf location"},
};

std::optional<std::string> copyRowRefusal(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (auto sentence = field_bounds::textRefusal("Copy field name", TextKind::Name, it.key())) return sentence;
        if (!it->is_string()) continue;
        const std::string& text = it->get_ref<const std::string&>();
        const auto named = std::find_if(std::begin(kCopyNameBounds), std::end(kCopyNameBounds),
                                        [&](const CopyNameBound& bound) { return it.key() == bound.key; });
        auto sentence = named != std::end(kCopyNameBounds)
                            ? field_bounds::textRefusal(named->label, TextKind::Name, text)
                            : field_bounds::textRefusal("Copy details", TextKind::Notes, text);
        if (sentence) return sentence;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> copyRowsRefusal(const Json& copyRows) {
    if (!copyRows.is_array()) return copyRowRefusal(copyRows);
    for (const Json& row : copyRows) {
        if (auto sentence = copyRowRefusal(row)) return sentence;
    }
    return std::nullopt;
}

void requireCopyRowBounds(const Json& copyRows) {
    if (auto sentence = copyRowsRefusal(copyRows)) throw StateError(*sentence);
}

}  // namespace shelvora::collection
