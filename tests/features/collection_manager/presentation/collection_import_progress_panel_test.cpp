#include <QLabel>

#include <gtest/gtest.h>

#include "features/collection_manager/domain/collection_import_progress.h"
#include "features/collection_manager/presentation/collection_import/collection_import_progress_panel.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The panel is brought up to date four times a second during a run: it keeps its metric labels and
// style sheets and shows each progress as a panel drawn afresh for it would.
TEST(CollectionImportProgressPanelTest, APanelBroughtUpToDateShowsWhatAFreshPanelShows) {
    CollectionImportProgress early = CollectionImportProgress::start(4000, "importing");
    early.processed = 1000;
    early.imported = 990;
    early.duplicates = 10;
    early.elapsedMilliseconds = 65'432;
    CollectionImportProgress later = early;
    later.processed = 4000;
    later.imported = 3950;
    later.failed = 40;
    later.elapsedMilliseconds = 200'000;
    later = later.copyWith(200'000, true);

    CollectionImportProgressPanel panel;
    panel.setProgress(early);
    const auto labels = panel.findChildren<QLabel*>();
    const QString sheet = panel.styleSheet();
    for (const auto& progress : {later, early, later}) {
        panel.setProgress(progress);
        CollectionImportProgressPanel fresh;
        fresh.setProgress(progress);
        EXPECT_EQ(panel.titleText(), fresh.titleText());
        EXPECT_EQ(panel.headlineText(), fresh.headlineText());
        EXPECT_EQ(panel.metricTexts(), fresh.metricTexts());
        EXPECT_EQ(panel.barValue(), fresh.barValue());
    }
    EXPECT_EQ(panel.findChildren<QLabel*>(), labels);
    EXPECT_EQ(panel.styleSheet(), sheet);
    EXPECT_FALSE(panel.metricTexts().isEmpty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
