#include "support/marc_record_writer.h"

#include <cstdio>

namespace shelvora::testing {
namespace {

std::string zeroPadded(std::size_t value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*zu", width, value);
    return text;
}

}  // namespace

std::string marcDataField(std::string_view indicators,
                          std::initializer_list<std::pair<char, std::string_view>> subfields) {
    std::string data(indicators);
    for (const auto& [code, value] : subfields) {
        data += '\x1F';
        data += code;
        data += value;
    }
    return data;
}

std::string marcIsoRecord(const std::vector<MarcFixtureField>& fields, MarcFixtureLeader leader) {
    std::string directory;
    std::string data;
    for (const auto& field : fields) {
        const std::size_t length = field.data.size() + 1;
        directory += field.tag + zeroPadded(length, 4) + zeroPadded(data.size(), 5);
        data += field.data;
        data += '\x1E';
    }
    directory += '\x1E';
    const std::size_t base = 24 + directory.size();
    const std::size_t total = base + data.size() + 1;
    std::string record = zeroPadded(total, 5);
    record += leader.status;
    record += leader.type;
    record += "m ";
    record += leader.encoding;
    record += "22";
    record += zeroPadded(base, 5);
    record += " a 4500";
    record += directory;
    record += data;
    record += '\x1D';
    return record;
}

std::string marcBookRecord(std::string_view controlNumber, std::string_view title, char encoding) {
    return marcIsoRecord({{"001", std::string(controlNumber)}, {"245", marcDataField("10", {{'a', title}})}},
                         {.encoding = encoding});
}

}  // namespace shelvora::testing
