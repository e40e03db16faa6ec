#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/sqlite/modules/library_cards/card_scope.h"
#include "core/database/sqlite/modules/library_cards/card_values.h"

namespace shelvora::library_cards {

// Whether an extra field key may be sampled: ASCII letters, digits, "_", ".", ":" and "-" only.
bool isSafePreviewField(std::string_view key);

// The shortest, longest and typical values of one field, gathered value by value: for every length
// (in characters, as the engine counts them) the smallest and largest value. Shortest: the
// smallest value of the least length; longest: the largest of the greatest length; ideal: the
// smallest value among the lengths nearest the average length.
class CardLengthSampler {
public:
    // Blank values do not count.
    void add(std::string_view value);
    // {"ideal", "min", "max"}; "*" for each when no value was added.
    Json sample() const;

private:
    struct Extremes {
        std::string smallest;
        std::string largest;
    };
    std::map<long long, Extremes> _byLength;
    long long _sum = 0;
    long long _count = 0;
};

// For every standard card field and each safe extra key: an "ideal" value of typical length, the
// shortest and the longest among the organization's members ("*" where none has one), three
// sample members built from them, the photo rows and the member count. The members are read in
// slices of 20,000 (every member field at once), then each custom field's values in slices over
// its index, so the caller can let go of the store between slices; finish() builds the answer,
// stores it in the card settings under "preview_sample_data" and returns it.
class CardPreviewSampling {
public:
    explicit CardPreviewSampling(const std::vector<std::string>& extraKeys);

    // Reads the next slice; false once everything is read.
    bool readSlice(const CardScope& scope);
    Json finish(const CardScope& scope);

private:
    bool readMemberSlice(const CardScope& scope);
    bool readCustomSlice(const CardScope& scope, std::size_t index);

    std::chrono::steady_clock::time_point _started;
    std::vector<std::string> _keys;
    std::vector<std::string> _memberKeys;
    std::vector<std::string> _customKeys;
    std::vector<CardLengthSampler> _memberSamplers;
    std::vector<CardLengthSampler> _customSamplers;
    std::string _memberSql;
    // 0: not started, 1: members, 2 + n: the n-th custom field.
    std::size_t _stage = 0;
    bool _haveMembers = false;
    bool _haveFields = false;
    // Where the last slice ended: (value, member id) of a custom field, ("", id) of the members.
    std::optional<std::pair<std::string, std::string>> _cursor;
};

}  // namespace shelvora::library_cards
