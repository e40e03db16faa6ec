#include "features/staff_accounts/domain/staff_import_validation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

#include "core/utils/date_pattern.h"
#include "core/utils/text.h"
#include "features/staff_accounts/domain/staff_account_form_rules.h"

namespace shelvora::staff_import {
namespace {

// Collapses each run of the characters `isRun` accepts into one blank.
template <typename Predicate>
std::string collapseRuns(std::string_view text, Predicate isRun) {
    std::string out;
    bool inRun = false;
    for (const char c : text) {
        if (isRun(c)) {
            if (!inRun) out += ' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

std::string lowerTrimmed(std::string_view text) { return toLowerUnicode(trimUnicodeSpace(text)); }

std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (!isAsciiSpace(c)) out += c;
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

const std::vector<std::string_view>& importFields() {
    static const std::vector<std::string_view> fields = {
        "employee_id", "name", "email", "dialing_code", "country", "country_iso", "phone",
        "designation", "date_of_joining", "role", "libraries", "status", "password", "photo"};
    return fields;
}

const std::vector<HeaderAlias>& headerAliases() {
    static const std::vector<HeaderAlias> aliases = {
        {"employee_id", "staff id"}, {"employee_id", "staff_id"}, {"employee_id", "employee id"},
        {"employee_id", "employee_id"}, {"employee_id", "employee no"}, {"employee_id", "emp id"},
        {"employee_id", "emp code"},
        {"name", "name"}, {"name", "full name"}, {"name", "staff name"}, {"name", "employee name"},
        {"email", "email"}, {"email", "e-mail"}, {"email", "official email"}, {"email", "mail"},
        {"dialing_code", "dialing code"}, {"dialing_code", "country code"}, {"dialing_code", "phone code"},
        {"country", "country"}, {"country", "country name"},
        {"country_iso", "country iso"}, {"country_iso", "iso"}, {"country_iso", "iso code"},
        {"phone", "phone"}, {"phone", "mobile"}, {"phone", "mobile number"}, {"phone", "contact number"},
        {"designation", "designation"}, {"designation", "job title"}, {"designation", "position"},
        {"date_of_joining", "doj"}, {"date_of_joining", "joining date"}, {"date_of_joining", "joining_date"},
        {"date_of_joining", "date of joining"},
        {"role", "role"}, {"role", "staff role"}, {"role", "role name"},
        {"libraries", "library"}, {"libraries", "libraries"}, {"libraries", "library name"},
        {"libraries", "library access"},
        {"status", "status"}, {"status", "account status"},
        {"password", "password"}, {"password", "temporary password"}, {"password", "temp password"},
        {"photo", "photo"}, {"photo", "image"}, {"photo", "profile image"}, {"photo", "profile photo"},
    };
    return aliases;
}

std::string normalizeHeader(std::string_view header) {
    const std::string dashes = collapseRuns(lowerTrimmed(header), [](char c) { return c == '_' || c == '-'; });
    return collapseRuns(dashes, isAsciiSpace);
}

std::string aliasesForField(std::string_view field) {
    std::vector<std::string> aliases;
    for (const auto& alias : headerAliases()) {
        if (alias.field == field) aliases.emplace_back(alias.alias);
    }
    std::sort(aliases.begin(), aliases.end());
    return joined(aliases, ", ");
}

std::vector<std::string> mapHeaders(const std::vector<std::string>& headers) {
    static const std::map<std::string, std::string_view> byAlias = [] {
        std::map<std::string, std::string_view> map;
        for (const auto& alias : headerAliases()) map.emplace(normalizeHeader(alias.alias), alias.field);
        return map;
    }();
    std::set<std::string> seen;
    std::vector<std::string> fields;
    for (const std::string& header : headers) {
        const std::string normalized = normalizeHeader(header);
        if (!seen.insert(normalized).second) throw StaffImportReadError(std::string(kDuplicateHeadersMessage));
        const auto found = byAlias.find(normalized);
        fields.emplace_back(found == byAlias.end() ? kIgnoredField : found->second);
    }
    return fields;
}

std::string lookupToken(std::string_view text) { return collapseRuns(lowerTrimmed(text), isAsciiSpace); }

std::string normalizeStatus(std::string_view text) {
    const std::string status = toLowerAscii(trimUnicodeSpace(text));
    return status == "restricted" || status == "blocked" ? status : "active";
}

std::string_view importModeKey(ImportMode mode) {
    switch (mode) {
        case ImportMode::Update: return "update";
        case ImportMode::Upsert: return "upsert";
        case ImportMode::Create: break;
    }
    return "create";
}

ImportDateReader::ImportDateReader(std::string_view pattern) {
    for (const char c : pattern) {
        switch (c) {
            case 'Y': case 'y': case 'M': case 'm': case 'n': case 'd': case 'j':
                _tokens.push_back({c, {}});
                _parts += c;
                break;
            default:
                if (_tokens.empty() || _tokens.back().letter != 0) _tokens.push_back({0, {}});
                _tokens.back().literal += c;
        }
    }
}

// Matches the tokens from `token` on against the rest of `text`, each field taking as many
// characters as it may and giving back when the rest does not match (one step per token, never
// per character, so a long cell costs little).
bool ImportDateReader::matchFrom(std::string_view text, std::size_t token, std::vector<std::string_view>& fields) const {
    if (token == _tokens.size()) return text.empty();
    const Token& part = _tokens[token];
    if (part.letter == 0) {
        if (!text.starts_with(part.literal)) return false;
        return matchFrom(text.substr(part.literal.size()), token + 1, fields);
    }
    const bool letters = part.letter == 'M';
    std::size_t run = 0;
    while (run < text.size() && (letters ? std::isalpha(static_cast<unsigned char>(text[run])) != 0
                                         : (text[run] >= '0' && text[run] <= '9'))) {
        ++run;
    }
    std::size_t least = 1;
    std::size_t most = 2;
    if (part.letter == 'Y') least = most = 4;
    if (part.letter == 'y') least = 2;
    if (letters) {
        least = 3;
        most = run;
    }
    for (std::size_t take = std::min(run, most); take >= least && take > 0; --take) {
        fields.push_back(text.substr(0, take));
        if (matchFrom(text.substr(take), token + 1, fields)) return true;
        fields.pop_back();
    }
    return false;
}

std::optional<std::string> ImportDateReader::read(std::string_view text) const {
    static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
    // No date in any pattern is this long; a cell of 100,000 letters is simply not a date.
    if (text.size() > 64) return std::nullopt;
    std::vector<std::string_view> match;
    if (!matchFrom(text, 0, match)) return std::nullopt;
    int year = 2000, month = 1, day = 1;
    for (std::size_t i = 0; i < _parts.size(); ++i) {
        const std::string part(match[i]);
        switch (_parts[i]) {
            case 'd': case 'j': day = std::stoi(part); break;
            case 'm': case 'n': month = std::stoi(part); break;
            case 'Y': year = std::stoi(part); break;
            case 'y': year = 2000 + std::stoi(part); break;
            case 'M': {
                const std::string name = toLowerAscii(part.substr(0, 3));
                const auto found = std::find(kMonths.begin(), kMonths.end(), name);
                if (found != kMonths.end()) month = static_cast<int>(found - kMonths.begin()) + 1;
                break;
            }
        }
    }
    if (!date_pattern::isValidDate(year, month, day)) return std::nullopt;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return std::string(buffer);
}

RowValidator::RowValidator(const ImportInputs& inputs, ImportMode mode, const PhotoMap& photos,
                           std::vector<std::string> fieldByColumn)
    : _inputs(inputs), _mode(mode), _photos(photos), _fieldByColumn(std::move(fieldByColumn)), _dates(inputs.dateFormat) {
    for (const auto& role : inputs.roles) {
        _roleIdTokens.push_back(lookupToken(role.id));
        _roleNameTokens.push_back(lookupToken(role.name));
    }
    for (const auto& library : inputs.libraries) {
        _libraryIdTokens.push_back(lookupToken(library.id));
        _libraryNameTokens.push_back(lookupToken(library.name));
    }
    for (const auto& account : inputs.existingAccounts) {
        _accountEmails.push_back(toLowerUnicode(account.email));
        _accountStaffIds.push_back(toLowerUnicode(account.employeeId.value_or("")));
    }
}

const StaffRole* RowValidator::findRole(std::string_view text) const {
    const std::string token = lookupToken(text);
    if (token.empty()) return _inputs.roles.empty() ? nullptr : &_inputs.roles.front();
    for (std::size_t i = 0; i < _inputs.roles.size(); ++i) {
        if (_roleIdTokens[i] == token || _roleNameTokens[i] == token) return &_inputs.roles[i];
    }
    return nullptr;
}

LibrarySelection RowValidator::resolveLibraries(std::string_view text) const {
    LibrarySelection selection;
    std::vector<std::string> pieces;
    std::string piece;
    const auto flush = [&] {
        std::string trimmedPiece(trimUnicodeSpace(piece));
        if (!trimmedPiece.empty()) pieces.push_back(std::move(trimmedPiece));
        piece.clear();
    };
    for (const char c : text) {
        if (c == ',' || c == ';' || c == '|') {
            flush();
        } else {
            piece += c;
        }
    }
    flush();
    const auto& libraries = _inputs.libraries;
    if (pieces.empty()) {
        const auto main = std::find_if(libraries.begin(), libraries.end(), [](const Library& l) { return l.isMain; });
        if (main != libraries.end()) {
            selection.libraries.push_back(*main);
        } else if (!libraries.empty()) {
            selection.libraries.push_back(libraries.front());
        }
        return selection;
    }
    for (const std::string& name : pieces) {
        const std::string token = lookupToken(name);
        const Library* match = nullptr;
        for (std::size_t i = 0; i < libraries.size() && !match; ++i) {
            if (_libraryIdTokens[i] == token || _libraryNameTokens[i] == token) match = &libraries[i];
        }
        if (!match) {
            selection.unmatched.push_back(name);
        } else if (std::none_of(selection.libraries.begin(), selection.libraries.end(),
                                [&](const Library& l) { return l.id == match->id; })) {
            selection.libraries.push_back(*match);
        }
    }
    return selection;
}

const StaffAccount* RowValidator::findExisting(std::string_view email, std::string_view employeeId) const {
    const std::string wantedEmail = toLowerUnicode(email);
    const std::string wantedId = toLowerUnicode(employeeId);
    for (std::size_t i = 0; i < _inputs.existingAccounts.size(); ++i) {
        if ((!wantedEmail.empty() && wantedEmail == _accountEmails[i]) || (!wantedId.empty() && wantedId == _accountStaffIds[i])) {
            return &_inputs.existingAccounts[i];
        }
    }
    return nullptr;
}

std::optional<std::string> RowValidator::parseDate(std::string_view text) const {
    const std::string_view value = trimUnicodeSpace(text);
    if (value.empty()) return _inputs.today;
    return _dates.read(value);
}

PreviewRow RowValidator::previewRow(std::size_t index, const std::vector<std::string>& cells, SeenValues& seen) const {
    std::map<std::string_view, std::string> values;
    for (std::size_t column = 0; column < _fieldByColumn.size(); ++column) {
        if (_fieldByColumn[column] == kIgnoredField) continue;
        // The rightmost column of a field wins, even when blank.
        values[_fieldByColumn[column]] = column < cells.size() ? std::string(trimUnicodeSpace(cells[column])) : "";
    }
    const auto value = [&](std::string_view field) -> const std::string& {
        static const std::string empty;
        const auto found = values.find(field);
        return found == values.end() ? empty : found->second;
    };

    PreviewRow row;
    row.rowNumber = static_cast<int>(index) + 2;
    row.name = value("name");
    row.email = toLowerUnicode(value("email"));
    row.employeeId = value("employee_id");
    row.phone = value("phone");
    row.designation = value("designation");
    row.password = value("password");
    row.status = normalizeStatus(value("status"));
    const StaffRole* role = findRole(value("role"));
    const LibrarySelection libraries = resolveLibraries(value("libraries"));
    const std::optional<std::string> date = parseDate(value("date_of_joining"));
    const std::string& dialing = value("dialing_code");
    const std::string& iso = value("country_iso");
    const std::string& countryName = value("country");
    if (!dialing.empty() || !iso.empty() || !countryName.empty()) {
        const auto optional = [](const std::string& text) {
            return text.empty() ? std::nullopt : std::optional<std::string_view>(text);
        };
        row.country = CountryService::getByCodeOrDialingCode(optional(dialing), optional(iso), optional(countryName));
    } else {
        row.country = _inputs.defaultCountry;
    }
    if (const StaffAccount* existing = findExisting(row.email, row.employeeId)) row.existingAccount = *existing;

    const ImportMessages& m = _inputs.messages;
    auto& errors = row.errors;
    if (row.name.empty()) errors.emplace_back(m.nameRequired);
    if (!staff_accounts::isValidStaffEmail(row.email)) errors.emplace_back(m.emailInvalid);
    if (!role) errors.emplace_back(m.roleRequired);
    if (libraries.libraries.empty()) errors.emplace_back(m.libraryRequired);
    if (!libraries.unmatched.empty()) {
        errors.push_back(m.unmatchedLibraryStart + joined(libraries.unmatched, ", ") +
                         m.unmatchedLibraryEnd);
    }
    if (_mode == ImportMode::Create && row.password.empty()) errors.emplace_back(m.passwordRequired);
    if (_mode == ImportMode::Create && row.existingAccount) errors.emplace_back(m.alreadyExists);
    if (_mode == ImportMode::Update && !row.existingAccount) errors.emplace_back(m.noMatchToUpdate);
    if (!date) errors.push_back(m.invalidDate + _inputs.dateFormat);
    if (!row.email.empty() && !seen.emails.insert(row.email).second) errors.emplace_back(m.duplicateEmail);
    if (!row.employeeId.empty() && !seen.staffIds.insert(toLowerUnicode(row.employeeId)).second) {
        errors.emplace_back(m.duplicateStaffId);
    }
    if (!row.phone.empty()) {
        if (staff_accounts::phoneContainsDialingCode(row.phone, row.country.dialingCode)) errors.emplace_back(m.phoneHasCode);
        if (!seen.phones.insert(withoutBlanks(row.country.dialingCode + row.phone)).second) {
            errors.emplace_back(m.duplicatePhone);
        }
    }

    const std::string photo = toLowerUnicode(value("photo"));
    if (!photo.empty()) {
        const auto found = _photos.find(photo);
        if (found == _photos.end()) {
            row.warnings.emplace_back(m.photoMissing);
        } else {
            row.photoBytes = found->second;
        }
    }

    if (role) {
        row.staffRoleId = role->id;
        row.roleName = role->name;
    }
    std::vector<std::string> names;
    for (const auto& library : libraries.libraries) {
        row.libraryIds.push_back(library.id);
        names.push_back(library.name);
    }
    row.libraryNames = joined(names, ", ");
    row.dateOfJoining = date.value_or(_inputs.today);
    row.valid = errors.empty();
    row.statusText = !errors.empty() ? joined(errors, ", ") : !row.warnings.empty() ? joined(row.warnings, ", ") : m.ok;
    return row;
}

std::vector<PreviewRow> buildPreview(const ImportInputs& inputs, ImportMode mode, const PhotoMap& photos,
                                     const ParsedSpreadsheet& sheet, const std::vector<std::string>& fieldByColumn,
                                     const std::function<void(int percent)>& onProgress) {
    const RowValidator validator(inputs, mode, photos, fieldByColumn);
    SeenValues seen;
    std::vector<PreviewRow> rows;
    rows.reserve(sheet.rows.size());
    int lastPercent = -1;
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        rows.push_back(validator.previewRow(i, sheet.rows[i], seen));
        const int percent = static_cast<int>(std::lround(100.0 * static_cast<double>(i + 1) /
                                                         static_cast<double>(sheet.rows.size())));
        if (onProgress && percent != lastPercent) onProgress(percent);
        lastPercent = percent;
    }
    return rows;
}

bool allRowsReadyToImport(const std::vector<PreviewRow>& rows) {
    return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const PreviewRow& row) {
               return row.valid && row.errors.empty() && row.warnings.empty();
           });
}

}  // namespace shelvora::staff_import
