#include "core/database/sqlite/modules/library_cards/card_preview_samples.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>

#include "core/database/sqlite/modules/library_cards/card_templates.h"
#include "core/utils/text.h"

namespace shelvora::library_cards {
namespace {

constexpr std::array<std::string_view, 12> kCardSampleKeys = {
    "organization_name", "member_name", "membership_no", "barcode",    "member_photo", "member_type",
    "membership_plan",   "email",       "phone",         "address",    "expiry_date",  "join_date"};

// Fields read from the member rows, by key: the value expression over the members joined to
// their type and plan. Every other key (also "address") is a custom member field.
std::optional<std::string_view> cardMemberExpression(std::string_view key) {
    static const std::map<std::string_view, std::string_view> expressions = {
        {"member_name", "COALESCE(NULLIF(TRIM(m.full_name), ''), '')"},
        {"full_name", "COALESCE(NULLIF(TRIM(m.full_name), ''), '')"},
        {"name", "COALESCE(NULLIF(TRIM(m.full_name), ''), '')"},
        {"membership_no", "COALESCE(NULLIF(TRIM(m.library_card_number), ''), '')"},
        {"library_card_number", "COALESCE(NULLIF(TRIM(m.library_card_number), ''), '')"},
        {"member_id", "COALESCE(NULLIF(TRIM(m.library_card_number), ''), '')"},
        {"barcode", "COALESCE(NULLIF(TRIM(m.library_card_number), ''), m.id)"},
        {"email", "COALESCE(NULLIF(TRIM(m.email), ''), '')"},
        {"phone", "COALESCE(NULLIF(TRIM(m.phone), ''), '')"},
        {"expiry_date", "COALESCE(NULLIF(TRIM(m.membership_expiry_date), ''), '')"},
        {"membership_expiry_date", "COALESCE(NULLIF(TRIM(m.membership_expiry_date), ''), '')"},
        {"join_date", "COALESCE(NULLIF(TRIM(m.membership_start_date), ''), NULLIF(TRIM(m.joined_at), ''), '')"},
        {"joined_at", "COALESCE(NULLIF(TRIM(m.membership_start_date), ''), NULLIF(TRIM(m.joined_at), ''), '')"},
        {"membership_start_date",
         "COALESCE(NULLIF(TRIM(m.membership_start_date), ''), NULLIF(TRIM(m.joined_at), ''), '')"},
        {"member_type", "COALESCE(NULLIF(TRIM(mt.name), ''), '')"},
        {"membership_plan", "COALESCE(NULLIF(TRIM(mp.name), ''), '')"},
    };
    const auto found = expressions.find(key);
    if (found == expressions.end()) return std::nullopt;
    return found->second;
}

struct CardSampleFound {
    std::string shortest;
    std::string longest;
    std::string ideal;
};

Json cardSampleOf(const CardSampleFound& found) {
    if (found.shortest.empty() && found.longest.empty() && found.ideal.empty()) {
        return Json{{"ideal", "*"}, {"min", "*"}, {"max", "*"}};
    }
    const auto first = [](const std::string& a, const std::string& b, const std::string& c) {
        return !a.empty() ? a : (!b.empty() ? b : (!c.empty() ? c : std::string("*")));
    };
    return Json{{"ideal", first(found.ideal, found.shortest, found.longest)},
                {"min", first(found.shortest, found.ideal, found.longest)},
                {"max", first(found.longest, found.ideal, found.shortest)}};
}

// The shortest, longest and typical values of one field, gathered in one pass over its values:
// for every length (in characters, as the engine counts them) the smallest and largest value.
// Shortest: the smallest value of the least length; longest: the largest of the greatest length;
// ideal: the smallest value among the lengths nearest the average length.
class CardLengthSampler {
public:
    void add(std::string_view value) {
        if (value.empty()) return;
        const long long length = characters(value);
        _sum += length;
        ++_count;
        auto [at, added] = _byLength.try_emplace(length, Extremes{std::string(value), std::string(value)});
        if (added) return;
        if (value < at->second.smallest) at->second.smallest = value;
        if (value > at->second.largest) at->second.largest = value;
    }

    CardSampleFound result() const {
        CardSampleFound found;
        if (_byLength.empty()) return found;
        found.shortest = trim(_byLength.begin()->second.smallest);
        found.longest = trim(_byLength.rbegin()->second.largest);
        const double average = static_cast<double>(_sum) / static_cast<double>(_count);
        std::optional<double> nearest;
        for (const auto& [length, extremes] : _byLength) {
            const double distance = std::fabs(static_cast<double>(length) - average);
            if (!nearest || distance < *nearest) {
                nearest = distance;
                found.ideal = extremes.smallest;
            } else if (distance == *nearest && extremes.smallest < found.ideal) {
                found.ideal = extremes.smallest;
            }
        }
        found.ideal = trim(found.ideal);
        return found;
    }

private:
    struct Extremes {
        std::string smallest;
        std::string largest;
    };
    static long long characters(std::string_view text) {
        long long count = 0;
        for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        return count;
    }

    std::map<long long, Extremes> _byLength;
    long long _sum = 0;
    long long _count = 0;
};

// One pass over the source rows reads every expression once per row.
std::vector<CardSampleFound> cardSampleValues(sqlite::Connection& db, const std::vector<std::string>& expressions,
                                              const std::string& source, const sqlite::Params& sourceParams) {
    std::vector<CardSampleFound> found(expressions.size());
    if (expressions.empty()) return found;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < expressions.size(); ++i) sql += (i ? ", " : "") + expressions[i];
    std::vector<CardLengthSampler> samplers(expressions.size());
    auto statement = db.prepare(sql + " " + source);
    statement.bind(sourceParams);
    while (statement.step()) {
        for (std::size_t i = 0; i < expressions.size(); ++i) {
            if (!statement.isNull(static_cast<int>(i))) samplers[i].add(statement.columnTextView(static_cast<int>(i)));
        }
    }
    for (std::size_t i = 0; i < expressions.size(); ++i) found[i] = samplers[i].result();
    return found;
}

std::string cardOrganizationName(sqlite::Connection& db, const std::string& tenant) {
    if (db.tableExists("tenants")) {
        const auto row = db.queryOne("SELECT name FROM tenants WHERE id = ?", {tenant});
        if (row && !trimmedMember(*row, "name").empty()) return trimmedMember(*row, "name");
    }
    if (db.tableExists("library_info")) {
        const auto row = db.queryOne("SELECT name FROM library_info ORDER BY rowid LIMIT 1");
        if (row && !trimmedMember(*row, "name").empty()) return trimmedMember(*row, "name");
    }
    return "";
}

Json cardPhotoRow(sqlite::Connection& db, const std::string& tenant, bool withImage) {
    const auto row = db.queryOne(std::string("SELECT id, profile_image FROM members WHERE tenant_id = ? AND ") +
                                     (withImage ? "TRIM(COALESCE(profile_image, '')) <> '' "
                                                : "TRIM(COALESCE(profile_image, '')) = '' ") +
                                     "ORDER BY created_at LIMIT 1",
                                 {tenant});
    if (!row) return Json();
    Json photo = *row;
    photo["profile_image_url"] = photo.value("profile_image", Json());
    return photo;
}

}  // namespace

bool isSafePreviewField(std::string_view key) {
    if (key.empty()) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == ':' || c == '-';
    });
}

Json refreshPreviewSamples(const CardScope& scope, const std::vector<std::string>& extraKeys) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> keys(kCardSampleKeys.begin(), kCardSampleKeys.end());
    for (const auto& given : extraKeys) {
        const std::string key = trim(given);
        if (!isSafePreviewField(key) || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(key);
    }

    sqlite::Connection& db = scope.db;
    const bool haveMembers = db.tableExists("members");
    const bool haveTypes = db.tableExists("member_types");
    const bool havePlans = db.tableExists("membership_plans");
    const bool haveFields = db.tableExists("member_field_values");
    std::map<std::string, CardSampleFound> found;

    std::vector<std::string> memberKeys;
    std::vector<std::string> memberExpressions;
    for (const auto& key : keys) {
        if (key == "organization_name" || key == "member_photo") continue;
        const auto expression = cardMemberExpression(key);
        if (!expression) continue;
        const bool missingJoin = (key == "member_type" && !haveTypes) || (key == "membership_plan" && !havePlans);
        memberKeys.push_back(key);
        memberExpressions.emplace_back(missingJoin ? std::string_view("''") : *expression);
    }
    long long memberCount = 0;
    if (haveMembers) {
        std::string source = "FROM members m ";
        if (haveTypes) source += "LEFT JOIN member_types mt ON mt.id = m.member_type_id ";
        if (havePlans) source += "LEFT JOIN membership_plans mp ON mp.id = m.membership_plan_id ";
        source += "WHERE m.tenant_id = ?1";
        const auto values = cardSampleValues(db, memberExpressions, source, {scope.tenant});
        for (std::size_t i = 0; i < memberKeys.size(); ++i) found[memberKeys[i]] = values[i];
        memberCount = db.queryValue("SELECT COUNT(*) FROM members WHERE tenant_id = ?", {scope.tenant})->toJson().get<long long>();
    }

    Json fields = Json::object();
    const std::string organization = cardOrganizationName(db, scope.tenant);
    for (const auto& key : keys) {
        if (key == "organization_name") {
            const std::string value = organization.empty() ? "*" : organization;
            fields[key] = Json{{"ideal", value}, {"min", value}, {"max", value}};
        } else if (key == "member_photo") {
            fields[key] = cardSampleOf({});
        } else if (found.contains(key)) {
            fields[key] = cardSampleOf(found[key]);
        } else if (haveFields) {
            const auto values = cardSampleValues(db, {"COALESCE(NULLIF(TRIM(display_value), ''), '')"},
                                             "FROM member_field_values WHERE tenant_id = ?1 AND field_key = ?2",
                                             {scope.tenant, key});
            fields[key] = cardSampleOf(values.front());
        } else {
            fields[key] = cardSampleOf({});
        }
    }

    const Json withImage = haveMembers ? cardPhotoRow(db, scope.tenant, true) : Json();
    const Json withoutImage = haveMembers ? cardPhotoRow(db, scope.tenant, false) : Json();
    Json members = Json::object();
    for (const char* mode : {"ideal", "min", "max"}) {
        const bool prefersImage = std::string_view(mode) != "min";
        const Json& preferred = prefersImage ? withImage : withoutImage;
        const Json& other = prefersImage ? withoutImage : withImage;
        Json sample = preferred.is_object() ? preferred : (other.is_object() ? other : Json::object());
        const auto value = [&](const char* key) {
            const Json& field = fields[key];
            const std::string text = field.value(mode, "");
            return !text.empty() ? text : field.value("ideal", std::string("*"));
        };
        sample["id"] = std::string("preview-") + mode;
        sample["name"] = value("member_name");
        sample["full_name"] = value("member_name");
        sample["member_id"] = value("membership_no");
        sample["library_card_number"] = value("membership_no");
        sample["barcode"] = value("barcode");
        for (const char* key : {"member_type", "membership_plan", "email", "phone", "address"}) sample[key] = value(key);
        sample["membership_expiry_date"] = value("expiry_date");
        members[mode] = std::move(sample);
    }

    Json answer = Json::object();
    answer["fields"] = std::move(fields);
    answer["members"] = std::move(members);
    answer["photos"] = Json{{"with_image", withImage}, {"without_image", withoutImage}};
    answer["member_count"] = memberCount;
    answer["field_count"] = keys.size();
    answer["duration_ms"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    answer["refreshed_at"] = scope.now;

    Json stored = settings(scope);
    stored["preview_sample_data"] = answer;
    writeSettings(scope, stored, scope.now);
    return answer;
}

}  // namespace shelvora::library_cards
