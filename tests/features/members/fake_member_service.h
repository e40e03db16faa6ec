#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/interfaces/member_service.h"

namespace shelvora::testing {

// A member service over members "m1".."m<count>" (Member ID "C<n>", class from `classOf`), answering
// the list with paging and an exact Member ID search; records the requests. Thread-safe.
class FakeMemberService final : public MemberService {
public:
    explicit FakeMemberService(int count) {
        for (int i = 1; i <= count; ++i) {
            Member member;
            member.id = "m" + std::to_string(i);
            member.fullName = "Member " + std::to_string(i);
            member.status = "active";
            MemberFieldValue card;
            card.fieldKey = "library_card_number";
            card.value = "C" + std::to_string(i);
            card.displayValue = "C" + std::to_string(i);
            member.fieldValues.push_back(card);
            MemberFieldValue grade;
            grade.fieldKey = "class_grade";
            grade.value = i % 2 == 0 ? "Class 5" : "Class 6";
            grade.displayValue = grade.value.get<std::string>();
            member.fieldValues.push_back(grade);
            _members.push_back(member);
        }
    }

    std::vector<MemberListQuery> queries() const {
        std::lock_guard lock(_mutex);
        return _queries;
    }
    std::vector<MemberPromotion> promotions() const {
        std::lock_guard lock(_mutex);
        return _promotions;
    }
    std::vector<MemberBatchDelete> deletions() const {
        std::lock_guard lock(_mutex);
        return _deletions;
    }
    // Answers to a query with this status filter wait this long first.
    void delayStatus(std::string status, std::chrono::milliseconds delay) {
        std::lock_guard lock(_mutex);
        _slowStatus = std::move(status);
        _delay = delay;
    }

    MemberListResult getMembers(const std::string&, const MemberListQuery& query) override {
        std::chrono::milliseconds delay{0};
        {
            std::lock_guard lock(_mutex);
            _queries.push_back(query);
            if (query.status == _slowStatus) delay = _delay;
        }
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        std::vector<Member> matching;
        for (const auto& member : _members) {
            if (query.status != "all" && query.status != member.status) continue;
            if (!query.search.empty()) {
                const std::string card = member.fieldDisplay("library_card_number");
                const bool exact = query.searchMatch == "exact" && query.searchField == "library_card_number";
                if (exact ? card != query.search : member.fullName.find(query.search) == std::string::npos) continue;
            }
            matching.push_back(member);
        }
        MemberListResult result;
        result.total = static_cast<long long>(matching.size());
        result.overallTotal = static_cast<long long>(_members.size());
        const auto first = static_cast<std::size_t>((query.page - 1) * query.perPage);
        for (std::size_t i = first; i < matching.size() && i < first + static_cast<std::size_t>(query.perPage); ++i) {
            result.members.push_back(matching[i]);
        }
        if (query.includeSupport) {
            MemberType student;
            student.id = "t1";
            student.name = "Student";
            for (const char* key : {"academic_session", "class_grade", "section"}) {
                MemberTypeField field;
                field.fieldKey = key;
                field.label = key;
                student.fields.push_back(field);
            }
            result.memberTypes.push_back(student);
            result.membershipPlans = plans;
            result.libraries = libraries;
        }
        return result;
    }
    MemberBatchResult previewPromotion(const MemberPromotionPreview& preview) override {
        MemberBatchResult result;
        for (const auto& member : _members) {
            for (const auto& value : member.fieldValues) {
                if (value.fieldKey == "class_grade" && value.displayValue == preview.sourceClass) {
                    result.members.push_back(member);
                }
            }
        }
        result.total = static_cast<long long>(result.members.size());
        return result;
    }
    MemberBatchResult applyPromotion(const MemberPromotion& promotion) override {
        std::lock_guard lock(_mutex);
        _promotions.push_back(promotion);
        MemberBatchResult result;
        result.total = result.success = static_cast<long long>(promotion.memberIds.size());
        return result;
    }
    MemberBatchResult deleteMemberBatch(const MemberBatchDelete& batch) override {
        std::lock_guard lock(_mutex);
        _deletions.push_back(batch);
        MemberBatchResult result;
        result.success = static_cast<long long>(batch.memberIds.size());
        return result;
    }
    std::vector<std::string> getMemberTableColumnOrder(const std::vector<std::string>& available, const std::string&,
                                                       const std::string&) override {
        return available;
    }
    std::string getMemberViewMode(const std::string&, const std::string&) override { return "table"; }

    MemberBatchResult applyMemberBatch(const MemberBatchUpdate&) override { throw unused(); }
    // Answers the member with the id "new-<n>"; a collected fee adds a payment slip "PS-<n>".
    Member createMember(const Member& member, const std::optional<nlohmann::ordered_json>& collection,
                        const std::optional<std::string>& upload) override {
        std::lock_guard lock(_mutex);
        if (!failure.empty()) throw std::runtime_error(failure);
        created.push_back({member, collection, upload});
        Member answer = member;
        answer.id = "new-" + std::to_string(created.size());
        if (collection) answer.accounts = paymentSlip("PS-" + std::to_string(created.size()));
        return answer;
    }
    void deleteMember(const std::string& memberId) override {
        std::lock_guard lock(_mutex);
        if (!failure.empty()) throw std::runtime_error(failure);
        deleted.push_back(memberId);
    }
    Member getMember(const std::string&, const std::string& memberId) override {
        std::lock_guard lock(_mutex);
        for (const auto& member : _members) {
            if (member.id == memberId) return member;
        }
        throw std::runtime_error("Member not found.");
    }
    // Answers idSettings with the preview "<prefix><type id>"; a type id "slow" waits 300 ms.
    MemberIdSettingsPreview getMemberIdSettings(const std::string&, const std::optional<std::string>& typeId) override {
        if (typeId == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::lock_guard lock(_mutex);
        MemberIdSettingsPreview preview = idSettings;
        if (!preview.preview.empty()) preview.preview += typeId.value_or("");
        return preview;
    }
    // Every row succeeds; the imports are recorded.
    MemberImportBatchResult importMembers(const MemberImport& import) override {
        std::lock_guard lock(_mutex);
        if (!failure.empty()) throw std::runtime_error(failure);
        imports.push_back(import);
        MemberImportBatchResult result;
        result.success = static_cast<long long>(import.rows.size());
        return result;
    }
    std::vector<MemberImport> imports;
    // Changes a stored member before it is listed (an e-mail, a phone, a status).
    void updateMember(const std::string& memberId, const std::function<void(Member&)>& change) {
        std::lock_guard lock(_mutex);
        for (auto& member : _members) {
            if (member.id == memberId) change(member);
        }
    }
    Member renewMember(const std::string& memberId, const std::optional<nlohmann::ordered_json>& collection) override {
        std::lock_guard lock(_mutex);
        if (!failure.empty()) throw std::runtime_error(failure);
        renewals.emplace_back(memberId, collection);
        Member answer = memberById(memberId);
        answer.membershipExpiryDate = "2027-12-31";
        if (collection) answer.accounts = paymentSlip("PS-R" + std::to_string(renewals.size()));
        return answer;
    }
    Member resetMemberPasswordToDefault(const std::string& memberId) override {
        std::lock_guard lock(_mutex);
        if (!failure.empty()) throw std::runtime_error(failure);
        passwordResets.push_back(memberId);
        return memberById(memberId);
    }
    MemberEmailSettingsPreview saveMemberEmailSettings(const std::string&, const MemberEmailSettings&,
                                                       const std::string&) override {
        throw unused();
    }
    MemberIdSettingsPreview saveMemberIdSettings(const std::string&, const MemberIdSettings&,
                                                 const std::string&) override {
        throw unused();
    }
    std::vector<std::string> saveMemberTableColumnOrder(const std::vector<std::string>& order, const std::string&,
                                                        const std::string&) override {
        return order;
    }
    std::string saveMemberViewMode(const std::string&, const std::string&, const std::string& mode) override {
        return mode;
    }
    Member updateMember(const Member& member, const std::optional<std::string>& upload) override {
        std::lock_guard lock(_mutex);
        if (!failure.empty()) throw std::runtime_error(failure);
        updated.emplace_back(member, upload);
        return member;
    }
    // Refuses the photo of "m2"; records the others.
    Member updateMemberProfileImage(const std::string& memberId, const std::string& imagePath) override {
        if (memberId == "m2") throw std::runtime_error("Upload refused.");
        std::lock_guard lock(_mutex);
        photos.emplace_back(memberId, imagePath);
        Member member;
        member.id = memberId;
        return member;
    }
    std::vector<std::pair<std::string, std::string>> photos;
    Member updateMemberStatus(const std::string& memberId, const std::string& status) override {
        std::lock_guard lock(_mutex);
        if (!failure.empty()) throw std::runtime_error(failure);
        Member answer = memberById(memberId);
        answer.status = status;
        return answer;
    }

    // Changes one of the fake's members before the page loads it.
    void editMember(const std::string& memberId, const std::function<void(Member&)>& change) {
        std::lock_guard lock(_mutex);
        for (auto& member : _members) {
            if (member.id == memberId) change(member);
        }
    }
    std::vector<MembershipPlan> plans;
    std::vector<Library> libraries;

    // What the single-member operations received. Read after the page's workers are done.
    struct Created {
        Member member;
        std::optional<nlohmann::ordered_json> collection;
        std::optional<std::string> upload;
    };
    std::vector<Created> created;
    std::vector<std::pair<Member, std::optional<std::string>>> updated;
    std::vector<std::string> deleted;
    std::vector<std::string> passwordResets;
    std::vector<std::pair<std::string, std::optional<nlohmann::ordered_json>>> renewals;
    MemberIdSettingsPreview idSettings;
    std::string failure;  // when set, every single-member write fails with it

private:
    Member memberById(const std::string& memberId) const {
        for (const auto& member : _members) {
            if (member.id == memberId) return member;
        }
        throw std::runtime_error("Member not found.");
    }
    static nlohmann::ordered_json paymentSlip(const std::string& number) {
        return nlohmann::ordered_json{
            {"documents", nlohmann::ordered_json::array({{{"document_type", "payment_slip"}, {"document_number", number}}})}};
    }
    static std::logic_error unused() { return std::logic_error("not used by the members page tests"); }

    mutable std::mutex _mutex;
    std::vector<Member> _members;
    std::vector<MemberListQuery> _queries;
    std::vector<MemberPromotion> _promotions;
    std::vector<MemberBatchDelete> _deletions;
    std::string _slowStatus;
    std::chrono::milliseconds _delay{0};
};

}  // namespace shelvora::testing
