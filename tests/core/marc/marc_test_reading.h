#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/marc/marc_byte_source.h"
#include "core/marc/marc_reader.h"
#include "core/utils/base64.h"

namespace shelvora::testing {

// An entry in the form it is stored in.
using MarcEntryJson = nlohmann::ordered_json;

// Every entry the reader yields for the bytes, handed to it `pieceSize` bytes at a time, in the
// form it is stored in.
inline std::vector<MarcEntryJson> readMarcEntries(std::string_view bytes, std::size_t pieceSize = 8192) {
    MarcMemoryByteSource source(bytes, pieceSize);
    MarcReader reader(source);
    std::vector<MarcEntryJson> entries;
    while (auto entry = reader.next()) {
        entries.push_back(marcEntryJson(*entry));
    }
    return entries;
}

inline std::vector<std::string> marcEntryErrors(const MarcEntryJson& entry) {
    return entry.at("errors").get<std::vector<std::string>>();
}

inline std::string marcEntryRaw(const MarcEntryJson& entry) {
    return base64Decode(entry.at("source").at("rawBase64").get<std::string>()).value_or("<bad base64>");
}

}  // namespace shelvora::testing
