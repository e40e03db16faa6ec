#include "features/collection_manager/domain/isbn_value.h"

#include <nlohmann/json.hpp>

#include "core/utils/text.h"

namespace shelvora {
namespace isbn_rules {
namespace {

bool isbnIsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isValidIsbn10(std::string_view text) {
    if (text.size() != 10) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        int value = 0;
        if (isbnIsDigit(text[i])) {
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

int isbn13CheckDigit(std::string_view twelveDigits) {
    int sum = 0;
    for (std::size_t i = 0; i < 12 && i < twelveDigits.size(); ++i) {
        sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    return (10 - sum % 10) % 10;
}

bool isValidIsbn13(std::string_view text) {
    if (text.size() != 13) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 13; ++i) {
        if (!isbnIsDigit(text[i])) return false;
        sum += (text[i] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    return sum % 10 == 0;
}

std::string convertIsbn10To13(std::string_view isbn10) {
    std::string twelve = "978" + std::string(isbn10.substr(0, 9));
    return twelve + static_cast<char>('0' + isbn13CheckDigit(twelve));
}

std::string convertIsbn13To10(std::string_view isbn13) {
    if (isbn13.size() < 12 || isbn13.substr(0, 3) != "978") return "";
    const std::string nine(isbn13.substr(3, 9));
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += (nine[static_cast<std::size_t>(i)] - '0') * (10 - i);
    const int check = (11 - sum % 11) % 11;
    return nine + (check == 10 ? 'X' : static_cast<char>('0' + check));
}

}  // namespace isbn_rules

nlohmann::ordered_json IsbnValue::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["input"] = input;
    json["clean"] = clean;
    json["isbn10"] = isbn10;
    json["isbn13"] = isbn13;
    json["version"] = version;
    return json;
}

IsbnValue parseIsbn(std::string_view text) {
    const std::string trimmed = trim(text);
    IsbnValue isbn;
    for (char c : trimmed) {
        if ((c >= '0' && c <= '9') || c == 'X') {
            isbn.clean += c;
        } else if (c == 'x') {
            isbn.clean += 'X';
        }
    }
    if (isbn.clean.size() == 10 && isbn_rules::isValidIsbn10(isbn.clean)) {
        isbn.version = "10";
        isbn.isbn10 = isbn.clean;
        isbn.isbn13 = isbn_rules::convertIsbn10To13(isbn.clean);
    } else if (isbn.clean.size() == 13 && isbn_rules::isValidIsbn13(isbn.clean)) {
        isbn.version = "13";
        isbn.isbn13 = isbn.clean;
        isbn.isbn10 = isbn_rules::convertIsbn13To10(isbn.clean);
    }
    isbn.input = isbn.version.empty() ? trimmed : isbn.clean;
    return isbn;
}

namespace {

std::string isbnTextForm(const nlohmann::ordered_json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The first of the keys whose entry is present and not null.
const nlohmann::ordered_json* isbnFirstSet(const nlohmann::ordered_json& map,
                                           std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto found = map.find(key);
        if (found != map.end() && !found->is_null()) return &*found;
    }
    return nullptr;
}

}  // namespace

IsbnValue normalizeIsbnValue(const nlohmann::ordered_json& value) {
    if (value.is_object()) {
        std::string text;
        if (const auto* typed = isbnFirstSet(value, {"input", "value", "raw"})) text = trim(isbnTextForm(*typed));
        if (text.empty()) {
            if (const auto* form = isbnFirstSet(value, {"isbn13", "isbn10"})) text = isbnTextForm(*form);
        }
        return parseIsbn(text);
    }
    return parseIsbn(isbnTextForm(value));
}

}  // namespace shelvora
