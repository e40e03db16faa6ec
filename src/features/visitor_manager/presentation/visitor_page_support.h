#pragma once

#include <QString>

#include <exception>
#include <string>
#include <string_view>

namespace shelvora {

struct VisitorDeskTexts;

// Texts and failure sentences the visitor desk's files share.
const VisitorDeskTexts& visitorPageTexts();
QString visitorPageText(std::string_view text);
QString visitorPageQs(const std::string& text);
// The failure's own message, for the support log.
std::string visitorFailureWhat(const std::exception_ptr& error);
// The notice for a failed visit action: a member who holds in-house items is told why.
QString visitorActionError(const std::exception_ptr& error);
// What a dialog that saves a visit shows when refused: the blocked exit, any other refusal by the
// store's own sentence; only an unexpected failure (logged) is the general one.
std::string visitorSaveRefusal(const std::exception_ptr& error);

}  // namespace shelvora
