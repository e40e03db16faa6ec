#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// An ISBN as entered, with both of its forms when it is valid.
struct CatalogIsbn {
    std::string input;    // the text that was normalised, unchanged
    std::string clean;    // without white space and hyphens, upper case
    std::string isbn10;   // empty when there is none
    std::string isbn13;   // empty when there is none
    std::string version;  // "10" or "13": the form that was entered; empty when invalid

    bool isValid() const { return !version.empty(); }
    // The form sent to the services: the ISBN-13 when there is one.
    const std::string& searchKey() const { return isbn13.empty() ? isbn10 : isbn13; }
    // "input", "clean", "isbn10", "isbn13", "version".
    nlohmann::ordered_json toJson() const;

    bool operator==(const CatalogIsbn&) const = default;
};

// Never fails: anything but a valid ISBN-10 or ISBN-13 (check digit included) is invalid.
CatalogIsbn normalizeCatalogIsbn(std::string_view value);
// A decoded value: a map's "input", else "isbn13", else "isbn10" entry (the first that is not
// null); any other value by its text form.
CatalogIsbn normalizeCatalogIsbnValue(const nlohmann::ordered_json& value);

namespace catalog_isbn {

bool validIsbn10(std::string_view text);
bool validIsbn13(std::string_view text);
// The check digit of the first twelve digits.
char isbn13CheckDigit(std::string_view twelveDigits);
std::string convertIsbn10To13(std::string_view isbn10);
// Empty unless the ISBN-13 begins with 978.
std::string convertIsbn13To10(std::string_view isbn13);

}  // namespace catalog_isbn
}  // namespace shelvora
