#pragma once

#include <QByteArray>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/localization/member_form_texts.h"
#include "features/members/domain/member_form_state.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QWidget;

namespace shelvora {

class CameraProvider;
class MemberGeneratedField;
class MemberService;

// What the member form reaches outside itself. Unset hooks fall back to the platform (file
// dialog, Qt camera, crop dialog, the profile picture store).
struct MemberFormServices {
    std::shared_ptr<MemberService> members;
    std::string currencyCode;
    std::string actorKey;  // the signed-in user's key, sent with a fee collection
    bool cloud = false;
    std::string datePattern = "d/m/Y";
    std::function<QString(QWidget*)> chooseImageFile;
    std::shared_ptr<CameraProvider> camera;
    std::function<std::optional<QByteArray>(QWidget*, const QByteArray&)> adjustPicture;
    // Compresses and writes a new photo under a file name of its own (the member's earlier photo
    // is never touched) and answers its path; runs on a worker.
    std::function<std::optional<std::string>(const QByteArray&, bool cloud, const std::string& stem)> storePicture;
    // Removes a photo file this form no longer needs.
    std::function<void(const std::string& path)> discardPicture;
    std::function<std::optional<MemberIdSettings>(QWidget*, const MemberIdSettings&, const MemberType&)> editIdSettings;
    std::function<std::optional<MemberEmailSettings>(QWidget*, const MemberEmailSettings&, const MemberType&)>
        editEmailSettings;
};

struct MemberFormCallbacks {
    std::function<void(const MemberIdSettingsPreview&)> onMemberIdSettingsChanged;
    std::function<void(const MemberEmailSettingsPreview&)> onMemberEmailSettingsChanged;
    // Each member added while the form stays open for the next one.
    std::function<void(const Member&)> onMemberCreated;
    // The setup-missing panel's buttons: the form closes, then these open the setup pages. A panel
    // without a hook offers no button.
    std::function<void()> onCreateMemberType;
    std::function<void()> onCreateMembershipPlan;
};

// The member form: adds members one after another (the form clears itself after each save) or
// edits one (closing with the saved member). Tabs follow the member type's fields; every service
// call and the photo's compression run off the UI thread. A new photo is kept under a file name
// of its own until the save succeeds; only then is the member's earlier photo removed, and a
// form closed without saving removes the new one instead.
class MemberFormDialog : public QDialog {
    Q_OBJECT
public:
    MemberFormDialog(MemberFormInputs inputs, MemberFormContext context, MemberFormServices services,
                     MemberFormCallbacks callbacks, QWidget* parent = nullptr);
    ~MemberFormDialog() override;

    MemberFormState& state() { return *_state; }
    const std::optional<Member>& savedMember() const { return _saved; }
    bool isSaving() const { return _saving; }

    void save();
    void moveTab(int step);
    void setTab(int index);
    void pickImage();
    void captureImage();
    void openMemberIdSettings();
    void openMemberEmailSettings();
    // Applies an edit of the form's state made from outside the inputs (tests, scanners).
    void stateChanged();

    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* stepLabel() const { return _step; }
    QLabel* statusLabel() const { return _status; }
    QTabBar* tabBar() const { return _tabs; }
    MemberGeneratedField* memberIdField() const { return _memberIdField; }
    MemberGeneratedField* emailField() const { return _emailField; }

signals:
    void saveFinished(bool success);
    void photoApplied();
    void memberIdSettingsApplied();

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildFrame();
    void rebuildTabs();
    void rebuildPages();
    void refresh();
    QWidget* setupPage();
    QWidget* commonDataPage();
    QWidget* fieldPage(const std::vector<MemberTypeField>& fields, std::string_view MemberFormTexts::*heading,
                       std::string_view MemberFormTexts::*empty);
    QWidget* libraryPage();
    QWidget* paymentPage();
    QWidget* fieldInput(const MemberTypeField& field, QWidget* parent);
    void refreshMemberIdSettings(const std::optional<std::string>& memberTypeId);
    void applyImageBytes(const QByteArray& bytes);
    void discardStagedImage();
    void saveSucceeded(const Member& member);

    std::unique_ptr<MemberFormState> _state;
    MemberFormContext _context;
    MemberFormServices _services;
    MemberFormCallbacks _callbacks;
    std::optional<Member> _saved;
    std::optional<std::string> _stagedImage;  // a new photo no save has taken yet
    bool _saving = false;
    bool _picking = false;
    bool _capturing = false;
    int _shownTabCount = 0;

    QTabBar* _tabs = nullptr;
    QStackedWidget* _pages = nullptr;
    QLabel* _status = nullptr;
    QLabel* _step = nullptr;
    QLabel* _expiry = nullptr;
    QLabel* _avatar = nullptr;
    // The photo file the avatar shows, so a refresh (every keystroke) reads the file only when it changes.
    std::optional<std::string> _avatarPath;
    QPushButton* _gallery = nullptr;
    QPushButton* _camera = nullptr;
    QPushButton* _previous = nullptr;
    QPushButton* _next = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _save = nullptr;
    QWidget* _paymentDetails = nullptr;
    MemberGeneratedField* _memberIdField = nullptr;
    MemberGeneratedField* _emailField = nullptr;
};

}  // namespace shelvora
