#pragma once

#include <QString>

#include <string_view>

#include "core/localization/member_page_texts.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

// The members page texts of the interface language.
inline const MemberPageTexts& membersTexts() { return memberPageTexts(LocalizationScope::current()); }

inline QString membersText(std::string_view MemberPageTexts::*text) {
    return LocalizationScope::text(membersTexts().*text);
}

// A text with "%1".."%3" filled in.
template <typename... Args>
QString membersFormat(std::string_view MemberPageTexts::*text, Args&&... args) {
    QString result = membersText(text);
    ((result = result.arg(std::forward<Args>(args))), ...);
    return result;
}

}  // namespace shelvora
