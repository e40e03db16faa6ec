#include "core/database/sqlite/modules/members/member_email.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/database/sqlite/modules/members/stationary_settings.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::members {

namespace {

constexpr long long kEmailCandidateLimit = 10000;

bool isAsciiLowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string settingsText(const Json& settings, const char* key, const char* fallback) {
    const Json value = settings.value(key, Json(fallback));
    return value.is_string() ? value.get<std::string>() : fallback;
}

}  // namespace

std::string cleanEmailSeparator(const Json& value) {
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    if (!text.empty() && (text[0] == '.' || text[0] == '-' || text[0] == '_')) return text.substr(0, 1);
    return ".";
}

std::string cleanLocalDomainBase(const Json& value) {
    std::string text =
        value.is_null() ? "library" : toLowerAscii(trim(value.is_string() ? value.get<std::string>() : value.dump()));
    for (const char* suffix : {".local", ".auto"}) {
        if (endsWith(text, suffix)) {
            text.resize(text.size() - std::string_view(suffix).size());
            break;
        }
    }
    std::string cleaned;
    for (const char c : text) {
        const char kept = isAsciiLowerOrDigit(c) || c == '-' ? c : '-';
        if (kept == '-' && !cleaned.empty() && cleaned.back() == '-') continue;
        cleaned.push_back(kept);
    }
    while (!cleaned.empty() && cleaned.front() == '-') cleaned.erase(0, 1);
    while (!cleaned.empty() && cleaned.back() == '-') cleaned.pop_back();
    return cleaned.empty() ? "library" : cleaned;
}

std::string cleanGeneratedEmailDomainSuffix(const Json& value) {
    std::string text = toLowerAscii(trim(value.is_string() ? value.get<std::string>() : ""));
    if (startsWith(text, ".")) text.erase(0, 1);
    return text == "auto" ? "auto" : "local";
}

std::string cleanEmailLocalPart(std::string_view text, std::string_view separator) {
    const std::string sep = cleanEmailSeparator(Json(std::string(separator)));
    std::string cleaned;
    bool pendingSeparator = false;
    for (const char c : toLowerAscii(text)) {
        if (isAsciiLowerOrDigit(c)) {
            if (pendingSeparator && !cleaned.empty()) cleaned += sep;
            pendingSeparator = false;
            cleaned.push_back(c);
        } else {
            pendingSeparator = true;
        }
    }
    return cleaned;
}

Json normalizeMemberEmailSettings(const Json& value) {
    Json stored = jsonObject(value);
    if (stored.contains("member_email")) stored = jsonObject(stored["member_email"]);
    Json settings = Json::object();
    settings["mode"] = textAt(stored, "mode").value_or("") == "auto" ? "auto" : "manual";
    settings["domain_base"] = cleanLocalDomainBase(stored.value("domain_base", Json(nullptr)));
    settings["domain_suffix"] = cleanGeneratedEmailDomainSuffix(stored.value("domain_suffix", Json(nullptr)));
    settings["source"] = textAt(stored, "source").value_or("") == "member_id" ? "member_id" : "name";
    settings["separator"] = cleanEmailSeparator(stored.value("separator", Json(nullptr)));
    settings["serial_digits"] = std::clamp(wholeNumberText(stored.value("serial_digits", Json(nullptr))).value_or(0), 0LL, 8LL);
    return settings;
}

Json memberEmailSettingsFor(sqlite::Connection& db, std::string_view organization) {
    return normalizeMemberEmailSettings(readStationarySettings(db, organization).value("member_email", Json(nullptr)));
}

namespace {

// The local part without a serial: the cleaned name or member ID, else the type's code or name.
std::string memberEmailBase(const Json& settings, const Json& memberType, const Json& values) {
    const bool byMemberId = settingsText(settings, "source", "name") == "member_id";
    std::string base = textAt(values, byMemberId ? "library_card_number" : "full_name").value_or("");
    if (base.empty()) {
        if (const auto code = textAt(memberType, "code")) {
            base = *code;
        } else {
            base = textAt(memberType, "name").value_or("member");
        }
    }
    std::string local = cleanEmailLocalPart(base, settingsText(settings, "separator", "."));
    return local.empty() ? "member" : local;
}

std::string memberEmailDomain(const Json& settings) {
    return cleanLocalDomainBase(settings.value("domain_base", Json("library"))) + "." +
           cleanGeneratedEmailDomainSuffix(settings.value("domain_suffix", Json("local")));
}

// How a serial is written after the local part: the separator, then the number padded with zeros
// to the settings' digits.
struct SerialForm {
    std::string separator;
    std::size_t digits = 0;

    explicit SerialForm(const Json& settings)
        : separator(cleanEmailSeparator(settings.value("separator", Json(".")))),
          digits(static_cast<std::size_t>(settings.value("serial_digits", 0LL))) {}

    std::string number(long long serial) const {
        std::string text = std::to_string(serial);
        if (digits >= 1 && text.size() < digits) text.insert(0, digits - text.size(), '0');
        return text;
    }

    // The serial whose candidate `address` is (0 for the bare address), if it is one below the limit.
    std::optional<long long> serialOf(std::string_view address, std::string_view base, std::string_view domain) const {
        if (address.size() < base.size() + domain.size() || !address.starts_with(base) || !address.ends_with(domain)) {
            return std::nullopt;
        }
        const auto middle = address.substr(base.size(), address.size() - base.size() - domain.size());
        if (middle.empty()) return 0;
        if (!middle.starts_with(separator)) return std::nullopt;
        const auto text = middle.substr(separator.size());
        // Below the limit no written serial is longer than the widest padding.
        if (text.empty() || text.size() > 8 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        const long long serial = std::stoll(std::string(text));
        if (serial < 1 || serial >= kEmailCandidateLimit || number(serial) != text) return std::nullopt;
        return serial;
    }
};

// The address of one candidate: the local part, for a serial above zero the separator and the
// serial, then "@" and the domain (`domain` given with its "@").
std::string candidateEmail(const std::string& base, const std::string& domain, const SerialForm& form, long long serial) {
    return (serial > 0 ? base + form.separator + form.number(serial) : base) + domain;
}

}  // namespace

std::string formatMemberEmail(const Json& settings, const Json& memberType, const Json& values, long long serial) {
    return candidateEmail(memberEmailBase(settings, memberType, values), "@" + memberEmailDomain(settings),
                          SerialForm(settings), serial);
}

std::string generateMemberEmail(sqlite::Connection& db, const Json& memberType, const Json& values,
                                const Json& settings) {
    const std::string base = memberEmailBase(settings, memberType, values);
    const std::string domain = "@" + memberEmailDomain(settings);
    const SerialForm form(settings);
    // The candidates are the bare local part and the local part, the separator and a serial, so the
    // taken ones are the bare address and one range of the LOWER(email) index (":" sorts right
    // after the digits): one statement however many members share the name. Two searches joined
    // by UNION ALL read the addresses from the index alone; an OR of the two looks up every
    // user's row. Each address read
    // marks the serial it is the candidate of, if any; thousands of members sharing a local part
    // (every name without Latin letters is "member") cost one pass over their addresses, not a
    // set of them walked once per candidate.
    const std::string serialStart = base + form.separator;
    std::vector<bool> taken(static_cast<std::size_t>(kEmailCandidateLimit), false);
    sqlite::Statement read = db.prepare(
        "SELECT LOWER(email) AS address FROM users WHERE LOWER(email) = ? "
        "UNION ALL SELECT LOWER(email) FROM users WHERE LOWER(email) >= ? AND LOWER(email) < ?");
    read.bind({base + domain, serialStart + "0", serialStart + ":"});
    while (read.step()) {
        if (read.isNull(0)) continue;
        if (const auto serial = form.serialOf(read.columnTextView(0), base, domain)) {
            taken[static_cast<std::size_t>(*serial)] = true;
        }
    }
    // The local part and domain are the same for every candidate: only the serial changes.
    for (long long serial = 0; serial < kEmailCandidateLimit; ++serial) {
        if (!taken[static_cast<std::size_t>(serial)]) return candidateEmail(base, domain, form, serial);
    }
    throw refusalError(RefusalCode::member_email_generation_failed);
}

bool emailExists(sqlite::Connection& db, std::string_view address) {
    return db.queryOne("SELECT 1 FROM users WHERE LOWER(email) = ? LIMIT 1", {toLowerAscii(address)}).has_value();
}

bool isGeneratedMemberEmail(std::string_view address) {
    const std::string text = toLowerAscii(trim(address));
    return endsWith(text, ".local") || endsWith(text, ".auto");
}

}  // namespace shelvora::members
