#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the notification management page, its templates and its rules: one constant
// table per language.
struct NotificationManagementTexts {
    std::string_view title;
    std::string_view refresh;
    std::string_view loadFailed;
    std::string_view sections[5];  // Templates, Events and rules, Gateways, Usage, History
    std::string_view sectionDenied;
    // Templates
    std::string_view appTitle;
    std::string_view appCloudOnly;
    std::string_view createTemplate;
    std::string_view noTemplates;
    std::string_view event;
    std::string_view channel;
    std::string_view cancel;
    std::string_view save;
    std::string_view editTemplate;
    std::string_view templateName;
    std::string_view status;
    std::string_view active;
    std::string_view inactive;
    std::string_view description;
    std::string_view subject;
    std::string_view heading;
    std::string_view actionLink;
    std::string_view message;
    std::string_view placeholders;
    std::string_view characters;  // "Characters: "
    std::string_view smsParts;    // " · SMS parts: "
    std::string_view testEmail;
    std::string_view testMobile;
    std::string_view sendTest;
    std::string_view preview;
    std::string_view restoreDefault;
    std::string_view restoreConfirm;
    std::string_view restore;
    // Events and rules
    std::string_view rulesNote;
    std::string_view eventColumn;
    std::string_view channels[4];  // App, Email, SMS, WhatsApp
    std::string_view templates;
    std::string_view noEvents;
    std::string_view saveRules;
    std::string_view saving;
};

const NotificationManagementTexts& notificationManagementTexts(AppLanguage language);

}  // namespace shelvora
