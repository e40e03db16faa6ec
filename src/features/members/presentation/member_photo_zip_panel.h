#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/members/data/member_photo_zip.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace shelvora {

// The photo archive step of the batch edit: choose a ZIP, validate it on a worker, show every
// file with its member or its problems. The extracted copies are removed with the panel.
class MemberPhotoZipPanel : public QWidget {
    Q_OBJECT
public:
    using Validate = std::function<MemberPhotoZipValidation(const std::string& zipPath)>;
    using Choose = std::function<std::optional<std::string>()>;

    MemberPhotoZipPanel(Validate validate, Choose choose, QWidget* parent = nullptr);
    ~MemberPhotoZipPanel() override;

    void chooseArchive();
    void validateArchive(const std::string& zipPath);
    bool isValidating() const { return _validating; }
    // The rows that can be processed.
    std::vector<MemberPhotoRow> readyRows() const;
    const std::optional<MemberPhotoZipValidation>& validation() const { return _validation; }
    QListWidget* rowList() const { return _rows; }
    QLabel* counts() const { return _counts; }

signals:
    void changed();
    void failed(const QString& message);

private:
    void render();
    void dropValidation();

    // A validation still running when the panel closes owns a folder nobody will receive: the
    // worker and the panel agree through this which of them removes it.
    struct FolderHandover;
    std::shared_ptr<FolderHandover> _handover;

    Validate _validate;
    Choose _choose;
    bool _validating = false;
    std::optional<MemberPhotoZipValidation> _validation;
    QPushButton* _chooseButton = nullptr;
    QLabel* _file = nullptr;
    QLabel* _counts = nullptr;
    QListWidget* _rows = nullptr;
    QLabel* _note = nullptr;
};

}  // namespace shelvora
