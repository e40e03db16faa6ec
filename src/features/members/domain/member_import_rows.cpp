#include "features/members/domain/member_import_rows.h"

#include <algorithm>

#include "core/utils/text.h"

namespace shelvora {
namespace {

bool isEmailBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Whether the text holds the lower-case needle, ignoring letter case. ASCII text is compared in
// place; only other text goes through the full case mapping (a search passes over every row).
bool searchTextContains(const std::string& text, const std::string& needle) {
    if (needle.size() > text.size()) return toLowerUnicode(text).find(needle) != std::string::npos;
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (!ascii) return toLowerUnicode(text).find(needle) != std::string::npos;
    const auto lower = [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    for (std::size_t start = 0; start + needle.size() <= text.size(); ++start) {
        std::size_t matched = 0;
        while (matched < needle.size() && lower(static_cast<unsigned char>(text[start + matched])) == needle[matched]) {
            ++matched;
        }
        if (matched == needle.size()) return true;
    }
    return false;
}

}  // namespace

const std::string* MemberImportRowFix::value(const std::string& fieldKey) const {
    for (const auto& [key, text] : values) {
        if (key == fieldKey) return &text;
    }
    return nullptr;
}

std::string normalizeMemberImportStatus(std::string_view value) {
    const std::string status = toLowerAscii(trim(value));
    if (status == "active" || status == "inactive" || status == "blocked") return status;
    return "active";
}

std::string normalizeMemberImportGender(std::string_view value) {
    const std::string token = memberImportLookup(value);
    if (token == "m" || token == "male") return "Male";
    if (token == "f" || token == "female") return "Female";
    if (token == "o" || token == "other" || token == "others") return "Other";
    if (token == "rather not say" || token == "prefer not to say" || token == "not say" || token == "rns") {
        return "Rather Not Say";
    }
    return std::string(value);
}

std::string memberImportDisplayValue(const nlohmann::ordered_json& value) {
    if (value.is_array()) {
        std::vector<std::string> items;
        for (const auto& item : value) items.push_back(item.is_string() ? item.get<std::string>() : item.dump());
        return join(items, ", ");
    }
    if (value.is_object() && value.contains("phone")) {
        const std::string phone = trim(value["phone"].is_string() ? value["phone"].get<std::string>() : "");
        if (phone.empty()) return "";
        const std::string code =
            trim(value.contains("dialing_code") && value["dialing_code"].is_string() ? value["dialing_code"].get<std::string>() : "");
        return code.empty() ? phone : code + " " + phone;
    }
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

bool memberImportOptionsValid(const MemberTypeField& field, const nlohmann::ordered_json& value) {
    if (field.options.empty()) return true;
    std::vector<std::string> options;
    options.reserve(field.options.size());
    for (const std::string& option : field.options) options.push_back(memberImportLookup(option));
    const auto offered = [&](const std::string& item) {
        const std::string token = memberImportLookup(item);
        return token.empty() || std::find(options.begin(), options.end(), token) != options.end();
    };
    if (value.is_array()) {
        return std::all_of(value.begin(), value.end(), [&](const auto& item) {
            return offered(item.is_string() ? item.template get<std::string>() : item.dump());
        });
    }
    return offered(memberImportDisplayValue(value));
}

std::vector<std::string> splitMemberImportList(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != '|') continue;
        std::string piece(trimUnicodeSpace(text.substr(start, i - start)));
        if (!piece.empty()) pieces.push_back(std::move(piece));
        start = i + 1;
    }
    return pieces;
}

bool isMemberImportEmail(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos) return false;
    if (std::any_of(text.begin(), text.end(), isEmailBlank)) return false;
    const std::string_view domain = text.substr(at + 1);
    // Some dot with text on both sides.
    for (std::size_t i = 1; i + 1 < domain.size(); ++i) {
        if (domain[i] == '.') return true;
    }
    return false;
}

bool isMemberImportNumber(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (point == std::string_view::npos) return digits(text);
    return digits(text.substr(0, point)) && digits(text.substr(point + 1));
}

std::vector<const MemberPreviewRow*> filterMemberPreviewRows(const std::vector<MemberPreviewRow>& rows,
                                                             std::string_view filter, std::string_view search) {
    const std::string needle = toLowerUnicode(trim(search));
    std::vector<const MemberPreviewRow*> shown;
    for (const MemberPreviewRow& row : rows) {
        if (filter == "errors" && row.errors.empty()) continue;
        if (filter == "warnings" && (!row.errors.empty() || row.warnings.empty())) continue;
        if (filter == "ready" && !row.readyToImport()) continue;
        if (filter == "skipped" && !row.skipped) continue;
        if (!needle.empty()) {
            bool found = std::to_string(row.rowNumber).find(needle) != std::string::npos;
            for (const std::string* text : {&row.memberId, &row.name, &row.email, &row.typeName, &row.planName,
                                            &row.libraryNames, &row.statusText}) {
                found = found || searchTextContains(*text, needle);
            }
            for (const auto* list : {&row.errors, &row.warnings}) {
                for (const std::string& text : *list) found = found || searchTextContains(text, needle);
            }
            if (!found) continue;
        }
        shown.push_back(&row);
    }
    return shown;
}

}  // namespace shelvora
