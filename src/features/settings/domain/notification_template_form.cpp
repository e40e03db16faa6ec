#include "features/settings/domain/notification_template_form.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "core/localization/stored_value_names.h"
#include "core/utils/text.h"

namespace shelvora::notification_management {
namespace {

std::string trimmed(std::string_view text) { return std::string(trimUnicodeSpace(text)); }

// The first present text among the keys, else "".
std::string firstText(const Map& record, std::initializer_list<std::string_view> keys) {
    for (const std::string_view key : keys) {
        if (auto text = textOf(fieldOf(record, key))) return *text;
    }
    return {};
}

Map noneUnless(bool present, const std::string& text) { return present ? Map(text) : Map(); }

struct Sample {
    std::string_view variable;
    std::string_view value;
};

constexpr Sample kSamples[] = {
    {"member_name", "Nadia Rahman"},       {"member_id", "M-001"},
    {"item_title", "Clean Code"},          {"due_date", "28 August 2026"},
    {"library_name", "Main Library"},      {"fine_balance", "INR 120.00"},
    {"membership_expiry", "31 December 2026"},
};

std::string sampleOf(std::string_view variable) {
    for (const Sample& sample : kSamples) {
        if (sample.variable == variable) return std::string(sample.value);
    }
    std::string words(variable);
    for (char& c : words) {
        if (c == '_') c = ' ';
    }
    return "Sample " + words;
}

}  // namespace

TemplateFormValues formValuesOf(const Map& notificationTemplate) {
    TemplateFormValues values;
    values.name = textAt(notificationTemplate, "name");
    values.subject = firstText(notificationTemplate, {"subject", "title"});
    values.body = textAt(notificationTemplate, "body");
    values.description = textAt(notificationTemplate, "description");
    values.actionUrl = firstText(notificationTemplate, {"action_url", "actionUrl"});
    values.status = textOf(fieldOf(notificationTemplate, "status")).value_or("active");
    return values;
}

bool isDirty(const Map& notificationTemplate, const TemplateFormValues& values) {
    const TemplateFormValues opened = formValuesOf(notificationTemplate);
    return trimmed(values.name) != trimmed(opened.name) || values.subject != opened.subject ||
           values.body != opened.body || values.description != opened.description ||
           values.actionUrl != opened.actionUrl || values.status != opened.status;
}

Map newTemplate(const std::string& eventKey, const std::string& channel) {
    Map notificationTemplate = Map::object();
    notificationTemplate["name"] = "";
    notificationTemplate["event_key"] = eventKey;
    notificationTemplate["channel"] = channel;
    notificationTemplate["status"] = "active";
    notificationTemplate["subject"] = noneUnless(channel == "email", "");
    notificationTemplate["title"] = noneUnless(channel == "app", "");
    notificationTemplate["body"] = "";
    return notificationTemplate;
}

Map savePayload(const Map& notificationTemplate, const TemplateFormValues& values) {
    const std::string channel = textAt(notificationTemplate, "channel");
    Map payload = Map::object();
    payload["id"] = textOf(fieldOf(notificationTemplate, "id")) ? fieldOf(notificationTemplate, "id") : Map();
    payload["name"] = trimmed(values.name);
    payload["eventKey"] = textAt(notificationTemplate, "event_key");
    payload["channel"] = channel;
    payload["status"] = values.status;
    payload["subject"] = noneUnless(channel == "email", values.subject);
    payload["title"] = noneUnless(channel == "app", values.subject);
    payload["body"] = values.body;
    payload["description"] = trimmed(values.description);
    payload["actionUrl"] = noneUnless(channel == "app", trimmed(values.actionUrl));
    const Map& version = fieldOf(notificationTemplate, "version");
    if (!payload["id"].is_null() && version.is_number_integer()) payload["version"] = version;
    return payload;
}

Map previewPayload(const Map& notificationTemplate, const TemplateFormValues& values) {
    const std::string channel = textAt(notificationTemplate, "channel");
    Map payload = Map::object();
    // The name too: the local store checks a preview as it checks a save, name included.
    payload["name"] = trimmed(values.name);
    payload["eventKey"] = textAt(notificationTemplate, "event_key");
    payload["channel"] = channel;
    payload["subject"] = noneUnless(channel == "email", values.subject);
    payload["title"] = noneUnless(channel == "app", values.subject);
    payload["body"] = values.body;
    payload["actionUrl"] = noneUnless(channel == "app", trimmed(values.actionUrl));
    return payload;
}

Map testPayload(const Map& notificationTemplate, const TemplateFormValues& values) {
    Map payload = savePayload(notificationTemplate, values);
    for (const char* key : {"title", "description", "actionUrl", "version"}) payload.erase(key);
    return payload;
}

std::vector<std::string> eventVariables(const Map& events, std::string_view eventKey) {
    std::vector<std::string> variables;
    if (!events.is_array()) return variables;
    for (const Map& event : events) {
        if (textAt(event, "key") != eventKey) continue;
        const Map& list = fieldOf(event, "variables");
        if (list.is_array()) {
            for (const Map& name : list) {
                if (auto text = textOf(name)) variables.push_back(*text);
            }
        }
        break;
    }
    return variables;
}

std::string previewText(std::string_view text, const std::vector<std::string>& variables) {
    std::string result(text);
    for (const std::string& variable : variables) {
        const std::string placeholder = "{" + variable + "}";
        const std::string sample = sampleOf(variable);
        std::size_t at = 0;
        while ((at = result.find(placeholder, at)) != std::string::npos) {
            result.replace(at, placeholder.size(), sample);
            at += sample.size();
        }
    }
    return result;
}

std::string withPlaceholder(std::string_view body, std::string_view variable) {
    std::string result(body);
    if (!result.empty()) result += ' ';
    result += '{';
    result += variable;
    result += '}';
    return result;
}

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    // Every byte that does not continue a sequence starts a code point.
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::size_t userPerceivedCharacters(std::string_view text) {
    if (text.empty()) return 0;
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    // One iterator per thread: a keystroke in a long message must not build the rules again.
    thread_local std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!characters || U_FAILURE(status)) return static_cast<std::size_t>(unicode.countChar32());
    characters->setText(unicode);
    std::size_t count = 0;
    for (std::int32_t at = characters->next(); at != icu::BreakIterator::DONE; at = characters->next()) ++count;
    return count;
}

int smsParts(std::string_view text) {
    if (text.empty()) return 0;
    bool gsm = true;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) gsm = false;
    }
    const std::size_t length = codePointCount(text);
    const std::size_t single = gsm ? 160 : 70;
    const std::size_t part = gsm ? 153 : 67;
    if (length <= single) return 1;
    return static_cast<int>((length + part - 1) / part);
}

std::string templateSubtitle(const Map& notificationTemplate, AppLanguage language) {
    return storedValueName(StoredVocabulary::NotificationChannel, textAt(notificationTemplate, "channel"), language) +
           " - " +
           storedValueName(StoredVocabulary::NotificationEvent, textAt(notificationTemplate, "event_key"), language) +
           " - v" + textAt(notificationTemplate, "version");
}

std::string templateShownName(const Map& notificationTemplate, AppLanguage language) {
    const std::string name = textAt(notificationTemplate, "name");
    const std::string event = textAt(notificationTemplate, "event_key");
    const std::string channel = textAt(notificationTemplate, "channel");
    std::string given = event;
    std::replace(given.begin(), given.end(), '_', ' ');
    given += " - " + toUpperAscii(channel);
    if (trim(name) != given) return name;
    const auto eventName = knownStoredValueName(StoredVocabulary::NotificationEvent, event, language);
    const auto channelName = knownStoredValueName(StoredVocabulary::NotificationChannel, channel, language);
    if (!eventName || !channelName) return name;
    return std::string(*eventName) + " - " + std::string(*channelName);
}

std::vector<Map> templatesOfChannel(const Map& templates, std::string_view channel) {
    std::vector<Map> shown;
    if (!templates.is_array()) return shown;
    for (const Map& entry : templates) {
        if (textAt(entry, "channel") == channel) shown.push_back(entry);
    }
    return shown;
}

}  // namespace shelvora::notification_management
