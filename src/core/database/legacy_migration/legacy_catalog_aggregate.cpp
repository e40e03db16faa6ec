#include "core/database/legacy_migration/legacy_catalog_aggregate.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::legacy_migration {

namespace {

std::string trimmed(const std::string& value) { return legacyText(Json(value)); }

constexpr char kVote = 'V';
constexpr char kLabel = 'L';
constexpr std::size_t kCountBytes = sizeof(std::int64_t);

// Lengths are written in seven-bit groups, low first, so short texts cost one byte.
void putText(std::string& packed, std::string_view text) {
    std::size_t length = text.size();
    do {
        unsigned char byte = length & 0x7f;
        length >>= 7;
        if (length) byte |= 0x80;
        packed.push_back(static_cast<char>(byte));
    } while (length);
    packed.append(text);
}

std::int64_t readCount(const std::string& packed, std::size_t at) {
    std::int64_t count = 0;
    std::memcpy(&count, packed.data() + at, kCountBytes);
    return count;
}

void writeCount(std::string& packed, std::size_t at, std::int64_t count) {
    std::memcpy(packed.data() + at, &count, kCountBytes);
}

// Walks the packed records of a group.
class PackedReader {
public:
    explicit PackedReader(const std::string& packed) : _packed(packed) {}
    bool atEnd() const { return _at >= _packed.size(); }
    std::size_t position() const { return _at; }
    char tag() { return _packed[_at++]; }
    std::string_view text() {
        std::size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(_packed[_at++]);
            length |= static_cast<std::size_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) break;
        }
        const std::string_view text(_packed.data() + _at, length);
        _at += length;
        return text;
    }
    // Gives where the count starts.
    std::size_t skipCount() {
        const std::size_t at = _at;
        _at += kCountBytes;
        return at;
    }

private:
    const std::string& _packed;
    std::size_t _at = 0;
};

}  // namespace

std::vector<std::pair<std::string, const std::string*>> LegacyCollectionMetadata::fields() const {
    return {{"title", &title},           {"author", &author},
            {"publisher", &publisher},   {"publishedYear", &publishedYear},
            {"edition", &edition},       {"placeOfPublication", &placeOfPublication},
            {"language", &language},     {"material", &material},
            {"primaryCategory", &primaryCategory}, {"subject", &subject},
            {"numberOfPages", &numberOfPages},     {"isbn10", &isbn10},
            {"isbn13", &isbn13}};
}

void LegacyPreferredValue::add(const std::string& value) {
    const std::string key = legacyLookupKey(Json(value));
    for (auto& entry : _entries) {
        if (entry.key == key) {
            ++entry.count;
            return;
        }
    }
    _entries.push_back({key, value, 1});
}

void LegacyPreferredValue::addCounted(std::string key, std::string spelling, std::int64_t count) {
    _entries.push_back({std::move(key), std::move(spelling), count});
}

void LegacyPreferredValue::finalize() {
    if (_entries.empty()) return;
    const auto best = std::min_element(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
        if (a.count != b.count) return a.count > b.count;
        if (a.spelling.size() != b.spelling.size()) return a.spelling.size() > b.spelling.size();
        return a.spelling < b.spelling;
    });
    _chosen = best->spelling;
}

struct LegacyCatalogAggregate::Closed {
    std::vector<std::pair<std::string, LegacyPreferredValue>> votes;
    std::vector<std::pair<std::string, std::string>> customLabels;
};

LegacyCatalogAggregate::LegacyCatalogAggregate() = default;
LegacyCatalogAggregate::~LegacyCatalogAggregate() = default;
LegacyCatalogAggregate::LegacyCatalogAggregate(LegacyCatalogAggregate&&) noexcept = default;
LegacyCatalogAggregate& LegacyCatalogAggregate::operator=(LegacyCatalogAggregate&&) noexcept = default;

void LegacyCatalogAggregate::vote(std::string_view field, const std::string& text) {
    const std::string key = legacyLookupKey(Json(text));
    PackedReader records(_packed);
    while (!records.atEnd()) {
        const char tag = records.tag();
        const std::string_view name = records.text();
        if (tag != kVote) {
            records.text();
            continue;
        }
        const std::size_t countAt = records.skipCount();
        const std::string_view voted = records.text();
        records.text();
        if (name == field && voted == key) {
            writeCount(_packed, countAt, readCount(_packed, countAt) + 1);
            return;
        }
    }
    _packed.push_back(kVote);
    putText(_packed, field);
    _packed.append(kCountBytes, '\0');
    writeCount(_packed, _packed.size() - kCountBytes, 1);
    putText(_packed, key);
    putText(_packed, text == key ? std::string_view() : std::string_view(text));
}

void LegacyCatalogAggregate::label(std::string_view key, std::string_view shown) {
    PackedReader records(_packed);
    while (!records.atEnd()) {
        const char tag = records.tag();
        const std::string_view name = records.text();
        if (tag == kVote) {
            records.skipCount();
            records.text();
            records.text();
            continue;
        }
        const std::size_t labelAt = records.position();
        const std::string_view known = records.text();
        if (name != key) continue;
        if (known == shown) return;
        std::string replacement;
        putText(replacement, shown);
        _packed.replace(labelAt, records.position() - labelAt, replacement);
        return;
    }
    _packed.push_back(kLabel);
    putText(_packed, key);
    putText(_packed, shown);
}

void LegacyCatalogAggregate::add(const LegacyCollectionMetadata& metadata) {
    if (_closed) return;
    ++_copyCount;
    for (const auto& [name, value] : metadata.fields()) {
        const std::string text = trimmed(*value);
        if (!text.empty()) vote(name, text);
    }
    for (const auto& [key, value] : metadata.customFields) {
        const std::string text = trimmed(value);
        if (!text.empty()) vote("custom:" + key, text);
        const auto label = metadata.customLabels.find(key);
        this->label(key, label == metadata.customLabels.end() ? key : label->second);
    }
}

void LegacyCatalogAggregate::finalize() {
    if (_closed) return;
    _closed = std::make_unique<Closed>();
    PackedReader records(_packed);
    while (!records.atEnd()) {
        const char tag = records.tag();
        const std::string_view name = records.text();
        if (tag == kLabel) {
            _closed->customLabels.emplace_back(std::string(name), std::string(records.text()));
            continue;
        }
        const std::int64_t count = readCount(_packed, records.skipCount());
        const std::string_view key = records.text();
        const std::string_view spelling = records.text();
        auto field = std::find_if(_closed->votes.begin(), _closed->votes.end(),
                                  [&](const auto& entry) { return entry.first == name; });
        if (field == _closed->votes.end()) {
            _closed->votes.emplace_back(std::string(name), LegacyPreferredValue{});
            field = std::prev(_closed->votes.end());
        }
        field->second.addCounted(std::string(key), std::string(spelling.empty() ? key : spelling), count);
    }
    for (auto& [name, value] : _closed->votes) value.finalize();
    std::string().swap(_packed);
}

const std::string& LegacyCatalogAggregate::chosen(const std::string& field) {
    static const std::string none;
    finalize();
    for (const auto& [name, value] : _closed->votes) {
        if (name == field) return value.chosen();
    }
    return none;
}

LegacyCollectionMetadata LegacyCatalogAggregate::chosenMetadata() {
    LegacyCollectionMetadata metadata;
    metadata.title = chosen("title");
    metadata.author = chosen("author");
    metadata.publisher = chosen("publisher");
    metadata.publishedYear = chosen("publishedYear");
    metadata.edition = chosen("edition");
    metadata.placeOfPublication = chosen("placeOfPublication");
    metadata.language = chosen("language");
    metadata.material = chosen("material");
    metadata.primaryCategory = chosen("primaryCategory");
    metadata.subject = chosen("subject");
    metadata.numberOfPages = chosen("numberOfPages");
    metadata.isbn10 = chosen("isbn10");
    metadata.isbn13 = chosen("isbn13");
    return metadata;
}

std::vector<std::string> LegacyCatalogAggregate::conflictingFields() {
    finalize();
    std::vector<std::string> fields;
    for (const auto& [name, value] : _closed->votes) {
        if (value.distinctCount() > 1) fields.push_back(name);
    }
    return fields;
}

Json LegacyCatalogAggregate::toDataFields() {
    finalize();
    const auto put = [this](Json& target, const char* key, const std::string& field) {
        const std::string& value = chosen(field);
        if (!value.empty()) target[key] = value;
    };
    Json basic = Json::object();
    for (const char* field : {"title", "author", "publisher", "subject", "language", "numberOfPages", "isbn10", "isbn13"})
        put(basic, field, field);
    Json publication = Json::object();
    put(publication, "edition", "edition");
    put(publication, "publicationYear", "publishedYear");
    put(publication, "placeOfPublication", "placeOfPublication");
    Json fields = Json::object();
    fields["basic"] = basic;
    fields["publication"] = publication;
    if (!chosen("primaryCategory").empty()) fields["category"] = Json{{"category", chosen("primaryCategory")}};
    Json custom = Json::object();
    for (const auto& [key, label] : _closed->customLabels) put(custom, key.c_str(), "custom:" + key);
    if (!custom.empty()) fields["custom"] = custom;
    return fields;
}

}  // namespace shelvora::legacy_migration
