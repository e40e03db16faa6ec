#pragma once

#include <optional>
#include <string>

class QWidget;

namespace shelvora {

// The special lending approval asked for when the loan policy refuses an issue but lets an
// authorized member of staff override it. Gives the reason (trimmed, never empty), or nothing when
// the dialog is cancelled. A given reason is logged as an approval; the reason itself is not.
// Used by the desk's queue admission and by the records view's issue of a reserved copy.
std::optional<std::string> requestSpecialApprovalReason(QWidget* parent);

}  // namespace shelvora
