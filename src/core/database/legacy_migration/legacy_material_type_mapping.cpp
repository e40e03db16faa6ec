#include "core/database/legacy_migration/legacy_material_type_mapping.h"

#include <algorithm>
#include <initializer_list>

#include "core/utils/text.h"

namespace shelvora::legacy_migration {

std::string LegacyMaterialTypeMapping::keyFor(std::string_view name) {
    std::string words = " ";
    for (const char c : toLowerAscii(name)) {
        const bool wordCharacter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (wordCharacter) {
            words += c;
        } else if (words.back() != ' ') {
            words += ' ';
        }
    }
    if (words.back() != ' ') words += ' ';
    const auto hasAny = [&](std::initializer_list<std::string_view> phrases) {
        return std::any_of(phrases.begin(), phrases.end(), [&](std::string_view phrase) {
            return words.find(" " + std::string(phrase) + " ") != std::string::npos;
        });
    };
    if (hasAny({"newspaper", "news paper", "daily"})) return "newspaper";
    if (hasAny({"journal", "periodical"})) return "journal";
    if (hasAny({"magazine"})) return "magazine";
    if (hasAny({"dvd", "video disc"})) return "dvd";
    if (hasAny({"cd", "compact disc", "audio disc"})) return "audio";
    return "book";
}

}  // namespace shelvora::legacy_migration
