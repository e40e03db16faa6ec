
#include <QApplication>

#include "core/widgets/localization_scope.h"
#include "features/reading_room/presentation/reading_room_road_fixture.h"
#include "support/right_to_left_layout.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// The desk of the reading room worked in Arabic: the librarian books a seat and reads the slot
// the way it is drawn on the right-to-left page.
class ReadingRoomArabicRoad : public ReadingRoomRoad {
protected:
    // The language and direction the application's root view sets for Arabic.
    void SetUp() override {
        LocalizationScope::setLanguage("ar");
        QApplication::setLayoutDirection(Qt::RightToLeft);
        ReadingRoomRoad::SetUp();
    }
    void TearDown() override {
        ReadingRoomRoad::TearDown();
        QApplication::setLayoutDirection(Qt::LeftToRight);
        LocalizationScope::setLanguage("en");
    }
};

}  // namespace

TEST_F(ReadingRoomArabicRoad, ASeatIsBookedAndItsSlotReadsFromStartToEnd) {
    try {
        readingRooms->dashboard(kTenant, kLibrary);
    } catch (const std::exception& error) {
        GTEST_SKIP() << "The local occupancy overview answers no data yet: " << error.what();
    }
    ReadingRoomPage* page = openReadingRoom("reservations");
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);

    QString slotText;
    ASSERT_TRUE(bookTomorrowsFirstSlot(*page, &slotText));
    settle(*page);
    EXPECT_EQ(page->messageText().value_or(""), "تم إنشاء حجز قاعة المطالعة.") << page->errorText().value_or("");
    ASSERT_EQ(page->reservations().size(), 1u);

    // The slot "HH:MM–HH:MM" is drawn start first, reading left to right, on the Arabic page.
    const qsizetype dash = slotText.indexOf(QChar(0x2013));
    ASSERT_GT(dash, 0) << slotText.toStdString();
    const QString start = slotText.mid(dash - 5, 5);
    const QString end = slotText.mid(dash + 1, 5);
    ASSERT_NE(start, end);
    // The cursor before a run's first character stands where the directions meet: the second
    // characters are compared.
    const std::vector<qreal> positions = rightToLeftCursorPositions(slotText);
    EXPECT_LT(positions[static_cast<std::size_t>(dash - 4)], positions[static_cast<std::size_t>(dash + 2)])
        << slotText.toStdString();
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
