#pragma once

#include <QString>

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

}  // namespace shelvora
