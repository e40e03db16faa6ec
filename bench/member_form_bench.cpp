// The member form's own work between "Save" and the cleared form (save checks, the record, the
// reset for the next member and its new fingerprint) for a member type of 60 fields must take a
// small part of the 500 ms the whole step may take; so must one keystroke's unsaved-changes check.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "features/members/domain/member_form_state.h"

namespace {

shelvora::MemberFormInputs wideFormInputs() {
    shelvora::MemberFormInputs inputs;
    inputs.tenantId = "org-1";
    shelvora::MemberType type;
    type.id = "type-1";
    type.name = "Student";
    for (int i = 0; i < 60; ++i) {
        shelvora::MemberTypeField field;
        field.fieldKey = i == 0 ? "full_name" : "field_" + std::to_string(i);
        field.label = field.fieldKey;
        field.inputType = i % 10 == 5 ? "phone" : i % 10 == 7 ? "multi_select" : "text";
        field.options = {"a", "b", "c"};
        field.displayOrder = i;
        field.required = i % 3 == 0;
        type.fields.push_back(field);
    }
    inputs.memberTypes = {type};
    shelvora::MembershipPlan plan;
    plan.id = "plan-1";
    shelvora::MembershipRuleGroup group;
    shelvora::MembershipRule fee;
    fee.ruleKey = "registration_fee";
    fee.value = "150.5";
    group.rules.push_back(fee);
    plan.ruleGroups.push_back(group);
    inputs.membershipPlans = {plan};
    for (int i = 0; i < 20; ++i) {
        shelvora::Library library;
        library.id = "lib-" + std::to_string(i);
        inputs.libraries.push_back(library);
    }
    inputs.memberIdSettings.settings.mode = "auto";
    inputs.memberIdSettings.preview = "LIB-00001";
    return inputs;
}

shelvora::MemberFormContext benchContext() {
    shelvora::MemberFormContext context;
    context.adminDialingCode = "+880";
    context.mayRecordPayment = true;
    return context;
}

void fillForm(shelvora::MemberFormState& form) {
    for (const auto& field : form.fields()) {
        if (field.inputType == "text") form.setValue(field.fieldKey, "value of " + field.fieldKey);
    }
}

void BM_MemberFormSaveAndReset(benchmark::State& state) {
    shelvora::MemberFormState form(wideFormInputs(), benchContext());
    for (auto _ : state) {
        fillForm(form);
        benchmark::DoNotOptimize(form.saveProblem());
        benchmark::DoNotOptimize(form.memberToSave());
        benchmark::DoNotOptimize(form.financialCollection("2026-03-05"));
        form.resetForNextMember("Member created successfully.");
    }
}
BENCHMARK(BM_MemberFormSaveAndReset)->Unit(benchmark::kMillisecond);

void BM_MemberFormKeystrokeCheck(benchmark::State& state) {
    shelvora::MemberFormState form(wideFormInputs(), benchContext());
    fillForm(form);
    for (auto _ : state) {
        benchmark::DoNotOptimize(form.dirty());
        benchmark::DoNotOptimize(form.formValid());
    }
}
BENCHMARK(BM_MemberFormKeystrokeCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
