#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "core/localization/member_form_texts.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

// The member form texts of the interface language.
inline QString memberFormText(std::string_view MemberFormTexts::*text) {
    return LocalizationScope::text(memberFormTexts(LocalizationScope::current()).*text);
}

// A text with "%1" filled in.
inline QString memberFormFormat(std::string_view MemberFormTexts::*text, const QString& value) {
    return memberFormText(text).arg(value);
}

// How a stored choice reads: the built-in gender choices in the interface language, any other
// choice as stored.
inline QString memberChoiceText(const std::string& value) {
    if (value == "Male") return memberFormText(&MemberFormTexts::genderMale);
    if (value == "Female") return memberFormText(&MemberFormTexts::genderFemale);
    if (value == "Other") return memberFormText(&MemberFormTexts::genderOther);
    if (value == "Rather Not Say") return memberFormText(&MemberFormTexts::genderRatherNotSay);
    return QString::fromStdString(value);
}

// The label of a payment-method key; "UPI" is the same in every language.
inline QString memberPaymentMethodLabel(std::string_view key) {
    if (key == "cash") return memberFormText(&MemberFormTexts::methodCash);
    if (key == "card") return memberFormText(&MemberFormTexts::methodCard);
    if (key == "bank_transfer") return memberFormText(&MemberFormTexts::methodBankTransfer);
    if (key == "cheque") return memberFormText(&MemberFormTexts::methodCheque);
    if (key == "upi") return QStringLiteral("UPI");
    return memberFormText(&MemberFormTexts::methodOther);
}

}  // namespace shelvora
