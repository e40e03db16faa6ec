#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the communication centre's usage, gateways and delivery history: one constant
// table per language.
struct NotificationDeliveryTexts {
    // Usage
    std::string_view providerManaged;
    std::string_view unlimited;
    std::string_view remaining;
    std::string_view freeAllowance;
    std::string_view purchasedCredits;
    std::string_view used;
    std::string_view creditsExhausted;
    std::string_view creditsLow;
    // Gateways
    std::string_view gatewaysLocalNote;
    std::string_view emailGateway;
    std::string_view smsGateway;
    std::string_view whatsAppGateway;
    std::string_view notConfigured;
    std::string_view verified;
    std::string_view needsVerification;
    std::string_view configureGateway;
    std::string_view gatewayType;
    std::string_view typePlatform;
    std::string_view typeSmtp;
    std::string_view typeApi;
    std::string_view typeMetaCloud;
    std::string_view provider;
    std::string_view host;
    std::string_view port;
    std::string_view encryption;
    std::string_view username;
    std::string_view password;
    std::string_view fromName;
    std::string_view fromEmail;
    std::string_view url;
    std::string_view method;
    std::string_view apiToken;
    std::string_view metaToken;
    std::string_view apiKey;
    std::string_view apiKeyHeader;
    std::string_view senderId;
    std::string_view senderParameter;
    std::string_view recipientParameter;
    std::string_view messageParameter;
    std::string_view subjectParameter;
    std::string_view headersJson;
    std::string_view parametersJson;
    std::string_view phoneNumberId;
    std::string_view businessAccountId;
    std::string_view apiVersion;
    std::string_view templatesJson;
    std::string_view testRecipient;
    std::string_view metaTemplatesNote;
    std::string_view savedSecret;
    std::string_view jsonError;
    std::string_view testConnection;
    std::string_view encryptionNone;
    std::string_view encryptionTls;
    std::string_view encryptionStartTls;
    // Why "Send test message" cannot run yet.
    std::string_view sendTestNeedsPermission;
    std::string_view sendTestNeedsSave;
    std::string_view sendTestNeedsVerification;
    std::string_view sendTestNeedsRecipient;
    // History
    std::string_view searchHint;
    std::string_view allChannels;
    std::string_view allStatuses;
    std::string_view allEvents;
    std::string_view sortBy;
    std::string_view sortDateTime;
    std::string_view sortSentTime;
    std::string_view sortMember;
    std::string_view newestFirst;
    std::string_view oldestFirst;
    std::string_view dateRange;
    std::string_view clearDateRange;
    std::string_view noDeliveries;
    std::string_view member;
    std::string_view recipient;
    std::string_view templateName;
    std::string_view attempts;
    std::string_view providerName;
    std::string_view failureReason;
};

const NotificationDeliveryTexts& notificationDeliveryTexts(AppLanguage language);

}  // namespace shelvora
