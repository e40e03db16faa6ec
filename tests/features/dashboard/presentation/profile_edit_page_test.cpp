#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/services/security_service.h"
#include "features/dashboard/presentation/profile_camera_capture_dialog.h"
#include "features/dashboard/presentation/profile_edit_page.h"
#include "support/app_config_fakes.h"
#include "support/fake_camera.h"
#include "support/stub_auth_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

class ProfileEditPageTest : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        LibraryAccess access;
        access.libraryId = "local-main-library";
        access.role = "librarian";
        access.permissions = {"members.view"};
        config->setSessionUser({.userId = "7", .name = "Rahim", .email = "rahim@city-lib.org", .phone = "1712345678",
                                .dialingCode = "+880", .country = "Bangladesh", .countryIso = "bd",
                                .role = "system_admin", .permissions = std::vector<std::string>{"members.view"},
                                .libraryIds = std::vector<std::string>{"local-main-library"},
                                .libraryAccess = std::vector<LibraryAccess>{access}});
        options.auth = [this] { return auth; };
        options.adjustPicture = [this](QWidget*, const QByteArray& bytes) -> std::optional<QByteArray> {
            adjusted.push_back(bytes);
            if (!cropAnswer) return std::nullopt;
            return *cropAnswer;
        };
        options.savePicture = [this](const QByteArray&, bool cloud, const std::string& id) -> std::optional<std::string> {
            savedIds.push_back(id + (cloud ? "@cloud" : "@local"));
            return std::string("/data/profiles/" + id + ".jpg");
        };
        options.camera = camera;
        page = std::make_unique<ProfileEditPage>(*config, options);
        page->show();
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        UiStateFixture::TearDown();
    }
    void settle() {
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(30);
    }

    IsolatedDataFolder _folder;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    std::shared_ptr<FakeCameraProvider> camera = std::make_shared<FakeCameraProvider>();
    std::optional<QByteArray> cropAnswer = QByteArray("square");
    std::vector<QByteArray> adjusted;
    std::vector<std::string> savedIds;
    ProfileEditPageOptions options;
    std::unique_ptr<ProfileEditPage> page;
};

TEST_F(ProfileEditPageTest, SaveIsEnabledOnlyByRealChangesAndKeepsTheSessionsUserAndRights) {
    EXPECT_FALSE(page->saveProfileButton()->isEnabled());
    EXPECT_FALSE(page->emailField()->isEnabled());
    page->nameField()->setText(QStringLiteral("Rahim "));
    EXPECT_FALSE(page->saveProfileButton()->isEnabled());
    page->nameField()->setText(QStringLiteral("Rahim Uddin"));
    ASSERT_TRUE(page->saveProfileButton()->isEnabled());

    auth->onUpdateProfile = [](const ProfileUpdate& update) {
        LmsUser user;
        user.id = "7";
        user.name = update.name;
        user.email = "rahim@city-lib.org";
        user.phone = update.phone;
        return ServiceResult<LmsUser>{.success = true, .data = user};
    };
    page->saveProfile();
    settle();
    EXPECT_EQ(page->profileStatus(), QStringLiteral("Profile updated successfully."));
    EXPECT_EQ(config->sessionName(), "Rahim Uddin");
    EXPECT_EQ(config->sessionUserId(), "7");
    EXPECT_EQ(config->sessionRole(), "system_admin");
    EXPECT_EQ(config->sessionLibraryIds(), (std::vector<std::string>{"local-main-library"}));
    EXPECT_EQ(fakes.actors().back().userId, "7");
    EXPECT_FALSE(page->saveProfileButton()->isEnabled());
}

TEST_F(ProfileEditPageTest, BlankNameAndPasswordRulesAreCheckedBeforeAnyCall) {
    page->nameField()->setText(QStringLiteral("   "));
    page->saveProfile();
    EXPECT_EQ(page->profileStatus(), QStringLiteral("Name is required."));
    // The message goes once the section is edited; a password edit leaves it.
    page->currentPasswordField()->setText(QStringLiteral("x"));
    EXPECT_EQ(page->profileStatus(), QStringLiteral("Name is required."));
    page->nameField()->setText(QStringLiteral("Rahim"));
    EXPECT_TRUE(page->profileStatus().isEmpty());
    struct Case {
        QString current, next, confirm, message;
    };
    for (const auto& c : std::vector<Case>{
             {QString(), QStringLiteral("123"), QStringLiteral("123"), QStringLiteral("Current password is required.")},
             {QStringLiteral("old"), QStringLiteral("12345"), QStringLiteral("12345"), QStringLiteral("Password must be 6 to 128 characters.")},
             {QStringLiteral("old"), QString(129, QLatin1Char('1')), QString(129, QLatin1Char('1')), QStringLiteral("Password must be 6 to 128 characters.")},
             {QStringLiteral("old"), QStringLiteral("123456"), QStringLiteral("123457"), QStringLiteral("New password and confirmation do not match.")}}) {
        page->currentPasswordField()->setText(c.current);
        page->newPasswordField()->setText(c.next);
        page->confirmPasswordField()->setText(c.confirm);
        page->savePassword();
        EXPECT_EQ(page->passwordStatus(), c.message);
    }
    page->confirmPasswordField()->setText(QStringLiteral("123456"));
    EXPECT_TRUE(page->passwordStatus().isEmpty());
    EXPECT_TRUE(auth->calls().empty());
    page->newPasswordField()->setText(QStringLiteral("      "));
    page->confirmPasswordField()->setText(QStringLiteral("      "));
    page->savePassword();
    settle();
    EXPECT_EQ(auth->calls(), (std::vector<std::string>{"changePassword:old:      "}));
    EXPECT_EQ(page->passwordStatus(), QStringLiteral("Password changed successfully."));
    EXPECT_TRUE(page->newPasswordField()->text().isEmpty());
    EXPECT_FALSE(page->savePasswordButton()->isEnabled());
}

TEST_F(ProfileEditPageTest, AStoredPictureEnablesSaveAndAClosedCropChangesNothing) {
    cropAnswer.reset();
    page->applyProfileImageBytes(QByteArray("picture"));
    settle();
    EXPECT_FALSE(page->saveProfileButton()->isEnabled());
    EXPECT_TRUE(savedIds.empty());

    cropAnswer = QByteArray("square");
    page->applyProfileImageBytes(QByteArray("picture"));
    settle();
    EXPECT_EQ(savedIds, (std::vector<std::string>{"7@local"}));
    EXPECT_EQ(page->values().localImagePath, "/data/profiles/7.jpg");
    EXPECT_EQ(page->values().imageRevision, 1);
    EXPECT_TRUE(page->saveProfileButton()->isEnabled());
}

TEST_F(ProfileEditPageTest, CapturedPictureGoesToTheCropAndOversizedPicturesAreRefused) {
    options.capturePicture = [](QWidget*, std::shared_ptr<CameraProvider>) -> std::optional<QByteArray> {
        return QByteArray("jpeg-bytes");
    };
    page = std::make_unique<ProfileEditPage>(*config, options);
    page->captureProfileImage();
    settle();
    ASSERT_EQ(adjusted.size(), 1u);
    EXPECT_EQ(adjusted[0], QByteArray("jpeg-bytes"));

    options.capturePicture = [](QWidget*, std::shared_ptr<CameraProvider>) -> std::optional<QByteArray> {
        return QByteArray(static_cast<qsizetype>(kMaxProfilePictureBytes) + 1, 'x');
    };
    page = std::make_unique<ProfileEditPage>(*config, options);
    page->captureProfileImage();
    EXPECT_EQ(adjusted.size(), 1u);
    EXPECT_EQ(page->profileStatus(), QStringLiteral("The picture is too large. Choose one under 20 MB."));
}

TEST(ProfileCameraDialogTest, WithoutACameraSaysSoAndCaptureStaysDisabled) {
    auto camera = std::make_shared<FakeCameraProvider>();
    camera->script.cameras.clear();
    ProfileCameraCaptureDialog dialog(camera);
    EXPECT_EQ(dialog.errorText(), QStringLiteral("No camera is available on this device."));
    EXPECT_FALSE(dialog.captureButton()->isEnabled());
    EXPECT_TRUE(dialog.retryButton()->isEnabled());
}

TEST(ProfileCameraDialogTest, CapturesTheCamerasBytesAndReleasesAnOpeningCameraWhenClosed) {
    auto camera = std::make_shared<FakeCameraProvider>();
    {
        ProfileCameraCaptureDialog dialog(camera);
        EXPECT_EQ(camera->lastPreset, CameraResolutionPreset::Medium);
        ASSERT_TRUE(dialog.captureButton()->isEnabled());
        dialog.capture();
        ASSERT_TRUE(dialog.result().has_value());
        EXPECT_EQ(*dialog.result(), camera->script.picture);
    }
    EXPECT_EQ(camera->disposeCalls, 1);

    camera->script.holdInitialize = true;
    FakeCameraProvider::Controller* opening = nullptr;
    {
        ProfileCameraCaptureDialog dialog(camera);
        EXPECT_TRUE(dialog.isInitializing());
        opening = camera->lastController;
    }
    EXPECT_EQ(camera->disposeCalls, 2);  // released although it was still opening
    (void)opening;

    camera->script.holdInitialize = false;
    camera->script.captureError = QStringLiteral("sensor");
    ProfileCameraCaptureDialog failing(camera);
    failing.capture();
    EXPECT_EQ(failing.errorText(), QStringLiteral("Unable to capture the image."));
    EXPECT_FALSE(failing.result().has_value());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
