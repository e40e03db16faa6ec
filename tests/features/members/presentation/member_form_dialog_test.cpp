#include "features/members/presentation/member_form_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/localization/member_form_texts.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/profile_camera_capture_dialog.h"
#include "features/members/fake_member_service.h"
#include "features/members/presentation/member_form_inputs.h"
#include "support/fake_camera.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

MemberTypeField dialogField(const std::string& key, const std::string& type, long long order, bool required) {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = key;
    field.inputType = type;
    field.displayOrder = order;
    field.required = required;
    return field;
}

MembershipPlan dialogPlan(const std::string& id, long long registration, long long membership) {
    MembershipPlan plan;
    plan.id = id;
    plan.name = "Plan " + id;
    MembershipRuleGroup group;
    for (auto [key, value] : {std::pair{"registration_fee", registration}, std::pair{"membership_fee", membership}}) {
        MembershipRule rule;
        rule.ruleKey = key;
        rule.value = value;
        group.rules.push_back(rule);
    }
    plan.ruleGroups.push_back(group);
    return plan;
}

class MemberFormDialogTest : public ::testing::Test {
protected:
    MemberFormInputs inputs(const std::string& idMode) {
        MemberFormInputs in;
        in.tenantId = "local-organization";
        MemberType student;
        student.id = "STU";
        student.name = "Student";
        student.code = "STU";
        student.fields = {dialogField("library_card_number", "text", 0, true), dialogField("full_name", "text", 1, true),
                          dialogField("email", "email", 2, false)};
        in.memberTypes = {student};
        in.membershipPlans = {dialogPlan("paid", 50, 200), dialogPlan("free", 0, 0)};
        Library library;
        library.id = "lib-1";
        library.name = "Main";
        in.libraries = {library};
        in.memberIdSettings.settings.mode = idMode;
        service->idSettings.settings.mode = idMode;
        if (idMode == "auto") {
            in.memberIdSettings.preview = "LIB-STU-00001";
            service->idSettings.preview = "LIB-";
        }
        return in;
    }
    MemberFormDialog* open(MemberFormInputs in, bool mayPay = true) {
        MemberFormContext context;
        context.adminDialingCode = "+91";
        context.adminCountryIso = "in";
        context.adminCountry = "India";
        context.mayRecordPayment = mayPay;
        MemberFormServices services;
        services.members = service;
        services.currencyCode = "INR";
        services.actorKey = "7";
        services.camera = camera;
        services.adjustPicture = [](QWidget*, const QByteArray& bytes) { return std::optional<QByteArray>(bytes); };
        services.storePicture = [this](const QByteArray& bytes, bool, const std::string& stem) {
            const auto path = folder.root() / (stem + "_" + std::to_string(++stored) + ".jpg");
            std::ofstream(path, std::ios::binary) << bytes.toStdString();
            return std::optional<std::string>(path.string());
        };
        services.discardPicture = [this](const std::string& path) {
            discarded.push_back(path);
            std::filesystem::remove(path);
        };
        services.chooseImageFile = [this](QWidget*) { return QString::fromStdString(pickedFile); };
        MemberFormCallbacks callbacks;
        callbacks.onMemberCreated = [this](const Member& member) { createdMembers.push_back(member); };
        callbacks.onCreateMemberType = [this] { opened.push_back("types"); };
        callbacks.onCreateMembershipPlan = [this] { opened.push_back("plans"); };
        dialog.reset(new MemberFormDialog(std::move(in), context, services, callbacks));
        dialog->show();
        settle();
        return dialog.get();
    }
    void settle() {
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
    }

    testing::IsolatedDataFolder folder;
    std::shared_ptr<testing::FakeMemberService> service = std::make_shared<testing::FakeMemberService>(0);
    std::shared_ptr<testing::FakeCameraProvider> camera = std::make_shared<testing::FakeCameraProvider>();
    std::unique_ptr<MemberFormDialog> dialog;
    std::vector<Member> createdMembers;
    std::vector<std::string> opened;  // the setup pages asked for
    std::vector<std::string> discarded;
    std::string pickedFile;
    int stored = 0;
};

}  // namespace

TEST_F(MemberFormDialogTest, AnAutoIdAddWithAFeeSendsThePaymentAndClearsForTheNextMember) {
    open(inputs("auto"));
    EXPECT_EQ(dialog->tabBar()->count(), 6);
    EXPECT_EQ(dialog->stepLabel()->text(), "1/6");
    EXPECT_TRUE(dialog->memberIdField()->isGenerated());
    EXPECT_EQ(dialog->memberIdField()->input()->text(), "LIB-STU");
    EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "nothing changed yet";

    dialog->state().setValue("full_name", "Ann Lee");
    dialog->state().paymentReference = "R-9";
    dialog->stateChanged();
    ASSERT_TRUE(dialog->saveButton()->isEnabled());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(service->created.size(), 1u);
    const auto& sent = service->created.front();
    ASSERT_TRUE(sent.collection);
    EXPECT_EQ((*sent.collection)["library_id"], "lib-1");
    EXPECT_EQ((*sent.collection)["reference"], "R-9");
    EXPECT_EQ(sent.member.fieldValues.front().value, "") << "the store numbers the id";
    ASSERT_EQ(createdMembers.size(), 1u);
    EXPECT_EQ(createdMembers.front().accounts.value()["documents"][0]["document_number"], "PS-1");
    EXPECT_TRUE(dialog->isVisible()) << "an add stays open for the next member";
    EXPECT_EQ(dialog->state().tabIndex, MemberFormState::CommonDataTab);
    EXPECT_EQ(dialog->statusLabel()->text(), "Member created successfully.");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
}

// A Bengali librarian reads the form's title, tabs, photo button and built-in choices in Bengali;
// the stored choice stays the English value.
TEST_F(MemberFormDialogTest, TheSetupMissingPanelOffersAWayToWhatIsMissingAndClosesTheFormFirst) {
    struct Case {
        bool types;
        bool plans;
        const char* text;
        bool typeButton;
        bool planButton;
    };
    for (const Case& c : {Case{false, false, "You need at least one member type and one membership plan before adding members.", true, true},
                          Case{true, false, "You need at least one membership plan before adding members.", false, true},
                          Case{false, true, "You need at least one member type before adding members.", true, false}}) {
        SCOPED_TRACE(c.text);
        MemberFormInputs in = inputs("manual");
        if (!c.types) in.memberTypes.clear();
        if (!c.plans) in.membershipPlans.clear();
        open(std::move(in));
        auto* panel = dialog->findChild<QLabel*>(QStringLiteral("member-form-setup-missing"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->text(), QString::fromUtf8(c.text));
        auto* typeButton = dialog->findChild<QPushButton*>(QStringLiteral("member-form-create-member-type"));
        auto* planButton = dialog->findChild<QPushButton*>(QStringLiteral("member-form-create-membership-plan"));
        EXPECT_EQ(typeButton != nullptr, c.typeButton);
        EXPECT_EQ(planButton != nullptr, c.planButton);
        if (typeButton) EXPECT_EQ(typeButton->text(), QStringLiteral("Create Member Type"));
        if (planButton) EXPECT_EQ(planButton->text(), QStringLiteral("Create Membership Plan"));

        opened.clear();
        QTest::mouseClick(planButton ? planButton : typeButton, Qt::LeftButton);
        settle();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(opened, (std::vector<std::string>{planButton ? "plans" : "types"}));
    }
    // With both set up, no panel.
    open(inputs("manual"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("member-form-setup-missing")), nullptr);
}

TEST_F(MemberFormDialogTest, TheFormReadsInTheInterfaceLanguage) {
    LocalizationScope::setLanguage("bn");
    struct English {
        ~English() { LocalizationScope::setLanguage("en"); }
    } restore;
    MemberFormInputs in = inputs("manual");
    MemberTypeField gender = dialogField("gender", "single_select", 3, false);
    gender.options = {"Male", "Female", "Other", "Rather Not Say"};
    in.memberTypes[0].fields.push_back(gender);
    open(std::move(in));
    const MemberFormTexts& bn = memberFormTextsBengali();
    const auto qs = [](std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); };
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("member-form-title"))->text(), qs(bn.addMemberTitle));
    QStringList tabs;
    for (int i = 0; i < dialog->tabBar()->count(); ++i) tabs << dialog->tabBar()->tabText(i);
    EXPECT_EQ(tabs.mid(0, 5), (QStringList{qs(bn.tabSetup), qs(bn.tabCommonData), qs(bn.tabMoreDetails),
                                           qs(bn.tabCustomData), qs(bn.tabLibraryAccess)}));
    dialog->setTab(MemberFormState::CommonDataTab);
    settle();
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("member-form-gallery"))->text(), qs(bn.gallery));
    auto* choices = dialog->findChild<QWidget*>(QStringLiteral("member-field-gender"))->findChild<QComboBox*>();
    ASSERT_NE(choices, nullptr);
    const int female = choices->findData(QStringLiteral("Female"));
    ASSERT_GE(female, 0);
    EXPECT_EQ(choices->itemText(female), qs(bn.genderFemale));
    choices->setCurrentIndex(female);
    EXPECT_EQ(dialog->state().values["gender"], "Female");
}

TEST_F(MemberFormDialogTest, ThePaymentTabNeedsThePermissionAndAFee) {
    open(inputs("auto"), false);
    EXPECT_EQ(dialog->tabBar()->count(), 5);
    EXPECT_EQ(dialog->stepLabel()->text(), "1/5");
    dialog->setTab(4);
    EXPECT_EQ(dialog->stepLabel()->text(), "5/5");
}

TEST_F(MemberFormDialogTest, AScannedCardInAManualIdMovesOnAndSavesNothing) {
    open(inputs("manual"));
    dialog->state().setValue("full_name", "Ann Lee");
    dialog->setTab(MemberFormState::CommonDataTab);
    QLineEdit* id = dialog->memberIdField()->input();
    id->setFocus();
    QTest::keyClicks(id, "0012345");
    QTest::keyClick(id, Qt::Key_Return);
    settle();
    EXPECT_TRUE(service->created.empty());
    EXPECT_FALSE(id->hasFocus());
    EXPECT_EQ(dialog->state().effectiveMemberId(), "0012345");
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(service->created.empty());
}

TEST_F(MemberFormDialogTest, PhotosFromAFileAndTheCameraStayStagedUntilASuccessfulSave) {
    MemberFormInputs in = inputs("manual");
    Member member;
    member.id = "m-1";
    member.memberTypeId = "STU";
    member.membershipPlanId = "paid";
    member.fullName = "Ann Lee";
    member.libraryIds = {"lib-1"};
    const auto old = folder.root() / "m-1.jpg";
    std::ofstream(old) << "old photo";
    member.profileImage = old.string();
    MemberFieldValue card;
    card.fieldKey = "library_card_number";
    card.value = "C-1";
    member.fieldValues.push_back(card);
    in.member = member;

    // A new photo from a file, then the form is cancelled: the old file stays, the new one goes.
    pickedFile = (folder.root() / "picked.png").string();
    std::ofstream(pickedFile) << "picked bytes";
    open(in);
    dialog->pickImage();
    settle();
    ASSERT_TRUE(dialog->state().imageChanged);
    const std::string firstNew = dialog->state().imagePath.value();
    EXPECT_NE(firstNew, old.string());
    dialog->reject();
    EXPECT_TRUE(std::filesystem::exists(old));
    EXPECT_FALSE(std::filesystem::exists(firstNew));

    // A new photo from the camera, then a save: only now does the old file go.
    open(in);
    QTimer::singleShot(50, [] {
        if (auto* capture = qobject_cast<ProfileCameraCaptureDialog*>(QApplication::activeModalWidget())) capture->capture();
    });
    dialog->captureImage();
    settle();
    ASSERT_TRUE(dialog->state().imageChanged);
    const std::string fromCamera = dialog->state().imagePath.value();
    EXPECT_TRUE(std::filesystem::exists(old)) << "not replaced before the save";
    dialog->save();
    settle();
    ASSERT_EQ(service->updated.size(), 1u);
    EXPECT_EQ(service->updated.front().second, fromCamera);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(fromCamera));
    EXPECT_EQ(dialog->savedMember()->id, "m-1");
}

// A picked "picture" that is a device or a FIFO is refused at once: the read neither grows without
// end nor blocks, and nothing is staged.
TEST_F(MemberFormDialogTest, APickedDeviceOrFifoIsRefusedWithoutReadingIt) {
    const auto fifo = folder.root() / "picked.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& picked : {std::string("/dev/zero"), fifo.string()}) {
        SCOPED_TRACE(picked);
        pickedFile = picked;
        open(inputs("manual"));
        dialog->pickImage();
        settle();
        EXPECT_FALSE(dialog->state().imageChanged);
        EXPECT_TRUE(dialog->state().errorMessage.has_value());
        dialog->reject();
    }
}

TEST_F(MemberFormDialogTest, AFailedSaveKeepsEveryEntryAndTheOldPhoto) {
    open(inputs("manual"));
    dialog->state().setValue("full_name", "Ann Lee");
    dialog->state().setValue("library_card_number", "C-9");
    dialog->stateChanged();
    service->failure = "Member ID must be unique.";
    dialog->save();
    settle();
    EXPECT_EQ(dialog->statusLabel()->text(), "Member ID must be unique.");
    EXPECT_EQ(dialog->state().effectiveMemberId(), "C-9");
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
