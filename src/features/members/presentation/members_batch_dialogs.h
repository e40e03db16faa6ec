#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "core/models/member.h"
#include "core/services/interfaces/member_service.h"
#include "features/members/data/member_photo_zip.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

namespace shelvora {

class MemberBatchProgressPanel;
class MemberPhotoZipPanel;

// The promotion a preview found: the source group, and the selected members in it.
struct MemberPromotionPlan {
    MemberBatchResult preview;
    std::vector<std::string> memberIds;
};

// What the batch edit dialog asks of the page; each runs on a worker.
struct MemberBatchEditActions {
    // Each batch step reports (processed, success, failed, skipped) as it goes.
    std::function<MemberBatchResult(const std::string& status, const MemberBatchProgress& onProgress)> applyStatus;
    std::function<MemberPromotionPlan(const MemberPromotionPreview& preview)> previewPromotion;
    std::function<MemberBatchResult(const MemberPromotion& promotion)> applyPromotion;
    std::function<MemberPhotoZipValidation(const std::string& zipPath)> validatePhotos;
    std::function<MemberBatchResult(const std::vector<MemberPhotoRow>& rows, const MemberBatchProgress& onProgress)>
        applyPhotos;
    // The archive chosen on the UI thread; unset: the platform's file dialog.
    std::function<std::optional<std::string>()> choosePhotoZip;
};

// Batch edit of the selected members: a status change or, for schools, the promotion of one
// academic group. Esc and the close button do nothing while a step runs.
class MemberBatchEditDialog : public QDialog {
    Q_OBJECT
public:
    MemberBatchEditDialog(long long selectedCount, std::vector<MemberType> memberTypes, std::vector<Member> members,
                          bool mayPromote, bool mayUpdate, MemberBatchEditActions actions, QWidget* parent = nullptr);

    bool isRunning() const { return _running; }
    const std::optional<MemberBatchResult>& finalResult() const { return _final; }

    // Form controls (for tests).
    QComboBox* operationBox() const { return _operation; }
    QComboBox* promotionTypeBox() const { return _promotionType; }
    QLineEdit* sourceSessionField() const { return _sourceSession; }
    QLineEdit* targetSessionField() const { return _targetSession; }
    QComboBox* sourceLevelBox() const { return _sourceLevel; }
    QComboBox* targetLevelBox() const { return _targetLevel; }
    QPushButton* primaryButton() const { return _primary; }
    QListWidget* resultList() const { return _results; }
    MemberPhotoZipPanel* photoPanel() const { return _photos; }
    MemberBatchProgressPanel* progressPanel() const { return _progress; }

    void reject() override;

private:
    void buildForm();
    void promotionTypeChosen();
    void sourceLevelChosen();
    void updateSmartTarget();
    void dropPreview();
    void refreshState();
    void runPrimary();
    void showResult(const MemberBatchResult& result, bool final);
    bool hasField(const std::string& key) const;
    std::string promotionType() const;

    long long _selectedCount;
    std::vector<MemberType> _memberTypes;
    std::vector<Member> _members;
    MemberBatchEditActions _actions;
    bool _running = false;
    std::optional<MemberPromotionPlan> _plan;
    std::optional<MemberBatchResult> _final;

    QComboBox* _operation = nullptr;
    QStackedWidget* _pages = nullptr;
    QComboBox* _status = nullptr;
    MemberPhotoZipPanel* _photos = nullptr;
    QWidget* _promotionForm = nullptr;
    QLabel* _promotionWarning = nullptr;
    QComboBox* _promotionType = nullptr;
    QLineEdit* _course = nullptr;
    QLineEdit* _sourceSession = nullptr;
    QRadioButton* _auto = nullptr;
    QRadioButton* _manual = nullptr;
    QLineEdit* _targetSession = nullptr;
    QComboBox* _sourceLevel = nullptr;
    QComboBox* _targetLevel = nullptr;
    QComboBox* _sourceSection = nullptr;
    QComboBox* _targetSection = nullptr;
    QLabel* _message = nullptr;
    QListWidget* _results = nullptr;
    MemberBatchProgressPanel* _progress = nullptr;
    QPushButton* _primary = nullptr;
    QPushButton* _cancel = nullptr;
};

// Batch delete: the count, and a field in which the user types "confirm".
class MemberBatchDeleteDialog : public QDialog {
    Q_OBJECT
public:
    MemberBatchDeleteDialog(long long count,
                            std::function<MemberBatchResult(const std::string& confirmText, const MemberBatchProgress& onProgress)> apply,
                            QWidget* parent = nullptr);

    const std::optional<MemberBatchResult>& result() const { return _result; }
    QLineEdit* confirmField() const { return _confirm; }
    QPushButton* deleteButton() const { return _delete; }
    MemberBatchProgressPanel* progressPanel() const { return _progress; }
    void reject() override;

private:
    std::function<MemberBatchResult(const std::string&, const MemberBatchProgress&)> _apply;
    std::optional<MemberBatchResult> _result;
    bool _running = false;
    QLineEdit* _confirm = nullptr;
    QLabel* _message = nullptr;
    QListWidget* _results = nullptr;
    MemberBatchProgressPanel* _progress = nullptr;
    QPushButton* _delete = nullptr;
    QPushButton* _cancel = nullptr;
};

// Lists a batch result with every failed and skipped member first.
void fillMemberBatchResultList(QListWidget* list, const MemberBatchResult& result);

}  // namespace shelvora
