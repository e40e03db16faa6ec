#include "features/members/domain/member_generation_settings.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/members/member_email.h"
#include "core/database/sqlite/modules/members/member_id_numbering.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using GenerationJson = nlohmann::ordered_json;

constexpr const char* kManualEntryPreview = "Manual entry";

GenerationJson memberTypeCodeSource(const MemberType* type) {
    if (!type) return GenerationJson(nullptr);
    return GenerationJson{{"code", type->code}, {"name", type->name}};
}

std::string firstDigitRun(const std::string& text) {
    const auto start = std::find_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const auto end = std::find_if(start, text.end(), [](char c) { return c < '0' || c > '9'; });
    return std::string(start, end);
}

std::string generatedEmailAddress(const MemberEmailSettings& settings, std::string_view sample) {
    std::string local = cleanEmailLocalPart(sample, settings.separator);
    if (local.empty()) local = "member";
    return local + "@" + cleanLocalDomainBase(settings.domainBase) + "." +
           cleanGeneratedEmailDomainSuffix(settings.domainSuffix);
}

}  // namespace

MemberIdSettings cleanMemberIdSettings(const MemberIdSettings& settings) {
    MemberIdSettings cleaned = settings;
    cleaned.prefix = members::cleanMemberIdText(GenerationJson(settings.prefix));
    cleaned.postfix = members::cleanMemberIdText(GenerationJson(settings.postfix));
    cleaned.separator = members::cleanMemberIdSeparator(GenerationJson(settings.separator));
    cleaned.startingNumber = std::max(1LL, settings.startingNumber);
    cleaned.totalDigits = std::clamp(settings.totalDigits, 1LL, 12LL);
    cleaned.memberTypeChars = std::clamp(settings.memberTypeChars, 1LL, 8LL);
    return cleaned;
}

std::string memberIdTypeCode(const MemberIdSettings& settings, const MemberType* type) {
    if (!type) return {};
    const std::string cleaned = members::cleanMemberIdText(GenerationJson(type->code.empty() ? type->name : type->code));
    const auto chars = static_cast<std::size_t>(std::max(0LL, settings.memberTypeChars));
    return cleaned.substr(0, std::min(chars, cleaned.size()));
}

std::string memberIdSettingsDialogPreview(const MemberIdSettings& settings, const MemberType* type) {
    if (settings.mode != "auto") return kManualEntryPreview;
    const long long number = settings.currentNumber <= 0 ? settings.startingNumber : settings.currentNumber + 1;
    return members::formatMemberId(settings.toJson(), memberTypeCodeSource(type), number);
}

std::string memberIdPreviewForType(const MemberIdSettingsPreview& preview, const MemberType* type) {
    const std::string offered = trim(preview.preview);
    if (offered.empty()) return {};
    const MemberIdSettings& settings = preview.settings;
    const std::string code = settings.useMemberTypeCode ? memberIdTypeCode(settings, type) : std::string();
    if (code.empty()) return offered;
    const std::string separator = trim(settings.separator);
    if (separator.empty()) {
        if (offered.find(code) != std::string::npos) return offered;
    } else {
        // The separator is one character once cleaned; a longer stored one splits at its first.
        const auto pieces = split(offered, separator.front());
        if (std::find(pieces.begin(), pieces.end(), code) != pieces.end()) return offered;
    }
    std::string number = firstDigitRun(offered);
    if (number.empty()) {
        number = std::to_string(settings.startingNumber);
        const auto digits = static_cast<std::size_t>(std::max(0LL, settings.totalDigits));
        if (number.size() < digits) number.insert(0, digits - number.size(), '0');
    }
    std::vector<std::string> parts;
    if (!isBlank(settings.prefix)) parts.push_back(trim(settings.prefix));
    parts.push_back(code);
    parts.push_back(number);
    if (!isBlank(settings.postfix)) parts.push_back(trim(settings.postfix));
    return join(parts, settings.separator);
}

std::string cleanEmailSeparator(std::string_view text) {
    return members::cleanEmailSeparator(GenerationJson(std::string(text)));
}

std::string cleanGeneratedEmailDomainSuffix(std::string_view text) {
    return members::cleanGeneratedEmailDomainSuffix(GenerationJson(std::string(text)));
}

std::string cleanLocalDomainBase(std::string_view text) {
    return members::cleanLocalDomainBase(GenerationJson(std::string(text)));
}

std::string cleanEmailLocalPart(std::string_view text, std::string_view separator) {
    return members::cleanEmailLocalPart(text, separator);
}

MemberEmailSettings normalizeMemberEmailSettings(const MemberEmailSettings& settings) {
    MemberEmailSettings normalized = settings;
    normalized.mode = settings.mode == "auto" ? "auto" : "manual";
    normalized.source = settings.source == "member_id" ? "member_id" : "name";
    normalized.domainBase = cleanLocalDomainBase(settings.domainBase);
    normalized.domainSuffix = cleanGeneratedEmailDomainSuffix(settings.domainSuffix);
    normalized.separator = cleanEmailSeparator(settings.separator);
    normalized.serialDigits = std::clamp(settings.serialDigits, 0LL, 8LL);
    return normalized;
}

std::string memberEmailSettingsDialogPreview(const MemberEmailSettings& settings, std::string_view typeName) {
    if (settings.mode != "auto") return kManualEntryPreview;
    std::string sample = settings.source == "member_id" ? std::string("MB0001") : std::string(typeName);
    if (sample.empty()) sample = "member";
    return generatedEmailAddress(settings, sample);
}

std::string memberEmailFormPreview(const MemberEmailSettings& settings, std::string_view typedEmail,
                                   std::string_view memberId, std::string_view fullName, std::string_view typeName) {
    if (settings.mode != "auto") return std::string(typedEmail);
    std::string sample;
    if (settings.source == "member_id") {
        sample = std::string(memberId);
    } else {
        sample = trim(fullName);
        if (sample.empty()) sample = isBlank(typeName) ? std::string("member") : std::string(typeName);
    }
    return generatedEmailAddress(settings, sample);
}

}  // namespace shelvora
