#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/localization/app_language.h"
#include "features/settings/domain/notification_rules.h"

namespace shelvora::notification_management {

// What the template editor's fields hold; "subject" is the e-mail subject or the app heading.
struct TemplateFormValues {
    std::string name;
    std::string subject;
    std::string body;
    std::string description;
    std::string actionUrl;
    std::string status = "active";
};

// The fields as a template opens: "subject" else "title", "action_url" else "actionUrl",
// "status" else "active", the others empty when absent.
TemplateFormValues formValuesOf(const Map& notificationTemplate);
// Whether any field differs from the template as opened (the name compared trimmed).
bool isDirty(const Map& notificationTemplate, const TemplateFormValues& values);

// A new, unsaved template of the event and channel.
Map newTemplate(const std::string& eventKey, const std::string& channel);

// What "Save" sends: the template's id and "version" (so that a save over a colleague's newer
// copy is refused), the trimmed name and description, the subject as "subject" for e-mail or
// "title" for app, and the app's trimmed action link.
Map savePayload(const Map& notificationTemplate, const TemplateFormValues& values);
// What "Preview" sends: the save's text fields without id, status and description.
Map previewPayload(const Map& notificationTemplate, const TemplateFormValues& values);
// The unsaved template a test message is rendered from.
Map testPayload(const Map& notificationTemplate, const TemplateFormValues& values);

// The placeholder names the event's templates may use; empty for an unknown event.
std::vector<std::string> eventVariables(const Map& events, std::string_view eventKey);
// The text with each of the variables' placeholders replaced by its sample value ("Sample " and
// the name with blanks for a variable without one); other placeholders stay as typed.
std::string previewText(std::string_view text, const std::vector<std::string>& variables);
// The message with the placeholder of `variable` appended, after one blank unless it is empty.
std::string withPlaceholder(std::string_view body, std::string_view variable);

// Unicode code points of UTF-8 text.
std::size_t codePointCount(std::string_view text);
// User-perceived characters (grapheme clusters) of UTF-8 text.
std::size_t userPerceivedCharacters(std::string_view text);
// SMS parts as the editor counts them: 0 for no text; 160 code points in one part (153 a part
// beyond) while every code point is below 128, else 70 (67 a part beyond).
int smsParts(std::string_view text);

// The list row's subtitle: the channel's and event's names in the language, " - " between, then
// " - v" and the version. Unknown keys show as stored.
std::string templateSubtitle(const Map& notificationTemplate, AppLanguage language);
// The list row's title: a name the store gave by default ("item issued - SMS") reads as the
// event's and channel's names in the language; a name a librarian typed stays as typed.
std::string templateShownName(const Map& notificationTemplate, AppLanguage language);
// The templates of a channel, in the overview's order.
std::vector<Map> templatesOfChannel(const Map& templates, std::string_view channel);

}  // namespace shelvora::notification_management
