#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// What a member list read or a member batch delete selects: the members page's filters, search
// and page. Plain values; blank or "all" means no filter.
namespace shelvora::members {

struct MemberListFilters {
    std::string libraryId;
    std::string memberTypeId;
    std::string membershipPlanId;
    // A stored status, or "expired" (expiry date before today).
    std::string status;
    // "active", "inactive", "blocked", "expired", "expiring_soon", "missing_photo",
    // "missing_email", "missing_phone" or "recently_added".
    std::string smartList;
    std::string search;
    // A column or field key; blank or "all" searches every field.
    std::string searchField;
    // "contains" (default), "starts_with", "ends_with" or "exact".
    std::string searchMatch;
    // Field key and value pairs a member's field must equal (trimmed, any letter case).
    std::vector<std::pair<std::string, std::string>> fieldValues;
};

struct MemberListPage {
    std::string sortKey;
    bool sortAsc = true;
    // Below 1: every row (the offset is then ignored).
    long long limit = 0;
    long long offset = 0;
    // Only this member.
    std::string memberId;
};

struct MemberBatchDeleteRequest {
    // Clamped to 25 ... 2000.
    long long chunkSize = 1000;
    // "selected": memberIds; anything else: every member the filters select.
    std::string sourceMode = "selected";
    std::vector<std::string> memberIds;
    std::vector<std::string> excludeMemberIds;
    MemberListFilters filters;
    // Called after each chunk with the running totals (processed, deleted, failed, skipped).
    std::function<void(long long, long long, long long, long long)> onProgress;
};

}  // namespace shelvora::members
