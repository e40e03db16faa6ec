// The member export of 10,000 selected members (twelve columns) as XLSX, the heaviest format.
// Goal: at most 5 s on a worker.
#include <benchmark/benchmark.h>

#include "features/members/domain/member_export.h"

namespace shelvora {
namespace {

std::vector<Member> exportBenchMembers(int count) {
    std::vector<Member> members;
    members.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Member member;
        member.id = "m" + std::to_string(i);
        member.fullName = "Member " + std::to_string(i) + ", \"Class\" & <Section>";
        member.email = "member" + std::to_string(i) + "@example.org";
        member.dialingCode = "+880";
        member.phone = "1711" + std::to_string(100000 + i);
        member.createdAt = "2026-03-11T09:15:00Z";
        member.membershipExpiryDate = "2027-03-10";
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"library_card_number", "C" + std::to_string(i)}, {"class_grade", "Class 5"},
                 {"section", "Section A"}, {"academic_session", "2025-26"}, {"roll_number", std::to_string(i)}}) {
            MemberFieldValue field;
            field.fieldKey = key;
            field.value = value;
            field.displayValue = value;
            member.fieldValues.push_back(field);
        }
        members.push_back(std::move(member));
    }
    return members;
}

void BM_MemberExportXlsx10000(benchmark::State& state) {
    const auto members = exportBenchMembers(10000);
    std::vector<MemberTypeField> fields;
    for (const char* key : {"class_grade", "section", "academic_session", "roll_number"}) {
        MemberTypeField field;
        field.fieldKey = key;
        field.label = key;
        fields.push_back(field);
    }
    const auto columns = memberExportColumns(
        fields,
        {"full_name", "email", "phone", "class_grade", "section", "academic_session", "roll_number",
         "membership_expiry_date", "created_at", "status", "actions"},
        AppLanguage::English);
    for (auto _ : state) {
        const std::string bytes = memberExportBytes(buildMemberExportTable(columns, "d/m/Y", members), "xlsx");
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_MemberExportXlsx10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
