#include "features/collection_manager/domain/add_item_donation.h"

#include <algorithm>

#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

std::string donationText(const Json& donation, const char* key) {
    if (!donation.is_object() || !donation.contains(key)) return {};
    const Json& value = donation[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

}  // namespace

std::string donationItemType(const Json& donation) { return toLowerAscii(trim(donationText(donation, "item_type"))); }

long long donationCopyCount(const Json& donation) {
    const std::string text = trim(donationText(donation, "quantity"));
    long long quantity = 1;
    try {
        std::size_t used = 0;
        const long long parsed = std::stoll(text, &used);
        if (used == text.size()) quantity = parsed;
    } catch (const std::exception&) {
        // An absent or unreadable quantity is one copy.
    }
    return std::clamp<long long>(quantity, 1, kDonationMaximumCopies);
}

Json applyDonationToValues(Json values, const Json& donation) {
    Json& shared = values["copyFields"]["standard"];
    if (!shared.is_object()) shared = Json::object();
    shared["acquisitionSource"] = "Donation";
    shared["vendor"] = donationText(donation, "party_name");
    std::string remarks;
    for (const char* key : {"description", "notes"}) {
        const std::string part = donationText(donation, key);
        if (trim(part).empty()) continue;
        remarks += remarks.empty() ? part : " \u2014 " + part;
    }
    shared["remarks"] = remarks;
    Json& basic = values["dataFields"]["basic"];
    if (!basic.is_object()) basic = Json::object();
    basic["title"] = donationText(donation, "item_title");
    const long long count = donationCopyCount(donation);
    values["copyCount"] = count;
    Json rows = Json::array();
    // Looked up again: adding the data fields may have moved the shared values' map.
    const Json& sharedValues = values["copyFields"]["standard"];
    for (long long i = 0; i < count; ++i) rows.push_back(sharedValues);
    values["copyRows"] = rows;
    return values;
}

}  // namespace shelvora
