#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shelvora::testing {

// A small ISO 2709 writer for MARC fixtures built inside the tests: fields are given as their raw
// data (without field terminator); the writer lays out the leader, directory and terminators.
struct MarcFixtureField {
    std::string tag;
    std::string data;
};

// A data field's raw bytes: two indicators, then each subfield as 0x1F, code, value.
std::string marcDataField(std::string_view indicators,
                          std::initializer_list<std::pair<char, std::string_view>> subfields);

struct MarcFixtureLeader {
    char status = 'n';
    char type = 'a';
    char encoding = ' ';  // ' ' MARC-8, 'a' UTF-8
};

std::string marcIsoRecord(const std::vector<MarcFixtureField>& fields, MarcFixtureLeader leader = {});

// A book record with a control number and a title, in the given encoding.
std::string marcBookRecord(std::string_view controlNumber, std::string_view title, char encoding = ' ');

}  // namespace shelvora::testing
