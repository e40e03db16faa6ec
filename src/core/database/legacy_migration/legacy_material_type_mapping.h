#pragma once

#include <string>
#include <string_view>

namespace shelvora::legacy_migration {

// The built-in material type a legacy category name stands for. Shared by the conversion, the
// remap source reading and the schema repair that recomputes the material type of catalogue
// records written by earlier migrations, so all three agree.
class LegacyMaterialTypeMapping {
public:
    // "newspaper", "journal", "magazine", "dvd", "audio" or "book", from whole words of the name
    // in lower case with every run of characters other than a-z and 0-9 read as one blank
    // ("News-Paper" is a newspaper; "Periodicals" is another word than "periodical", so a book).
    static std::string keyFor(std::string_view name);
};

}  // namespace shelvora::legacy_migration
