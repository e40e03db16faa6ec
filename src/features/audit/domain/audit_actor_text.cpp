#include "features/audit/domain/audit_actor_text.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

#include "core/models/audit_log_entry.h"
#include "core/utils/text.h"
#include "features/audit/domain/audit_change_set.h"

namespace shelvora {

namespace {

std::optional<std::string> auditPresentText(const std::optional<std::string>& text) {
    if (text && !text->empty()) return text;
    return std::nullopt;
}

// The first user-perceived character of a UTF-8 word.
std::string auditFirstGrapheme(const std::string& word) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(word);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::string first;
    if (U_FAILURE(status)) {
        text.tempSubString(0, text.moveIndex32(0, 1)).toUTF8String(first);
        return first;
    }
    characters->setText(text);
    characters->first();
    const int32_t end = characters->next();
    text.tempSubString(0, end == icu::BreakIterator::DONE ? text.length() : end).toUTF8String(first);
    return first;
}

}  // namespace

AuditEventKind auditEventKind(const std::string& event) {
    const std::string word = toUpperAscii(event);
    if (word == "DELETE") return AuditEventKind::Deleted;
    if (word == "CREATE") return AuditEventKind::Created;
    if (word == "MIGRATE") return AuditEventKind::Migrated;
    return AuditEventKind::Updated;
}

std::optional<std::string> auditActorPillName(const AuditLogEntry& entry) {
    if (entry.actor) {
        if (auto name = auditPresentText(entry.actor->name)) return name;
        if (auto email = auditPresentText(entry.actor->email)) return email;
    }
    if (auto name = auditPresentText(entry.actorName)) return name;
    return auditPresentText(entry.actorEmail);
}

std::string auditActorInitials(const std::string& name) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : trim(name)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    std::string initials;
    for (std::size_t i = 0; i < words.size() && i < 2; ++i) initials += toUpperUnicode(auditFirstGrapheme(words[i]));
    return initials.empty() ? "U" : initials;
}

std::optional<std::string> formatActorRole(const std::optional<std::string>& role) {
    if (!role || isBlank(*role)) return std::nullopt;
    const std::string trimmed = trim(*role);
    if (toLowerAscii(trimmed) == "admin") return "Admin";
    return formatFieldName(trimmed);
}

}  // namespace shelvora
