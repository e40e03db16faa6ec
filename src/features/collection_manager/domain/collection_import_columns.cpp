#include "core/utils/code_points.h"
#include "features/collection_manager/domain/collection_import_columns.h"

#include <algorithm>
#include <unordered_map>

#include <unicode/utf8.h>

#include "core/utils/text.h"

namespace shelvora {
namespace {

bool columnIsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool columnIsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool columnKeptInColumn(UChar32 c) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c < 0x80) return false;
    if ((c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F)) return false;
    return c != 0x060C && c != 0x061B && c != 0x061F;
}

// "accession", "accessionno" or "accessionnumber" at the start of the text: its length, or 0.
std::size_t columnAccessionWordAt(std::string_view text, bool whole) {
    for (std::string_view word : {"accessionnumber", "accessionno", "accession"}) {
        if (text.starts_with(word) && (!whole || text.size() == word.size())) return word.size();
    }
    return 0;
}

std::size_t columnDigitRun(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && columnIsAsciiDigit(text[n])) ++n;
    return n;
}

// The first run of digits without its leading zeros ("" for zero or none).
std::string columnFirstNumber(std::string_view text) {
    const auto start = std::find_if(text.begin(), text.end(), columnIsAsciiDigit);
    auto end = std::find_if_not(start, text.end(), columnIsAsciiDigit);
    auto first = std::find_if(start, end, [](char c) { return c != '0'; });
    return std::string(first, end);
}

std::string columnNormalForm(std::string_view header);

}  // namespace

void reserveCollectionImportKeys(nlohmann::ordered_json& object, std::size_t more) {
    auto& entries = object.get_ref<nlohmann::ordered_json::object_t&>();
    if (entries.capacity() >= entries.size() + more) return;
    nlohmann::ordered_json::object_t grown;
    grown.reserve(entries.size() + more);
    for (auto& entry : entries) grown.emplace_back(entry.first, std::move(entry.second));
    entries.swap(grown);
}

std::string collectionImportCellText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (value.is_null()) return "";
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {
struct ColumnTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
}  // namespace

std::string normalizeCollectionImportColumn(std::string_view header) {
    // A file repeats its few headers on every row: each thread remembers the forms it made, and
    // looks them up without copying the header.
    thread_local std::unordered_map<std::string, std::string, ColumnTextHash, std::equal_to<>> known;
    if (const auto found = known.find(header); found != known.end()) return found->second;
    if (known.size() >= 4096) known.clear();
    std::string normal = columnNormalForm(header);
    known.emplace(std::string(header), normal);
    return normal;
}

namespace {

std::string columnNormalForm(std::string_view header) {
    const std::string_view trimmed = trimUnicodeSpace(header);
    std::string result;
    if (columnIsAscii(trimmed)) {
        for (char c : trimmed) {
            const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            if ((lower >= 'a' && lower <= 'z') || columnIsAsciiDigit(lower)) result += lower;
        }
        return result;
    }
    return keepCodePoints(toLowerUnicode(trimmed), [](int32_t c) { return c >= 0 && columnKeptInColumn(c); });
}

}  // namespace

std::string normalizeCollectionImportIdentifier(std::string_view text) {
    const std::string compact =
        keepCodePoints(text, [](int32_t c) { return c < 0 || !isUnicodeSpace(static_cast<char32_t>(c)); });
    return columnIsAscii(compact) ? toUpperAscii(compact) : toUpperUnicode(compact);
}

std::vector<std::string> splitCollectionImportAccessions(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    const auto isSeparator = [](char c) { return c == ',' || c == ';' || c == '|' || c == '\r' || c == '\n'; };
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text[i])) continue;
        std::string part(trimUnicodeSpace(text.substr(start, i - start)));
        if (!part.empty()) parts.push_back(std::move(part));
        start = i + 1;
    }
    return parts;
}

std::string collectionImportBasename(std::string_view value) {
    std::string text(trimUnicodeSpace(value));
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    const std::size_t slash = text.rfind('/');
    const std::string_view last = slash == std::string::npos ? std::string_view(text) : std::string_view(text).substr(slash + 1);
    return toLowerUnicode(trimUnicodeSpace(last));
}

bool isCollectionImportImageFile(std::string_view name) {
    const std::string lower = toLowerUnicode(name);
    for (const char* extension : {".png", ".jpg", ".jpeg", ".webp", ".gif", ".bmp"}) {
        if (lower.ends_with(extension)) return true;
    }
    return false;
}

const std::vector<CollectionImportColumnAlias>& collectionImportColumnAliases() {
    static const std::vector<CollectionImportColumnAlias> kAliases = {
        {"accessions",
         {"accession", "accessionno", "accessionnumber", "accessions", "accessionnos", "accessionlist",
          "accessionnumbers", "accessionnumberlist", "copyaccessions"}},
        {"copyCount", {"copycount", "copies", "quantity", "numberofcopies", "noofcopies", "nocopies", "totalcopies"}},
        {"shelfLocation", {"shelf", "shelflocation", "location"}},
        {"title",
         {"title", "material", "name", "newspapertitle", "magazinetitle", "journaltitle", "periodicaltitle"}},
        {"author", {"author", "authors", "authorname"}},
        {"subject", {"subject", "subjects"}},
        {"materialTypeKey", {"materialtype", "materialtypekey"}},
        {"libraryIds", {"library", "libraries", "libraryid", "libraryids", "addto"}},
        {"barcodeQrCode", {"barcodeqrcode", "barcode", "qrcode"}},
        {"rfidUid", {"rfid", "rfiduid"}},
        {"numberOfPages", {"numberofpages", "pagecount", "pages", "pagination"}},
        {"publicationYear", {"publicationyear", "year"}},
        {"pricePerCopy", {"pricepercopy", "price", "cost", "amount"}},
        {"vendor", {"vendor", "supplier"}},
        {"acquisitionSource", {"acquisitionsource", "source", "receivedfrom"}},
    };
    return kAliases;
}

bool isNumberedAccessionColumn(std::string_view h) {
    if (const std::size_t word = columnAccessionWordAt(h, false); word > 0) {
        const std::size_t digits = columnDigitRun(h.substr(word));
        if (digits > 0 && word + digits == h.size()) return true;
    }
    if (h.starts_with("copy")) {
        const std::size_t digits = columnDigitRun(h.substr(4));
        if (digits > 0 && columnAccessionWordAt(h.substr(4 + digits), true) > 0) return true;
    }
    return false;
}

std::vector<std::size_t> numberedAccessionColumnPositions(const std::vector<std::string>& headers) {
    struct Numbered {
        std::string number;
        std::size_t column;
    };
    std::vector<Numbered> columns;
    for (std::size_t c = 0; c < headers.size(); ++c) {
        const std::string normal = normalizeCollectionImportColumn(headers[c]);
        if (isNumberedAccessionColumn(normal)) columns.push_back({columnFirstNumber(normal), c});
    }
    std::stable_sort(columns.begin(), columns.end(), [&headers](const Numbered& a, const Numbered& b) {
        if (a.number.size() != b.number.size()) return a.number.size() < b.number.size();
        if (a.number != b.number) return a.number < b.number;
        return headers[a.column] < headers[b.column];
    });
    std::vector<std::size_t> positions;
    for (const auto& column : columns) positions.push_back(column.column);
    return positions;
}

std::vector<std::string> numberedAccessionColumns(const nlohmann::ordered_json& sourceRow) {
    if (!sourceRow.is_object()) return {};
    std::vector<std::string> headers;
    for (auto it = sourceRow.begin(); it != sourceRow.end(); ++it) headers.push_back(it.key());
    std::vector<std::string> numbered;
    for (const std::size_t c : numberedAccessionColumnPositions(headers)) numbered.push_back(headers[c]);
    return numbered;
}

}  // namespace shelvora
