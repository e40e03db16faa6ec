#pragma once

#include <string>
#include <string_view>

#include "core/models/member.h"

// The member-id and generated e-mail settings as the member form and its settings dialogs see
// them: cleaning of every edit and the previews they show. The cleaning rules are the member
// store's, so what a dialog keeps is what the store would keep.
namespace shelvora {

// --- Member ids ------------------------------------------------------------------------------

// Prefix and postfix keep ASCII letters, digits, "_" and "-"; the separator is "-" or "_" when
// the text starts with one, else none; the starting number is at least 1, the total digits 1 to
// 12 and the type code characters 1 to 8. The mode, issued number and reset rule stay.
MemberIdSettings cleanMemberIdSettings(const MemberIdSettings& settings);

// The type code the settings take from a member type: its code (its name when the code is empty)
// cleaned like a prefix and cut to memberTypeChars; "" when nothing is left or no type is given.
std::string memberIdTypeCode(const MemberIdSettings& settings, const MemberType* type);

// The dialog's preview: "Manual entry" unless the mode is "auto"; otherwise the next id (the
// starting number while none was issued, else the issued number + 1), never cut to totalDigits.
std::string memberIdSettingsDialogPreview(const MemberIdSettings& settings, const MemberType* type);

// The id a new member in auto mode is shown: the service's preview, rebuilt with the selected
// type's code when the preview was made for another type. "" when the service offers none.
std::string memberIdPreviewForType(const MemberIdSettingsPreview& preview, const MemberType* type);

// --- Generated e-mail ------------------------------------------------------------------------

std::string cleanEmailSeparator(std::string_view text);
std::string cleanGeneratedEmailDomainSuffix(std::string_view text);
std::string cleanLocalDomainBase(std::string_view text);
// Lower-cased; every run of characters outside a-z and 0-9 becomes one separator, none at the
// ends ("José Núñez" gives "jos.n.ez"); "" when nothing is left.
std::string cleanEmailLocalPart(std::string_view text, std::string_view separator);
MemberEmailSettings normalizeMemberEmailSettings(const MemberEmailSettings& settings);

// The dialog's preview: "Manual entry" in manual mode; otherwise a sample address from "MB0001"
// (source "member_id") or the type's name.
std::string memberEmailSettingsDialogPreview(const MemberEmailSettings& settings, std::string_view typeName);

// The address the form shows for a new member in auto mode (no serial: the store adds one only
// when the address is taken); the typed e-mail in manual mode.
std::string memberEmailFormPreview(const MemberEmailSettings& settings, std::string_view typedEmail,
                                   std::string_view memberId, std::string_view fullName, std::string_view typeName);

}  // namespace shelvora
