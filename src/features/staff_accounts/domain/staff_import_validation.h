#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/library.h"
#include "core/models/staff_account.h"
#include "core/models/staff_role.h"
#include "core/services/country_service.h"
#include "features/staff_accounts/data/staff_import_reader.h"

// Checking the rows of a staff spreadsheet against the organization's roles, libraries and
// accounts, against each other and against the photo archive, before anything is saved.
namespace shelvora::staff_import {

inline constexpr std::string_view kIgnoredField = "ignore";
inline constexpr std::string_view kDuplicateHeadersMessage = "Duplicate headers found. Please keep each header unique.";

// The import fields in the order the guide lists them.
const std::vector<std::string_view>& importFields();

struct HeaderAlias {
    std::string_view field;
    std::string_view alias;
};
const std::vector<HeaderAlias>& headerAliases();

// Trimmed, lower case, each run of "_" and "-" one blank, each run of white space one blank.
std::string normalizeHeader(std::string_view header);
// A field's aliases sorted by character code, joined with ", " (the guide's hover text).
std::string aliasesForField(std::string_view field);
// The field of each header, by column ("ignore" for an unknown one). Throws
// StaffImportReadError with kDuplicateHeadersMessage when two headers normalise alike.
std::vector<std::string> mapHeaders(const std::vector<std::string>& headers);

// Trimmed, lower case, each run of white space one blank.
std::string lookupToken(std::string_view text);
// "active", "restricted" or "blocked"; anything else "active".
std::string normalizeStatus(std::string_view text);

// Reads a date written in the organization's PHP-style pattern. Y four digits, y two, M a month
// name (three letters or more), m n d j one or two digits; everything else as itself.
class ImportDateReader {
public:
    explicit ImportDateReader(std::string_view pattern);
    // "yyyy-MM-dd", or none when the text does not match the pattern or names no real day.
    std::optional<std::string> read(std::string_view text) const;

private:
    struct Token {
        char letter;          // a field letter, or 0 for literal text
        std::string literal;
    };
    bool matchFrom(std::string_view text, std::size_t token, std::vector<std::string_view>& fields) const;

    std::vector<Token> _tokens;
    std::string _parts;  // the pattern letters of the fields, in order
};

enum class ImportMode { Create, Update, Upsert };
std::string_view importModeKey(ImportMode mode);

// The row messages, in the user's language; English by default.
struct ImportMessages {
    std::string nameRequired = "Staff name is required.";
    std::string emailInvalid = "Valid email is required.";
    std::string roleRequired = "Select a staff role.";
    std::string libraryRequired = "Select at least one library.";
    std::string unmatchedLibraryStart = "Unmatched library name: ";
    std::string unmatchedLibraryEnd = ". Use an existing library name or leave Libraries blank for Main Library.";
    std::string passwordRequired = "Temporary password is required.";
    std::string alreadyExists = "This staff account already exists.";
    std::string noMatchToUpdate = "No matching staff account was found to update.";
    std::string invalidDate = "Invalid date format. Expected: ";
    std::string duplicateEmail = "Duplicate email found in this import.";
    std::string duplicateStaffId = "Duplicate Staff ID found.";
    std::string phoneHasCode =
        "Phone number already includes the country code. Keep the country code in the selector and enter only the "
        "local number.";
    std::string duplicatePhone = "Duplicate phone number found in this import.";
    std::string photoMissing =
        "Image file was not found in the ZIP. You can still import this staff member without the image.";
    std::string ok = "OK";
};

// What the dialog is opened with, fixed for its life.
struct ImportInputs {
    std::vector<StaffRole> roles;  // the assignable roles; the first is a blank Role's
    std::vector<Library> libraries;
    std::vector<StaffAccount> existingAccounts;
    Country defaultCountry;
    std::string dateFormat = "d/m/Y";
    std::string today;  // the organization's day, "yyyy-MM-dd": a blank date of joining
    ImportMessages messages;
};

struct PreviewRow {
    int rowNumber = 0;
    bool valid = true;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::optional<StaffAccount> existingAccount;
    std::string employeeId;
    std::string name;
    std::string email;  // lower case
    std::string phone;
    std::string designation;
    Country country;
    std::string dateOfJoining;
    std::string staffRoleId;
    std::string roleName;
    std::string status = "active";
    std::vector<std::string> libraryIds;
    std::string libraryNames;
    std::string password;
    std::optional<std::string> photoBytes;
    bool imported = false;
    std::string statusText;
};

struct LibrarySelection {
    std::vector<Library> libraries;
    std::vector<std::string> unmatched;
};

// The values seen so far in one validation run.
struct SeenValues {
    std::set<std::string> emails;
    std::set<std::string> staffIds;
    std::set<std::string> phones;
};

// One validation's rules over the dialog's inputs, the mode and the photo map.
class RowValidator {
public:
    RowValidator(const ImportInputs& inputs, ImportMode mode, const PhotoMap& photos,
                 std::vector<std::string> fieldByColumn);

    PreviewRow previewRow(std::size_t index, const std::vector<std::string>& cells, SeenValues& seen) const;

    const StaffRole* findRole(std::string_view text) const;
    LibrarySelection resolveLibraries(std::string_view text) const;
    const StaffAccount* findExisting(std::string_view email, std::string_view employeeId) const;
    // "yyyy-MM-dd", the organization's day for a blank text, none when unreadable.
    std::optional<std::string> parseDate(std::string_view text) const;

private:
    const ImportInputs& _inputs;
    ImportMode _mode;
    const PhotoMap& _photos;
    std::vector<std::string> _fieldByColumn;
    ImportDateReader _dates;
    std::vector<std::string> _roleIdTokens, _roleNameTokens, _libraryIdTokens, _libraryNameTokens;
    std::vector<std::string> _accountEmails, _accountStaffIds;  // lower case, by account
};

// Every row of the sheet validated in order; `onProgress` gets the percentage after each row.
std::vector<PreviewRow> buildPreview(const ImportInputs& inputs, ImportMode mode, const PhotoMap& photos,
                                     const ParsedSpreadsheet& sheet, const std::vector<std::string>& fieldByColumn,
                                     const std::function<void(int percent)>& onProgress = {});

// Non-empty and every row without errors and without warnings.
bool allRowsReadyToImport(const std::vector<PreviewRow>& rows);

}  // namespace shelvora::staff_import
