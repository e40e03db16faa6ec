#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// How the remap compares value maps ({"present": bool, "value": any}) of current, proposed,
// baseline and source values. Kinds are strict: the number 1 and the text "1" differ, so do the
// whole number 1 and the real number 1.0, and null equals only null.
class RemapComparison {
public:
    using Json = nlohmann::ordered_json;

    // Two absent maps are the same whatever "value" they hold; one present and one absent differ.
    static bool same(const Json& a, const Json& b);
    static bool valueSame(const Json& x, const Json& y);
    // "already_applied" when the record holds the proposed value; "ready" when it is as it was
    // previewed; else "stale_preview".
    static std::string checkCurrent(const Json& current, const std::string& currentRevision,
                                    const Json& previewedCurrent, const std::string& previewedRevision,
                                    const Json& proposed);
};

}  // namespace shelvora
