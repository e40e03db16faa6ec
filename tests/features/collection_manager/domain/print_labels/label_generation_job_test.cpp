#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/print_labels/label_generation_job.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::GenerationJobWatch;
using print_labels::Json;

TEST(LabelGenerationJobTest, BatchLimitFollowsTheCreatedTotal) {
    const std::pair<Json, int> cases[] = {{Json{{"total", 100}}, 100}, {Json{{"total", 250}}, 100},
                                          {Json{{"total", 251}}, 250}, {Json{{"total", 1000}}, 250},
                                          {Json{{"total", 1001}}, 500}, {Json{{"total", 0}}, 100},
                                          {Json::object(), 100},       {Json{{"total", "900"}}, 250}};
    for (const auto& [job, limit] : cases) EXPECT_EQ(print_labels::generationBatchLimit(job), limit) << job.dump();
    EXPECT_EQ(print_labels::generationJobTotal(Json{{"total", 0}}), 1);
    EXPECT_EQ(print_labels::generationJobTotal(Json{{"total", 1e12}}), print_labels::kMaxJobTotal);
}

TEST(LabelGenerationJobTest, WatchEndsOnATerminalStatusAndGivesUpOnAStall) {
    GenerationJobWatch finishing(Json{{"total", 300}, {"processed", 0}}, 250);
    EXPECT_EQ(finishing.record(Json{{"status", "processing"}, {"processed", 250}}), GenerationJobWatch::Step::Continue);
    EXPECT_EQ(finishing.record(Json{{"status", "completed_with_errors"}, {"processed", 300}}),
              GenerationJobWatch::Step::Finished);

    GenerationJobWatch stalled(Json{{"total", 10000}}, 500);
    EXPECT_EQ(stalled.record(Json{{"status", "processing"}, {"processed", 500}}), GenerationJobWatch::Step::Continue);
    EXPECT_EQ(stalled.record(Json{{"status", "processing"}, {"processed", 500}}), GenerationJobWatch::Step::Continue);
    EXPECT_EQ(stalled.record(Json{{"status", "processing"}, {"processed", 500}}), GenerationJobWatch::Step::Continue);
    EXPECT_EQ(stalled.record(Json{{"status", "processing"}, {"processed", 500}}), GenerationJobWatch::Step::GiveUp);

    // Progress that never ends: total / limit + 3 calls at most.
    GenerationJobWatch endless(Json{{"total", 200}}, 100);
    EXPECT_EQ(endless.maxCalls(), 5);
    int calls = 0;
    auto step = GenerationJobWatch::Step::Continue;
    while (step == GenerationJobWatch::Step::Continue) step = endless.record(Json{{"status", "processing"}, {"processed", ++calls}});
    EXPECT_EQ(step, GenerationJobWatch::Step::GiveUp);
    EXPECT_EQ(calls, 5);
}

TEST(LabelGenerationJobTest, JobsAfterTheRunAndTheirCard) {
    const Json done = print_labels::completedGenerationJob(std::nullopt);
    EXPECT_EQ(done, (Json{{"status", "completed"}, {"progress", 100}}));
    const auto figures = print_labels::generationProgress(done);
    EXPECT_EQ(figures.total, 1);
    EXPECT_EQ(figures.processed, 0);
    EXPECT_EQ(figures.output, "PDF");
    EXPECT_FALSE(figures.failed);

    const Json cancelled{{"status", "cancelled"}, {"total", 5}, {"processed", 9}, {"progress", 140}, {"output_type", "print"}};
    const auto red = print_labels::generationProgress(cancelled);
    EXPECT_TRUE(red.failed);
    EXPECT_EQ(red.processed, 5);
    EXPECT_EQ(red.progress, 100);
    EXPECT_EQ(red.output, "PRINT");
    EXPECT_EQ(print_labels::generationFailureNote(cancelled, "Unable to generate labels."), "Unable to generate labels.");
    const Json failed = print_labels::failedGenerationJob(cancelled, "disk full");
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(print_labels::generationFailureNote(failed, "x"), "disk full");
    EXPECT_EQ(print_labels::generationProgress(Json::object()).status, "queued");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
