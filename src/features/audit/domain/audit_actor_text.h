#pragma once

#include <optional>
#include <string>

namespace shelvora {

struct AuditActor;
struct AuditLogEntry;

// How an entry's event word is shown.
enum class AuditEventKind { Created, Updated, Deleted, Migrated };
AuditEventKind auditEventKind(const std::string& event);

// The name on the actor pill: the actor's name, else e-mail, else the entry's actor name, else
// its actor e-mail; nothing means the system made the change.
std::optional<std::string> auditActorPillName(const AuditLogEntry& entry);

// The trimmed name split at white space, the first character (a whole user-perceived one) of
// the first two words in upper case; "U" when nothing remains.
std::string auditActorInitials(const std::string& name);

// Blank or absent: nothing (the reader's "N/A"); "admin" in any case: "Admin"; else the
// trimmed role worded like a field name.
std::optional<std::string> formatActorRole(const std::optional<std::string>& role);

}  // namespace shelvora
