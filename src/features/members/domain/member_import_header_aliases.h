#pragma once

#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/models/member_type.h"

// Which spreadsheet column feeds which member field. Headers and aliases are compared in one
// normalised form; a field's value is the first non-empty cell among its aliases' columns.
namespace shelvora {

// Header text without byte-order marks, zero-width characters and "required"/"*" markers, camel
// case split, lower case, punctuation runs and blanks collapsed to one blank: "dateOfBirth" and
// "Date of Birth (optional)" both give "date of birth".
std::string normalizeMemberImportHeader(std::string_view text);

// The alias list of an ordinary member field: its label, its key, the label with blanks as "_",
// the label without blanks, then the well-known extra names of the key. Blank names dropped.
std::vector<std::string> memberImportAliasesForField(std::string_view fieldKey, std::string_view label);

// One row's cells keyed by normalised header, each trimmed; "" past the row's end. A later equal
// header overwrites an earlier one (the reader refuses such files).
using MemberImportSourceValues = std::vector<std::pair<std::string, std::string>>;
MemberImportSourceValues memberImportSourceValues(const std::vector<std::string>& headers,
                                                  const std::vector<std::string>& values);

// The same from headers normalised ahead (a file's rows share them).
MemberImportSourceValues memberImportSourceValuesOfNormalized(const std::vector<std::string>& normalizedHeaders,
                                                              const std::vector<std::string>& values);

// The first non-empty trimmed value under the aliases (normalised here), else "".
std::string readMemberImportValue(const MemberImportSourceValues& values, const std::vector<std::string>& aliases);

// Ordered field key -> alias list.
using MemberImportAliasMap = std::vector<std::pair<std::string, std::vector<std::string>>>;
// The fields with a value whose key is not in `allowed`, in the map's order.
std::vector<std::pair<std::string, std::string>> populatedMemberImportFieldsOutsideType(
    const std::set<std::string>& allowed, const MemberImportAliasMap& aliases, const MemberImportSourceValues& values);

// How names and codes are compared: trimmed, lower case, every run of white space one blank.
std::string memberImportLookup(std::string_view text);

// Where one field's value lies in a file's rows: its aliases' columns, found once from the file's
// normalised headers, tried in alias order. Reads each row's cells by position what readValue
// reads from the row's source values, without building them.
class MemberImportFieldColumns {
public:
    MemberImportFieldColumns(const std::vector<std::string>& normalizedHeaders,
                             const std::vector<std::string>& normalizedAliases);
    // The first non-empty trimmed cell among the columns, else "".
    std::string read(const std::vector<std::string>& cells) const;

private:
    std::vector<std::size_t> _columns;
};

// The member fields the import knows about, built once from the organization's member types, with
// each field's aliases normalised ahead so that reading a row costs one map probe per alias.
class MemberImportFieldCatalog {
public:
    MemberImportFieldCatalog() = default;
    explicit MemberImportFieldCatalog(const std::vector<MemberType>& memberTypes);

    // Every enabled field of any type, once per key (a later definition replaces an earlier one in
    // its place), ordered by display order with ties in collected order.
    const std::vector<MemberTypeField>& templateFields() const { return _templateFields; }
    // The alias list of any key the import reads, the fixed columns included.
    std::vector<std::string> aliasesFor(const std::string& fieldKey) const;
    // The same list normalised, duplicates kept out.
    const std::vector<std::string>& normalizedAliasesFor(const std::string& fieldKey) const;

    // The row's value for the field from its cells alone.
    std::string readValue(const MemberImportSourceValues& values, const std::string& fieldKey) const;
    // The field's columns in a file with these normalised headers.
    MemberImportFieldColumns columnsFor(const std::vector<std::string>& normalizedHeaders,
                                        const std::string& fieldKey) const;

private:
    std::vector<MemberTypeField> _templateFields;
    mutable std::deque<std::pair<std::string, std::vector<std::string>>> _normalized;  // stable references
};

// Reads a field's value from the row's source values given the normalised aliases.
std::string readMemberImportNormalizedValue(const MemberImportSourceValues& values,
                                            const std::vector<std::string>& normalizedAliases);

}  // namespace shelvora
