#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

enum class CollectionDeleteFailureKind { issuedItem, unknown };

// issuedItem when the message (none counts as empty) speaks of a copy on loan: "currently in
// circulation", "active loan" or "currently issued" in any letter case.
CollectionDeleteFailureKind classifyCollectionDeleteFailure(const std::optional<std::string>& message);

// "CollectionDeleteFailureKind.issuedItem" and so on.
std::string toString(CollectionDeleteFailureKind kind);

}  // namespace shelvora
