#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/models/member.h"
#include "features/members/domain/member_import_fixes.h"
#include "features/members/domain/member_import_rows.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

// What the fix dialog reaches of the import dialog.
struct MemberImportFixDialogActions {
    // Writes the fix into its rows and rechecks them; `done` gets the refreshed row.
    std::function<void(const MemberImportFixValues&, const MemberImportFixScope&,
                       std::function<void(long long, long long)> onProgress,
                       std::function<void(std::optional<MemberPreviewRow>)> done)>
        apply;
    // A replacement photo picked by the user and stored privately; none when cancelled or unusable.
    std::function<std::optional<std::pair<std::string, MemberImportImage>>()> pickImage;
};

// One preview row's issues with a control per issue: choices for the type, plan, libraries and
// options, images for the photo, a text field otherwise. Fixes stay inside the import. It closes
// without a result, or with "next" or "previous" to move to another row with issues.
class MemberImportFixDialog : public QDialog {
    Q_OBJECT
public:
    MemberImportFixDialog(MemberPreviewRow row, std::vector<MemberType> memberTypes,
                          std::vector<MembershipPlan> membershipPlans, std::vector<Library> libraries,
                          std::vector<std::pair<std::string, MemberImportImage>> images,
                          MemberImportFixDialogActions actions, QWidget* parent = nullptr);
    ~MemberImportFixDialog() override;

    const MemberPreviewRow& row() const { return _row; }
    const std::string& navigation() const { return _navigation; }
    bool isApplying() const { return _applying > 0; }
    const std::optional<std::string>& activeProgressKey() const { return _activeProgressKey; }
    long long progressDone() const { return _progressDone; }
    long long progressTotal() const { return _progressTotal; }

    // The actions of the controls, by issue position.
    void setPending(const MemberImportIssue& issue, const std::string& value);
    void saveChoice(const MemberImportIssue& issue, bool similar);
    void saveText(const MemberImportIssue& issue, const QString& text);
    void stripCode(const MemberImportIssue& issue);
    void skipData(const MemberImportIssue& issue, bool column);
    void useArchiveImage(const std::string& key);
    void chooseImage();
    void ignoreImage(const MemberImportIssue& issue);
    void toggleSkip();
    void navigate(const std::string& direction);
    std::string currentValue(const MemberImportIssue& issue) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QWidget* issueCard(const MemberImportIssue& issue, int index);
    QWidget* fixControl(const MemberImportIssue& issue, QWidget* parent);
    void addChoiceActions(const MemberImportIssue& issue, QVBoxLayout* layout, QWidget* parent, const QString& label);
    void addSkipActions(const MemberImportIssue& issue, QVBoxLayout* layout, QWidget* parent);
    void handleUpdate(const MemberImportFixValues& values, const MemberImportFixScope& scope,
                      const std::optional<std::string>& progressKey = std::nullopt);

    MemberPreviewRow _row;
    std::vector<MemberType> _memberTypes;
    std::vector<MembershipPlan> _membershipPlans;
    std::vector<Library> _libraries;
    std::vector<std::pair<std::string, MemberImportImage>> _images;
    MemberImportFixDialogActions _actions;
    std::string _navigation;
    std::map<std::string, QString> _typed;         // text fields, by code and field key
    std::map<std::string, std::string> _pending;  // choices not yet saved, by issue key
    int _applying = 0;
    std::optional<std::string> _activeProgressKey;
    long long _progressDone = 0;
    long long _progressTotal = 0;
    std::shared_ptr<bool> _alive;

    QWidget* _content = nullptr;
    QVBoxLayout* _contentLayout = nullptr;
    QPushButton* _previous = nullptr;
    QPushButton* _next = nullptr;
    QPushButton* _skip = nullptr;
    QPushButton* _close = nullptr;
};

}  // namespace shelvora
