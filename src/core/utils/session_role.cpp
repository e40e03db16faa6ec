#include "core/utils/session_role.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora {

namespace {

bool isDash(char c) { return c == '_' || c == '-'; }

template <typename Pred>
std::vector<std::string> splitAtRuns(std::string_view text, Pred isSeparator) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : text) {
    if (isSeparator(c)) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// Folds each run of matching characters into one blank.
template <typename Pred>
std::string collapseRuns(std::string_view text, Pred matches) {
  std::string result;
  bool inRun = false;
  for (const char c : text) {
    if (matches(c)) {
      if (!inRun) result += ' ';
      inRun = true;
    } else {
      result += c;
      inRun = false;
    }
  }
  return result;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string joinWithBlanks(const std::vector<std::string>& words) {
  std::string result;
  for (const auto& word : words) {
    if (!result.empty()) result += ' ';
    result += word;
  }
  return result;
}

constexpr std::array<std::string_view, 7> kManagementRoles = {
    "admin", "owner", "system admin", "organization admin", "organisation admin",
    "tenant admin", "library admin"};

}  // namespace

std::string normalizeSessionRole(std::optional<std::string_view> role) {
  std::string text(trimView(role.value_or("")));
  std::transform(text.begin(), text.end(), text.begin(), lower);
  return collapseRuns(collapseRuns(text, isDash), isAsciiSpace);
}

bool isManagementSessionRole(std::optional<std::string_view> role) {
  const std::string normalized = normalizeSessionRole(role);
  return std::find(kManagementRoles.begin(), kManagementRoles.end(), normalized) !=
         kManagementRoles.end();
}

std::string displaySessionRole(std::optional<std::string_view> role) {
  const std::string_view text = trimView(role.value_or(""));
  if (text.empty()) return "";
  // Keys, paths and addresses sometimes end up in the role field; they are not role names.
  if (text.find_first_of(".:/") != std::string_view::npos) return "";
  // Identifiers: eight hexadecimal digits, a dash, then 27 or more of hexadecimal digits and dashes.
  const auto isHex = [](char c) { return text_shape::isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  if (text.size() >= 36 && text[8] == '-' && std::all_of(text.begin(), text.begin() + 8, isHex) &&
      std::all_of(text.begin() + 9, text.end(), [&](char c) { return isHex(c) || c == '-'; })) {
    return "";
  }

  if (std::any_of(text.begin(), text.end(), isDash) && text.find(' ') == std::string_view::npos) {
    auto parts = splitAtRuns(text, isDash);
    for (auto& part : parts) {
      std::transform(part.begin(), part.end(), part.begin(), lower);
      part[0] = upper(part[0]);
    }
    return joinWithBlanks(parts);
  }
  // Mixed case is taken as deliberate ("IT Staff").
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; })) {
    return std::string(text);
  }
  auto words = splitAtRuns(text, isAsciiSpace);
  for (auto& word : words) word[0] = upper(word[0]);
  return joinWithBlanks(words);
}

SessionRoleIconKind sessionRoleIconKind(std::optional<std::string_view> role) {
  if (isManagementSessionRole(role)) return SessionRoleIconKind::management;
  const std::string normalized = normalizeSessionRole(role);
  if (normalized == "librarian") return SessionRoleIconKind::librarian;
  if (normalized == "sub librarian" || normalized == "assistant librarian") return SessionRoleIconKind::subLibrarian;
  return SessionRoleIconKind::staff;
}

std::string_view sessionRoleIconKindName(SessionRoleIconKind kind) {
  switch (kind) {
    case SessionRoleIconKind::management: return "management";
    case SessionRoleIconKind::librarian: return "librarian";
    case SessionRoleIconKind::subLibrarian: return "subLibrarian";
    case SessionRoleIconKind::staff: return "staff";
  }
  return "staff";
}

}  // namespace shelvora
