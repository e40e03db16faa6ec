#include "core/database/legacy_migration/legacy_copy_directory.h"

#include <string_view>

namespace shelvora::legacy_migration {

namespace {

constexpr std::string_view kCopyDirectoryIdPrefix = "lm_";
constexpr char kCopyDirectoryHex[] = "0123456789abcdef";

int copyDirectoryNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // upper case would not print back as written
}

template <typename Packed>
bool packCopyDirectoryId(const std::string& id, Packed& out) {
    if (id.size() != kCopyDirectoryIdPrefix.size() + 2 * out.size() || !id.starts_with(kCopyDirectoryIdPrefix))
        return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int high = copyDirectoryNibble(id[kCopyDirectoryIdPrefix.size() + 2 * i]);
        const int low = copyDirectoryNibble(id[kCopyDirectoryIdPrefix.size() + 2 * i + 1]);
        if (high < 0 || low < 0) return false;
        out[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return true;
}

template <typename Packed>
std::string unpackCopyDirectoryId(const Packed& packed) {
    std::string id(kCopyDirectoryIdPrefix);
    id.reserve(kCopyDirectoryIdPrefix.size() + 2 * packed.size());
    for (const unsigned char byte : packed) {
        id.push_back(kCopyDirectoryHex[byte >> 4]);
        id.push_back(kCopyDirectoryHex[byte & 0x0F]);
    }
    return id;
}

}  // namespace

bool LegacyCopyDirectory::contains(const std::string& accessionKey) const {
    return _packed.count(accessionKey) > 0 || _other.count(accessionKey) > 0;
}

bool LegacyCopyDirectory::add(const std::string& accessionKey, const std::string& copyId,
                              const std::string& libraryCatalogId) {
    if (contains(accessionKey)) return false;
    PackedPlace place{};
    if (packCopyDirectoryId(copyId, place.copy) && packCopyDirectoryId(libraryCatalogId, place.catalog)) {
        _packed.emplace(accessionKey, place);
    } else {
        _other.emplace(accessionKey, std::make_pair(copyId, libraryCatalogId));
    }
    return true;
}

std::optional<LegacyCopyPlace> LegacyCopyDirectory::find(const std::string& accessionKey) const {
    if (const auto packed = _packed.find(accessionKey); packed != _packed.end())
        return LegacyCopyPlace{unpackCopyDirectoryId(packed->second.copy), unpackCopyDirectoryId(packed->second.catalog)};
    if (const auto other = _other.find(accessionKey); other != _other.end())
        return LegacyCopyPlace{other->second.first, other->second.second};
    return std::nullopt;
}

}  // namespace shelvora::legacy_migration
