#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "features/libraries/presentation/library_form_dialog.h"
#include "support/fake_library_manager_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::managerLibrary;
using testing::processEventsUntil;

class LibraryFormDialogTest : public testing::UiStateFixture {
protected:
    void TearDown() override {
        form.reset();
        QThreadPool::globalInstance()->waitForDone();
        UiStateFixture::TearDown();
    }
    // A form whose save records the result and answers at once with `answer`.
    LibraryFormDialog& openForm(const std::optional<Library>& library) {
        form = std::make_unique<LibraryFormDialog>(
            library, QStringLiteral("N/A"),
            [this](const libraries::LibraryFormResult& result, LibraryFormDialog::Reply reply) {
                results.push_back(result);
                Library saved = managerLibrary("saved", result.name);
                reply({saved, std::nullopt});
            },
            [this](QWidget*) -> std::optional<QString> { return picked; });
        form->show();
        return *form;
    }
    // A file of exactly `bytes` bytes (sparse) in the test folder.
    QString fileOfSize(const char* name, std::uintmax_t bytes) {
        const auto path = folder.root() / name;
        std::ofstream(path, std::ios::binary).put('x');
        std::filesystem::resize_file(path, bytes);
        return QString::fromStdString(path.string());
    }

    testing::IsolatedDataFolder folder;
    std::unique_ptr<LibraryFormDialog> form;
    std::vector<libraries::LibraryFormResult> results;
    std::optional<QString> picked;
};

Library branchWithHours() {
    Library library = managerLibrary("b-1", "North", "2024-02-01T00:00:00Z");
    library.description = "";
    library.weeklyHours = Json{{"monday", {{"closed", false}, {"opens", "08:00"}, {"closes", "16:00"}}}};
    library.imageUrl = "/nowhere/library_images/local-organization/b-1.png";
    return library;
}

TEST_F(LibraryFormDialogTest, ANewLibraryStartsClosedEveryDayAndNeedsAName) {
    openForm(std::nullopt);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Add Library"));
    for (const auto weekday : libraries::kWeekdays) {
        QCheckBox* day = form->daySwitch(std::string(weekday));
        ASSERT_NE(day, nullptr);
        EXPECT_FALSE(day->isChecked());
        EXPECT_EQ(day->text(), QStringLiteral("Closed"));
    }
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_EQ(form->banner()->shownText(), QStringLiteral("Choose library banner / photo"));
    EXPECT_TRUE(form->removeImageButton()->isHidden());
    form->submit();
    EXPECT_EQ(form->errorText(), QStringLiteral("Library name is required."));
    EXPECT_TRUE(results.empty());
    form->nameField()->setText(QStringLiteral("Branch"));
    EXPECT_TRUE(form->errorText().isEmpty());
    form->submit();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].profile["weekly_hours"].size(), 7u);
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(LibraryFormDialogTest, StoredHoursLackingDaysOpenChangedAndSaveAllSeven) {
    openForm(branchWithHours());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Library"));
    EXPECT_TRUE(form->daySwitch("monday")->isChecked());
    EXPECT_EQ(form->opensField("monday")->text(), QStringLiteral("08:00"));
    EXPECT_FALSE(form->daySwitch("sunday")->isChecked());
    ASSERT_TRUE(form->saveButton()->isEnabled());
    form->saveButton()->click();
    ASSERT_EQ(results.size(), 1u);
    const Json hours = results[0].profile["weekly_hours"];
    EXPECT_EQ(hours.size(), 7u);
    EXPECT_EQ(hours["monday"]["closes"], "16:00");
    EXPECT_EQ(hours["saturday"], Json({{"closed", true}}));
    // A blank description is saved blank, not as the list's "N/A".
    EXPECT_EQ(results[0].description, "");
    EXPECT_EQ(form->descriptionField()->toPlainText(), QString());
    EXPECT_EQ(form->descriptionField()->placeholderText(), QStringLiteral("N/A"));
    EXPECT_EQ(results[0].newImagePath, std::nullopt);
}

TEST_F(LibraryFormDialogTest, TheMainLibraryKeepsItsName) {
    Library main = managerLibrary("main", "Main Library", "2024-01-01T00:00:00Z", true);
    openForm(main);
    EXPECT_FALSE(form->nameField()->isEnabled());
    form->nameField()->setText(QStringLiteral("Something else"));
    form->profileField("phone")->setText(QStringLiteral("+880 2 555"));
    form->submit();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].name, "Main Library");
    EXPECT_EQ(results[0].profile["phone"], "+880 2 555");
}

TEST_F(LibraryFormDialogTest, SwitchingADayOffAndOnKeepsTheTypedTimes) {
    openForm(std::nullopt);
    QCheckBox* friday = form->daySwitch("friday");
    friday->setChecked(true);
    EXPECT_EQ(friday->text(), QStringLiteral("Open"));
    EXPECT_EQ(form->opensField("friday")->text(), QStringLiteral("09:00"));
    EXPECT_EQ(form->closesField("friday")->text(), QStringLiteral("17:00"));
    form->opensField("friday")->setText(QStringLiteral("10:30"));
    friday->setChecked(false);
    EXPECT_FALSE(form->opensField("friday")->isVisibleTo(form.get()));
    friday->setChecked(true);
    EXPECT_EQ(form->opensField("friday")->text(), QStringLiteral("10:30"));
    EXPECT_EQ(form->state().weeklyHours()["friday"],
              Json({{"closed", false}, {"opens", "10:30"}, {"closes", "17:00"}}));
}

TEST_F(LibraryFormDialogTest, FieldsThatCannotBeSavedShowWhyAndNothingIsSent) {
    openForm(std::nullopt);
    form->nameField()->setText(QStringLiteral("Branch"));
    form->profileField("latitude")->setText(QStringLiteral("north"));
    form->daySwitch("monday")->setChecked(true);
    form->closesField("monday")->setText(QStringLiteral("08:00"));
    form->addClosureButton()->click();
    ASSERT_NE(form->closureDateField(0), nullptr);
    form->closureDateField(0)->setText(QStringLiteral("2025-13-01"));
    form->submit();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(form->errorText(), QStringLiteral("Correct the marked fields before saving."));
    EXPECT_EQ(form->fieldError("latitude"), QStringLiteral("Enter a latitude from -90 to 90."));
    EXPECT_EQ(form->fieldError("monday.closes"), QStringLiteral("The opening time must be before the closing time."));
    EXPECT_EQ(form->fieldError("closure.0"), QStringLiteral("Enter a real date as YYYY-MM-DD."));

    // Marks go as the fields are corrected; then the save goes through.
    form->profileField("latitude")->setText(QStringLiteral("23.81"));
    EXPECT_TRUE(form->fieldError("latitude").isEmpty());
    form->closesField("monday")->setText(QStringLiteral("18:00"));
    form->closureDateField(0)->setText(QStringLiteral("2025-12-16"));
    form->closureReasonField(0)->setText(QStringLiteral("Victory Day"));
    form->submit();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].profile["latitude"], 23.81);
    EXPECT_EQ(results[0].profile["temporary_closures"],
              Json::array({{{"date", "2025-12-16"}, {"reason", "Victory Day"}}}));
}

TEST_F(LibraryFormDialogTest, ClosureRowsAreAddedAndRemovedInPlace) {
    openForm(std::nullopt);
    form->addClosureButton()->click();
    form->addClosureButton()->click();
    form->closureDateField(0)->setText(QStringLiteral("2025-01-01"));
    form->closureDateField(1)->setText(QStringLiteral("2025-02-21"));
    EXPECT_EQ(form->closureRemoveButton(0)->toolTip(), QStringLiteral("Remove closure"));
    form->closureRemoveButton(0)->click();
    ASSERT_EQ(form->state().closureCount(), 1u);
    EXPECT_EQ(form->closureDateField(0)->text(), QStringLiteral("2025-02-21"));
    EXPECT_EQ(form->closureDateField(1), nullptr);
}

TEST_F(LibraryFormDialogTest, BannerSizeLimitAndRemoval) {
    openForm(branchWithHours());
    picked = fileOfSize("too-big.jpg", 4'194'305);
    form->chooseImageButton()->click();
    EXPECT_EQ(form->errorText(), QStringLiteral("Use a JPG, PNG, or WebP image up to 4 MB."));
    EXPECT_EQ(form->state().image(), branchWithHours().imageUrl);

    picked = fileOfSize("exact.jpg", 4'194'304);
    form->chooseImageButton()->click();
    EXPECT_TRUE(form->errorText().isEmpty());
    EXPECT_EQ(form->state().image(), picked->toStdString());
    // Not a picture: the area says so once it has tried to read it.
    ASSERT_TRUE(processEventsUntil(
        [&] { return form->banner()->shownText() == QStringLiteral("No library banner / photo selected"); }));

    // Choosing and then removing the picture removes the stored one.
    form->removeImageButton()->click();
    EXPECT_TRUE(form->removeImageButton()->isHidden());
    form->submit();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].removeImage);
    EXPECT_EQ(results[0].newImagePath, std::nullopt);
}

TEST_F(LibraryFormDialogTest, AFailedPickIsReportedAsTheImageRule) {
    form = std::make_unique<LibraryFormDialog>(
        std::nullopt, QString(), [](const libraries::LibraryFormResult&, LibraryFormDialog::Reply) {},
        [](QWidget*) -> std::optional<QString> { throw std::runtime_error("portal gone"); });
    form->pickImage();
    EXPECT_EQ(form->errorText(), QStringLiteral("Use a JPG, PNG, or WebP image up to 4 MB."));
    picked.reset();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
