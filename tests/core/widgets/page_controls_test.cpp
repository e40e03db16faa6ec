#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/utils/support_logger.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/heart_indicator.h"
#include "core/widgets/hover_image_preview.h"
#include "core/widgets/library_selection_menu_item.h"
#include "core/widgets/recording_indicator.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/section_refresh.h"
#include "core/widgets/session_role_icon.h"
#include "core/widgets/ui_timer.h"
#include "core/widgets/workspace_section_tabs.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsFor;

class PageControlsTest : public testing::UiStateFixture {};

std::vector<AppSelectItem<QString>> sections() {
    return {{QStringLiteral("borrowing"), QStringLiteral("Borrowing")},
            {QStringLiteral("lending"), QStringLiteral("Lending")},
            {QStringLiteral("fees"), QStringLiteral("Fees")}};
}

TEST_F(PageControlsTest, SectionTabsWrapAndSwapInRightToLeft) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "ltr" : "rtl");
        QWidget window;
        window.setLayoutDirection(direction);
        std::vector<QString> changes;
        auto* tabs = new WorkspaceSectionTabs(QStringLiteral("Interlibrary Loans"), sections(), QStringLiteral("lending"),
                                              [&](QString v) { changes.push_back(v); }, &window);
        (new QVBoxLayout(&window))->addWidget(tabs);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const Qt::Key forward = direction == Qt::LeftToRight ? Qt::Key_Right : Qt::Key_Left;
        const Qt::Key back = direction == Qt::LeftToRight ? Qt::Key_Left : Qt::Key_Right;

        tabs->tab(QStringLiteral("fees"))->setFocus();
        QTest::keyClick(tabs->tab(QStringLiteral("fees")), forward);
        EXPECT_TRUE(tabs->tab(QStringLiteral("borrowing"))->hasFocus());
        QTest::keyClick(tabs->tab(QStringLiteral("borrowing")), back);
        EXPECT_TRUE(tabs->tab(QStringLiteral("fees"))->hasFocus());
        EXPECT_TRUE(changes.empty()) << "moving the focus selects nothing";

        tabs->tab(QStringLiteral("lending"))->click();
        EXPECT_TRUE(changes.empty()) << "the selected tab does not report again";
        QTest::keyClick(tabs->tab(QStringLiteral("fees")), Qt::Key_Space);
        EXPECT_EQ(changes, std::vector<QString>{QStringLiteral("fees")});
        EXPECT_EQ(tabs->accessibleName(), QStringLiteral("Interlibrary Loans"));
    }
}

TEST_F(PageControlsTest, ViewToggleReportsEveryPress) {
    std::vector<QString> changes;
    CollectionViewToggle toggle(QStringLiteral("table"), [&](QString v) { changes.push_back(v); });
    EXPECT_TRUE(toggle.tableButton()->isChecked());
    toggle.tableButton()->click();
    toggle.gridButton()->click();
    EXPECT_EQ(changes, (std::vector<QString>{QStringLiteral("table"), QStringLiteral("grid")}));
    EXPECT_TRUE(toggle.tableButton()->isChecked()) << "the page's value shows until it passes a new one";
    toggle.setValue(QStringLiteral("grid"));
    EXPECT_TRUE(toggle.gridButton()->isChecked());
    EXPECT_EQ(toggle.gridButton()->toolTip(), QStringLiteral("Grid view"));
    EXPECT_EQ(toggle.height(), 32);
}

TEST_F(PageControlsTest, RefreshLayoutStacksBelow480AndTheButtonFollowsLoading) {
    int presses = 0;
    auto* button = new SectionRefreshButton(QStringLiteral("Refresh"), [&] { ++presses; });
    SectionRefreshLayout layout(new QLabel(QStringLiteral("Reading room")), button);
    layout.resize(479, 100);
    layout.show();
    EXPECT_TRUE(layout.isStacked());
    layout.resize(480, 100);
    processEventsFor(10);
    EXPECT_FALSE(layout.isStacked());
    EXPECT_EQ(button->height(), 32);

    button->click();
    button->setLoading(true);
    EXPECT_FALSE(button->isEnabled());
    button->click();
    button->setLoading(false);
    button->setOnPressed(nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(presses, 1);
}

TEST_F(PageControlsTest, HoverPreviewPlacementAndPinnedSizes) {
    const QSize overlay(1000, 700);
    // Room on the right: 14 beyond the thumbnail.
    EXPECT_EQ(HoverImagePreview::hoverPlacement(QRect(100, 100, 40, 40), overlay, QSize(220, 220)), QRect(154, 100, 220, 220));
    // At the right edge: on its left.
    EXPECT_EQ(HoverImagePreview::hoverPlacement(QRect(940, 100, 40, 40), overlay, QSize(220, 220)), QRect(706, 100, 220, 220));
    // Near the bottom: moved up to stay 14 inside.
    EXPECT_EQ(HoverImagePreview::hoverPlacement(QRect(100, 650, 40, 40), overlay, QSize(240, 360)).bottom() + 1, 686);
    // A window smaller than the preview: shrunk to the window less 28, 14 from the left and top.
    EXPECT_EQ(HoverImagePreview::hoverPlacement(QRect(10, 10, 20, 20), QSize(200, 150), QSize(220, 220)), QRect(14, 14, 172, 122));

    EXPECT_EQ(HoverImagePreview::pinnedBoxSize(QSize(220, 220)), QSize(298, 298));
    EXPECT_EQ(HoverImagePreview::pinnedBoxSize(QSize(240, 360)), QSize(298, 378));
}

TEST_F(PageControlsTest, HoverPreviewShowsOnHoverAndTheGivenTapReplacesThePinnedDialog) {
    QPixmap cover(60, 90);
    cover.fill(Qt::darkCyan);
    QWidget window;
    window.resize(600, 400);
    int taps = 0;
    auto* preview = new HoverImagePreview(cover, new QLabel(QStringLiteral("cover")),
                                          {.previewWidth = 240, .previewHeight = 360, .onTap = [&] { ++taps; }}, &window);
    preview->setGeometry(20, 20, 60, 90);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    preview->showPreview();
    ASSERT_NE(preview->hoverPreview(), nullptr);
    EXPECT_EQ(preview->hoverPreview()->geometry(), QRect(20 + 60 + 14, 20, 240, 360));
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(preview->hoverPreview(), nullptr) << "hidden before the page's action";
    EXPECT_EQ(preview->pinnedDialog(), nullptr);

    HoverImagePreview plain(QPixmap(), new QLabel(QStringLiteral("no picture")));
    EXPECT_EQ(plain.focusPolicy(), Qt::NoFocus);
}

TEST_F(PageControlsTest, CopyButtonCopiesTheValueAndConfirmsForItsTime) {
    ManualUiTimeSource time;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    CopyIconButton blank(QStringLiteral("   "), {.tooltip = QStringLiteral("Copy"), .copiedTooltip = QStringLiteral("Copied")});
    blank.click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(blank.isCopied());

    CopyIconButton button(QStringLiteral(" ACC-0042 "), {.tooltip = QStringLiteral("Copy"), .copiedTooltip = QStringLiteral("Copied")});
    button.click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(" ACC-0042 "));
    EXPECT_TRUE(button.isCopied());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Copied"));
    time.advance(2000);
    button.click();
    time.advance(2000);
    EXPECT_TRUE(button.isCopied()) << "the second copy restarts the 2.5 seconds";
    time.advance(500);
    EXPECT_FALSE(button.isCopied());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Copy"));
}

TEST_F(PageControlsTest, HeartScaleStaysBetweenOneAnd115) {
    qreal lowest = 10, highest = 0;
    for (int ms = -100; ms <= 3100; ms += 5) {
        const qreal scale = HeartIndicator::scaleAt(ms);
        lowest = std::min(lowest, scale);
        highest = std::max(highest, scale);
    }
    EXPECT_DOUBLE_EQ(lowest, 1.0);
    EXPECT_NEAR(highest, 1.15, 1e-9);
    EXPECT_DOUBLE_EQ(HeartIndicator::scaleAt(0), 1.0);
    EXPECT_NEAR(HeartIndicator::scaleAt(750), 1.15, 1e-9);
    EXPECT_DOUBLE_EQ(HeartIndicator::scaleAt(1500), 1.0) << "repeats from the start";
    HeartIndicator heart(11, QColor(0x14, 0xB8, 0xA6));
    EXPECT_TRUE(heart.isPulsing());
}

TEST_F(PageControlsTest, RecordingDotTakesNoRoomWhileLoggingIsOff) {
    testing::IsolatedDataFolder folder;
    SupportLogger::init();
    ASSERT_FALSE(SupportLogger::isEnabled());
    RecordingIndicator dot;
    EXPECT_EQ(dot.size(), QSize(0, 0));
    SupportLogger::toggleLogging();
    dot.refresh();
    EXPECT_GT(dot.width(), RecordingIndicator::kDotSize - 1);
    SupportLogger::toggleLogging();
    dot.refresh();
    EXPECT_EQ(dot.size(), QSize(0, 0));
}

TEST_F(PageControlsTest, RoleIconsCarryTheirKindsNameAndColour) {
    const std::vector<std::pair<std::optional<std::string>, QString>> cases = {
        {"Tenant_Admin", QStringLiteral("management-role-crown")},
        {"LIBRARIAN ", QStringLiteral("session-role-librarian-icon")},
        {"assistant-librarian", QStringLiteral("session-role-subLibrarian-icon")},
        {std::nullopt, QStringLiteral("session-role-staff-icon")},
    };
    for (const auto& [role, name] : cases) {
        SessionRoleIcon icon(role, 13);
        EXPECT_EQ(icon.objectName(), name);
        EXPECT_EQ(icon.size(), QSize(13, 13));
    }
    EXPECT_EQ(SessionRoleIcon::colourOf(SessionRoleIconKind::management), QColor(0xF5, 0x9E, 0x0B));
}

TEST_F(PageControlsTest, LabelsElideButKeepTheAsteriskAndLongLibraryNamesStopAtThreeLines) {
    RequiredFieldLabel label(QStringLiteral("Membership plan for visiting researchers"), true);
    const QString shown = label.displayedText(120);
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" *")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));

    QWidget window;
    auto* item = new LibrarySelectionMenuItem(QStringLiteral("lib-1"),
                                              QStringLiteral("Central Library of the Northern District Education Board "
                                                             "and its Affiliated Colleges, Annex Reading Room, "
                                                             "Second Floor, East Wing"),
                                              true, nullptr, &window);
    item->setFixedWidth(220);
    window.show();
    processEventsFor(10);
    EXPECT_EQ(item->objectName(), QStringLiteral("library-menu-item-lib-1"));
    EXPECT_LE(item->shownName().count(QLatin1Char('\n')), 2);
    // The ellipsis, held to the English name by a left-to-right mark.
    EXPECT_TRUE(item->shownName().endsWith(QString(QChar(0x2026)) + QChar(0x200E)));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
