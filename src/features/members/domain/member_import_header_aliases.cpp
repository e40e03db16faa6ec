#include "features/members/domain/member_import_header_aliases.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include <unicode/utf8.h>

#include "core/utils/text.h"

namespace shelvora {
namespace {

using MemberAliasTable = std::vector<std::pair<std::string_view, std::vector<std::string_view>>>;

const MemberAliasTable& fieldExtraAliases() {
    static const MemberAliasTable table = {
        {"admission_number", {"Admission Number", "Admission No", "Admission No.", "Admission ID"}},
        {"class_grade", {"Class", "Grade", "Class Grade", "Class / Grade", "Class/Grade"}},
        {"host_department", {"Host Department", "Host Dept", "Host Dept."}},
        {"primary_member_name", {"Primary Member Name", "Primary Member", "Primary Contact Name"}},
        {"branch_office", {"Branch Office", "Branch / Office", "Branch/Office"}},
        {"id_proof_type", {"ID Proof Type", "ID Proof", "Identity Proof Type", "Identity Document Type"}},
        {"accessibility_notes",
         {"Accessibility", "Accessibility Notes", "Accessibility Requirements", "Special Assistance"}},
    };
    return table;
}

// Names appended to an ordinary field's own aliases by the import.
const MemberAliasTable& importExtraAliases() {
    static const MemberAliasTable table = {
        {"library_card_number", {"Member ID", "Library Card Number"}},
        {"full_name", {"Name", "Full Name", "Member Name"}},
        {"email", {"Email", "E-mail"}},
        {"phone",
         {"Phone", "Phone Number", "Phone No", "Mobile", "Mobile Number", "Mobile No", "Contact Number",
          "Contact Phone", "Telephone", "Telephone Number"}},
        {"date_of_birth", {"DOB", "Date of Birth"}},
    };
    return table;
}

const std::vector<std::string_view>* aliasesIn(const MemberAliasTable& table, std::string_view key) {
    for (const auto& [name, aliases] : table) {
        if (name == key) return &aliases;
    }
    return nullptr;
}

const MemberAliasTable& fixedColumns() {
    static const std::vector<std::string_view> photo = {
        "Photo", "Photo Filename", "Photo File Name", "Photo Name", "Image", "Image Filename", "Image File Name",
        "Image Name", "Profile Image", "Profile Image Filename", "Profile Photo", "Profile Photo Filename",
        "Cover Image", "Cover Image Filename"};
    static const MemberAliasTable table = {
        {"member_type", {"Member Type Code", "Member Type", "Type Code", "Type"}},
        {"membership_plan", {"Membership Plan Code", "Membership Plan", "Plan Code", "Plan"}},
        {"libraries", {"Libraries", "Library", "Library Access"}},
        {"status", {"Status"}},
        {"photo", photo},
        {"profile_image", photo},
    };
    return table;
}

// The code points of UTF-8 text; ill-formed bytes become U+FFFD.
std::u32string decodeHeaderText(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

std::string encodeHeaderText(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t size = 0;
        U8_APPEND_UNSAFE(buffer, size, static_cast<UChar32>(c));
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    }
    return out;
}

bool isHeaderSpace(char32_t c) { return c == 0xFEFF || isUnicodeSpace(c); }
bool isHeaderUpper(char32_t c) { return c >= 'A' && c <= 'Z'; }
bool isHeaderLowerOrDigit(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

void trimHeaderEnd(std::u32string& text) {
    while (!text.empty() && isHeaderSpace(text.back())) text.pop_back();
}

std::u32string trimmedHeader(const std::u32string& text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && isHeaderSpace(text[start])) ++start;
    while (end > start && isHeaderSpace(text[end - 1])) --end;
    return text.substr(start, end - start);
}

bool headerWordEquals(const std::u32string& text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char32_t c = text[i];
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c != static_cast<char32_t>(word[i])) return false;
    }
    return true;
}

// "(required)", "[ Optional ]" and the like at the very end, once, with the blanks around it.
void removeBracketedMarker(std::u32string& text) {
    std::u32string work = text;
    trimHeaderEnd(work);
    if (work.empty() || (work.back() != ')' && work.back() != ']')) return;
    work.pop_back();
    trimHeaderEnd(work);
    std::size_t wordEnd = work.size();
    std::size_t wordStart = wordEnd;
    while (wordStart > 0 && ((work[wordStart - 1] >= 'a' && work[wordStart - 1] <= 'z') ||
                             (work[wordStart - 1] >= 'A' && work[wordStart - 1] <= 'Z'))) {
        --wordStart;
    }
    const std::u32string word = work.substr(wordStart, wordEnd - wordStart);
    if (!headerWordEquals(word, "required") && !headerWordEquals(word, "mandatory") && !headerWordEquals(word, "optional") &&
        !headerWordEquals(word, "recommended")) {
        return;
    }
    work.resize(wordStart);
    trimHeaderEnd(work);
    if (work.empty() || (work.back() != '(' && work.back() != '[')) return;
    work.pop_back();
    trimHeaderEnd(work);
    text = std::move(work);
}

void removeTrailingStars(std::u32string& text) {
    std::u32string work = text;
    trimHeaderEnd(work);
    bool removed = false;
    while (!work.empty() && (work.back() == '*' || work.back() == U'\u2020' || work.back() == U'\u2021')) {
        work.pop_back();
        trimHeaderEnd(work);
        removed = true;
    }
    if (removed) text = std::move(work);
}

bool isHeaderPunctuation(char32_t c) {
    switch (c) {
        case '.': case '_': case '/': case '\\': case '(': case ')': case '[': case ']': case ':': case ';': case '-':
            return true;
        default:
            return false;
    }
}

std::string lowerHeaderCase(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? toLowerAscii(text) : toLowerUnicode(text);
}

}  // namespace

std::string normalizeMemberImportHeader(std::string_view text) {
    std::u32string work;
    for (char32_t c : decodeHeaderText(text)) {
        if (c == 0xFEFF || c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060) continue;
        work.push_back(c == 0x00A0 ? U' ' : c);
    }
    std::u32string split;
    for (std::size_t i = 0; i < work.size(); ++i) {
        split.push_back(work[i]);
        if (i + 1 < work.size() && isHeaderLowerOrDigit(work[i]) && isHeaderUpper(work[i + 1])) split.push_back(U' ');
    }
    removeBracketedMarker(split);
    removeTrailingStars(split);
    const std::u32string lowered = decodeHeaderText(lowerHeaderCase(encodeHeaderText(trimmedHeader(split))));

    std::u32string out;
    bool pendingBlank = false;
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        const char32_t c = lowered[i];
        if (c == '&') {
            if (!out.empty()) out.push_back(U' ');
            out += U"and";
            pendingBlank = true;
            continue;
        }
        if (isHeaderPunctuation(c) || isHeaderSpace(c)) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank && !out.empty()) out.push_back(U' ');
        pendingBlank = false;
        out.push_back(c);
    }
    return encodeHeaderText(out);
}

std::vector<std::string> memberImportAliasesForField(std::string_view fieldKey, std::string_view label) {
    std::string underscored;
    std::string compact;
    bool inBlank = false;
    for (char32_t c : decodeHeaderText(label)) {
        const std::string piece = encodeHeaderText(std::u32string(1, c));
        if (isHeaderSpace(c)) {
            if (!inBlank) underscored += '_';
            inBlank = true;
            continue;
        }
        inBlank = false;
        underscored += piece;
        compact += piece;
    }
    std::vector<std::string> names = {std::string(label), std::string(fieldKey), underscored, compact};
    if (const auto* extra = aliasesIn(fieldExtraAliases(), fieldKey)) {
        for (std::string_view alias : *extra) names.emplace_back(alias);
    }
    std::erase_if(names, [](const std::string& name) { return trim(name).empty(); });
    return names;
}

MemberImportSourceValues memberImportSourceValuesOfNormalized(const std::vector<std::string>& normalizedHeaders,
                                                              const std::vector<std::string>& values) {
    MemberImportSourceValues source;
    source.reserve(normalizedHeaders.size());
    for (std::size_t i = 0; i < normalizedHeaders.size(); ++i) {
        std::string value = i < values.size() ? std::string(trimUnicodeSpace(values[i])) : std::string();
        const auto existing = std::find_if(source.begin(), source.end(),
                                           [&](const auto& entry) { return entry.first == normalizedHeaders[i]; });
        if (existing != source.end()) {
            existing->second = std::move(value);
        } else {
            source.emplace_back(normalizedHeaders[i], std::move(value));
        }
    }
    return source;
}

MemberImportSourceValues memberImportSourceValues(const std::vector<std::string>& headers,
                                                  const std::vector<std::string>& values) {
    std::vector<std::string> normalized;
    normalized.reserve(headers.size());
    for (const std::string& header : headers) normalized.push_back(normalizeMemberImportHeader(header));
    return memberImportSourceValuesOfNormalized(normalized, values);
}

std::string readMemberImportNormalizedValue(const MemberImportSourceValues& values,
                                            const std::vector<std::string>& normalizedAliases) {
    for (const std::string& alias : normalizedAliases) {
        for (const auto& [key, value] : values) {
            if (key != alias) continue;
            std::string found(trimUnicodeSpace(value));
            if (!found.empty()) return found;
        }
    }
    return "";
}

std::string readMemberImportValue(const MemberImportSourceValues& values, const std::vector<std::string>& aliases) {
    std::vector<std::string> normalized;
    normalized.reserve(aliases.size());
    for (const std::string& alias : aliases) normalized.push_back(normalizeMemberImportHeader(alias));
    return readMemberImportNormalizedValue(values, normalized);
}

std::vector<std::pair<std::string, std::string>> populatedMemberImportFieldsOutsideType(
    const std::set<std::string>& allowed, const MemberImportAliasMap& aliases, const MemberImportSourceValues& values) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& [key, names] : aliases) {
        if (allowed.contains(key)) continue;
        std::string value = readMemberImportValue(values, names);
        if (!value.empty()) found.emplace_back(key, std::move(value));
    }
    return found;
}

std::string memberImportLookup(std::string_view text) {
    const std::string_view inner = trimUnicodeSpace(text);
    std::string lowered = lowerHeaderCase(inner);
    std::string out;
    out.reserve(lowered.size());
    bool blank = false;
    // Whether the character goes on: a run of spaces becomes one, none at either end.
    const auto kept = [&](char32_t c) {
        if (isHeaderSpace(c)) {
            blank = true;
            return false;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        return true;
    };
    // A file's identifiers are mostly ASCII: each byte is its own character then.
    if (std::all_of(lowered.begin(), lowered.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (const char c : lowered) {
            if (kept(static_cast<char32_t>(c))) out += c;
        }
        return out;
    }
    for (char32_t c : decodeHeaderText(lowered)) {
        if (kept(c)) out += encodeHeaderText(std::u32string(1, c));
    }
    return out;
}

MemberImportFieldCatalog::MemberImportFieldCatalog(const std::vector<MemberType>& memberTypes) {
    std::map<std::string, std::size_t> place;
    for (const MemberType& type : memberTypes) {
        for (const MemberTypeField& field : type.fields) {
            if (!field.enabled) continue;
            const auto found = place.find(field.fieldKey);
            if (found != place.end()) {
                _templateFields[found->second] = field;
            } else {
                place.emplace(field.fieldKey, _templateFields.size());
                _templateFields.push_back(field);
            }
        }
    }
    std::stable_sort(_templateFields.begin(), _templateFields.end(),
                     [](const MemberTypeField& a, const MemberTypeField& b) { return a.displayOrder < b.displayOrder; });
}

std::vector<std::string> MemberImportFieldCatalog::aliasesFor(const std::string& fieldKey) const {
    if (const auto* fixed = aliasesIn(fixedColumns(), fieldKey)) return {fixed->begin(), fixed->end()};
    std::string label;
    for (const MemberTypeField& field : _templateFields) {
        if (field.fieldKey == fieldKey) {
            label = field.label;
            break;
        }
    }
    std::vector<std::string> names = memberImportAliasesForField(fieldKey, label);
    if (const auto* extra = aliasesIn(importExtraAliases(), fieldKey)) {
        for (std::string_view alias : *extra) names.emplace_back(alias);
    }
    return names;
}

const std::vector<std::string>& MemberImportFieldCatalog::normalizedAliasesFor(const std::string& fieldKey) const {
    // Filled on first use; a validation pass reads from one thread at a time, but a benchmark or
    // a caller on several workers may share one catalogue.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    for (const auto& [key, aliases] : _normalized) {
        if (key == fieldKey) return aliases;
    }
    std::vector<std::string> normalized;
    for (const std::string& alias : aliasesFor(fieldKey)) {
        std::string name = normalizeMemberImportHeader(alias);
        if (std::find(normalized.begin(), normalized.end(), name) == normalized.end()) normalized.push_back(std::move(name));
    }
    _normalized.emplace_back(fieldKey, std::move(normalized));
    return _normalized.back().second;
}

MemberImportFieldColumns MemberImportFieldCatalog::columnsFor(const std::vector<std::string>& normalizedHeaders,
                                                              const std::string& fieldKey) const {
    return MemberImportFieldColumns(normalizedHeaders, normalizedAliasesFor(fieldKey));
}

MemberImportFieldColumns::MemberImportFieldColumns(const std::vector<std::string>& normalizedHeaders,
                                                   const std::vector<std::string>& normalizedAliases) {
    for (const std::string& alias : normalizedAliases) {
        // A later column of the same header is the one the source values keep.
        for (std::size_t i = normalizedHeaders.size(); i-- > 0;) {
            if (normalizedHeaders[i] != alias) continue;
            if (std::find(_columns.begin(), _columns.end(), i) == _columns.end()) _columns.push_back(i);
            break;
        }
    }
}

std::string MemberImportFieldColumns::read(const std::vector<std::string>& cells) const {
    for (const std::size_t column : _columns) {
        if (column >= cells.size()) continue;
        const std::string_view value = trimUnicodeSpace(cells[column]);
        if (!value.empty()) return std::string(value);
    }
    return "";
}

std::string MemberImportFieldCatalog::readValue(const MemberImportSourceValues& values,
                                                const std::string& fieldKey) const {
    return readMemberImportNormalizedValue(values, normalizedAliasesFor(fieldKey));
}

}  // namespace shelvora
