#include "features/collection_manager/data/catalog_discovery/catalog_isbn.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/catalog_discovery/catalog_values.h"

namespace shelvora {
namespace catalog_isbn {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool validIsbn10(std::string_view text) {
    if (text.size() != 10) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        int value = 0;
        if (isDigit(text[i])) {
            value = text[i] - '0';
        } else if (text[i] == 'X' && i == 9) {
            value = 10;
        } else {
            return false;
        }
        sum += value * static_cast<int>(10 - i);
    }
    return sum % 11 == 0;
}

char isbn13CheckDigit(std::string_view twelveDigits) {
    int sum = 0;
    for (std::size_t i = 0; i < 12 && i < twelveDigits.size(); ++i) {
        sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool validIsbn13(std::string_view text) {
    if (text.size() != 13) return false;
    for (char c : text) {
        if (!isDigit(c)) return false;
    }
    return text[12] == isbn13CheckDigit(text.substr(0, 12));
}

std::string convertIsbn10To13(std::string_view isbn10) {
    std::string twelve = "978" + std::string(isbn10.substr(0, 9));
    return twelve + isbn13CheckDigit(twelve);
}

std::string convertIsbn13To10(std::string_view isbn13) {
    if (isbn13.size() < 12 || isbn13.substr(0, 3) != "978") return "";
    std::string nine(isbn13.substr(3, 9));
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += (nine[static_cast<std::size_t>(i)] - '0') * (10 - i);
    const int check = (11 - sum % 11) % 11;
    return nine + (check == 10 ? 'X' : static_cast<char>('0' + check));
}

}  // namespace catalog_isbn

nlohmann::ordered_json CatalogIsbn::toJson() const {
    return {{"input", input}, {"clean", clean}, {"isbn10", isbn10}, {"isbn13", isbn13}, {"version", version}};
}

CatalogIsbn normalizeCatalogIsbn(std::string_view value) {
    CatalogIsbn isbn;
    isbn.input = std::string(value);
    for (char c : value) {
        if (c == '-' || std::isspace(static_cast<unsigned char>(c))) continue;
        isbn.clean += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (isbn.clean.size() == 10 && catalog_isbn::validIsbn10(isbn.clean)) {
        isbn.version = "10";
        isbn.isbn10 = isbn.clean;
        isbn.isbn13 = catalog_isbn::convertIsbn10To13(isbn.clean);
    } else if (isbn.clean.size() == 13 && catalog_isbn::validIsbn13(isbn.clean)) {
        isbn.version = "13";
        isbn.isbn13 = isbn.clean;
        isbn.isbn10 = catalog_isbn::convertIsbn13To10(isbn.clean);
    }
    return isbn;
}

CatalogIsbn normalizeCatalogIsbnValue(const nlohmann::ordered_json& value) {
    if (value.is_object()) {
        for (const char* key : {"input", "isbn13", "isbn10"}) {
            const auto found = value.find(key);
            if (found != value.end() && !found->is_null()) {
                return normalizeCatalogIsbn(std::string_view(catalog_values::textForm(*found)));
            }
        }
        return normalizeCatalogIsbn(std::string_view());
    }
    return normalizeCatalogIsbn(std::string_view(catalog_values::textForm(value)));
}

}  // namespace shelvora
