#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

// Cover values of catalogue rows: the image entry of a basic group and the outside cover address
// of a catalogue record, as the item rows show them.
namespace shelvora::collection {

// The image key of a basic group: the first present of coverImage, itemImage, primaryImage,
// artworkImage (even with a null value); none otherwise.
std::optional<std::string> imageKey(const Json& basic);
// The cover path of a basic group's image value (under its image key, else "image"): a map's
// localPath, else its storagePath; a text as it is.
std::optional<std::string> coverUrl(const Json& basic);

// Whether the trimmed text begins with "http://" or "https://".
bool isOutsideAddress(const std::string& text);

// The row's decoded metadata_json; when its trimmed cover_url is an outside address, the basic
// group's image map gains thirdPartyImageUrl, url and source "catalog-discovery" where absent.
Json coverDataFieldsFromRow(const Json& row);
// A list row never carries an outside address in cover_url: such a row comes back with cover_url
// empty and metadata_json holding coverDataFieldsFromRow; other rows unchanged.
Json lightweightCollectionListCoverRow(const Json& row);
// The first outside address among the image map's thirdPartyImageUrl, providerImageUrl,
// originalImageUrl, previewUrl and url (of coverDataFieldsFromRow); none otherwise.
std::optional<std::string> remoteCoverUrlForRow(const Json& row);
// The first outside address among an image map's thirdPartyImageUrl, providerImageUrl,
// originalImageUrl, previewUrl and url; none otherwise.
std::optional<std::string> thirdPartyImageUrl(const Json& image);

}  // namespace shelvora::collection
