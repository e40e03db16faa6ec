#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace shelvora::testing {

// Pasted text of every size a careless hand or an attacker gives: Excel's longest cell, a
// million characters, a NUL, five thousand words.
struct LongInput {
    std::string name;
    std::string text;
};

// `unit` (one character, however many bytes it takes) `times` over.
inline std::string repeatedText(const std::string& unit, std::size_t times) {
    std::string text;
    text.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

// A person's name of exactly `length` characters, in words as a guest gives it: "Guest Abdur
// Rahman Chowdhury Abdur ...".
inline std::string longPersonName(std::size_t length) {
    std::string name = "Guest ";
    while (name.size() < length) name += "Abdur Rahman Chowdhury ";
    name.resize(length);
    return name;
}

inline std::vector<LongInput> longInputs() {
    std::string words;
    for (int i = 0; i < 5000; ++i) words += "word ";
    return {{"32,767 characters", std::string(32'767, 'a')},
            {"1,000,000 characters", std::string(1'000'000, 'a')},
            {"a NUL", std::string("Ada\0Lovelace", 12)},
            {"5,000 words", words}};
}

}  // namespace shelvora::testing
