#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// An ISBN as the catalogue keeps it: what was typed, its clean form, both standard forms and
// which of the two was entered. The one parser of the entry forms and the discovery lookups.
struct IsbnValue {
    std::string input;    // the clean form when recognised, else the typed text trimmed
    std::string clean;    // only 0-9 and X, upper case
    std::string isbn10;   // empty when there is none
    std::string isbn13;   // empty when there is none
    std::string version;  // "10" or "13": the form that was entered; empty when not recognised

    bool isValid() const { return !version.empty(); }
    // The form sent to the lookup services: the ISBN-13 when there is one.
    const std::string& searchKey() const { return isbn13.empty() ? isbn10 : isbn13; }
    // {"input", "clean", "isbn10", "isbn13", "version"}, all text, in that order.
    nlohmann::ordered_json toJson() const;

    bool operator==(const IsbnValue&) const = default;
};

// Never fails: anything but a valid ISBN-10 or ISBN-13 (check digit included) is not recognised.
IsbnValue parseIsbn(std::string_view text);
// Any stored shape: a map (its "input", "value" or "raw", else "isbn13" or "isbn10"), plain text
// or a number, or null.
IsbnValue normalizeIsbnValue(const nlohmann::ordered_json& value);

namespace isbn_rules {

bool isValidIsbn10(std::string_view text);
bool isValidIsbn13(std::string_view text);
// The check digit (0-9) of the first twelve digits.
int isbn13CheckDigit(std::string_view twelveDigits);
std::string convertIsbn10To13(std::string_view isbn10);
// Empty unless the ISBN-13 begins with 978.
std::string convertIsbn13To10(std::string_view isbn13);

}  // namespace isbn_rules
}  // namespace shelvora
