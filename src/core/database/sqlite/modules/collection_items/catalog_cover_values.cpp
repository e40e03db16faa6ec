#include "core/database/sqlite/modules/collection_items/catalog_cover_values.h"

#include <array>

#include "core/utils/text.h"

namespace shelvora::collection {

std::optional<std::string> imageKey(const Json& basic) {
    static constexpr std::array<const char*, 4> kKeys = {"coverImage", "itemImage", "primaryImage", "artworkImage"};
    if (!basic.is_object()) return std::nullopt;
    for (const char* key : kKeys) {
        if (basic.contains(key)) return std::string(key);
    }
    return std::nullopt;
}

std::optional<std::string> coverUrl(const Json& basic) {
    if (!basic.is_object()) return std::nullopt;
    const std::string key = imageKey(basic).value_or("image");
    const auto it = basic.find(key);
    if (it == basic.end()) return std::nullopt;
    if (it->is_object()) {
        const auto local = it->find("localPath");
        if (local != it->end() && !local->is_null()) return nullableText(*local);
        return nullableText(*it, "storagePath");
    }
    return nullableText(*it);
}

bool isOutsideAddress(const std::string& text) {
    const auto trimmed = trim(text);
    return startsWith(trimmed, "http://") || startsWith(trimmed, "https://");
}

Json coverDataFieldsFromRow(const Json& row) {
    Json metadata = mapFromJson(member(row, "metadata_json"));
    const auto cover = nullableText(row, "cover_url");
    if (!cover || !isOutsideAddress(*cover)) return metadata;
    Json basic = member(metadata, "basic").is_object() ? metadata["basic"] : Json::object();
    const std::string key = imageKey(basic).value_or("coverImage");
    Json image = member(basic, key.c_str()).is_object() ? basic[key] : Json::object();
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"thirdPartyImageUrl", *cover},
                                      {"url", *cover},
                                      {"source", "catalog-discovery"}}) {
        if (!image.contains(name)) image[name] = value;
    }
    basic[key] = std::move(image);
    metadata["basic"] = std::move(basic);
    return metadata;
}

Json lightweightCollectionListCoverRow(const Json& row) {
    const auto cover = nullableText(row, "cover_url");
    if (!cover || !isOutsideAddress(*cover)) return row;
    Json copy = row;
    copy["cover_url"] = "";
    copy["metadata_json"] = coverDataFieldsFromRow(row).dump();
    return copy;
}

std::optional<std::string> remoteCoverUrlForRow(const Json& row) {
    const Json metadata = coverDataFieldsFromRow(row);
    const Json& basic = member(metadata, "basic");
    if (!basic.is_object()) return std::nullopt;
    const Json& image = member(basic, imageKey(basic).value_or("image").c_str());
    return thirdPartyImageUrl(image);
}

std::optional<std::string> thirdPartyImageUrl(const Json& image) {
    if (!image.is_object()) return std::nullopt;
    for (const char* key : {"thirdPartyImageUrl", "providerImageUrl", "originalImageUrl", "previewUrl", "url"}) {
        const auto text = nullableText(image, key);
        if (text && isOutsideAddress(*text)) return text;
    }
    return std::nullopt;
}

}  // namespace shelvora::collection
