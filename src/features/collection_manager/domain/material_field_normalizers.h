#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

// Brings an organization's saved field sets of a built-in type in line with the built-in
// profiles while keeping what the organization chose. Pure: inputs are never changed.
namespace shelvora {

// The saved data-field set (null: none) with the basic group repaired: department always; page
// count for book, ebook and the serials; language, RNI / PRGI and OCLC for the serials; category
// fields of asset types dropped. Never null.
nlohmann::ordered_json normalizeBuiltInDataFields(const std::string& key, const nlohmann::ordered_json& savedDataFields);

// The saved copy-field set (null: none): digital and periodical types get the current built-in
// columns with the saved settings over them; book and rare_book get accession number, shelf
// location and barcode first (and book its page count). Null only when the input was null and the
// key is neither digital nor periodical.
nlohmann::ordered_json normalizeBuiltInCopyFieldOrder(const std::string& key,
                                                      const nlohmann::ordered_json& savedCopyFields);

// The built-in set with the saved options, default values and visible / required / searchable
// settings of its standard columns; locks always win.
nlohmann::ordered_json mergeBuiltInCopyFieldOptionOverrides(const nlohmann::ordered_json& builtInCopyFields,
                                                            const nlohmann::ordered_json& savedCopyFields);

// The saved boolean when the saved field has the entry (even null), else the fallback; true only
// for the boolean true.
bool resolveSavedFieldBoolean(const nlohmann::ordered_json& savedField, const std::string& name,
                              const nlohmann::ordered_json& fallback);

}  // namespace shelvora
