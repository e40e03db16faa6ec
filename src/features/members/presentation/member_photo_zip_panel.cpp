#include "features/members/presentation/member_photo_zip_panel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <mutex>

#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "features/members/presentation/members_page_texts.h"

namespace shelvora {

struct MemberPhotoZipPanel::FolderHandover {
    std::mutex mutex;
    bool closed = false;
    // The folder of a finished validation not yet taken over by the panel.
    std::optional<std::filesystem::path> unclaimed;
};

MemberPhotoZipPanel::MemberPhotoZipPanel(Validate validate, Choose choose, QWidget* parent)
    : QWidget(parent),
      _validate(std::move(validate)),
      _choose(std::move(choose)),
      _handover(std::make_shared<FolderHandover>()) {
    setObjectName("member-photo-zip");
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(membersText(&MemberPageTexts::photoHeading), this);
    heading->setWordWrap(true);
    root->addWidget(heading);
    auto* row = new QHBoxLayout;
    _chooseButton = new QPushButton(this);
    connect(_chooseButton, &QPushButton::clicked, this, &MemberPhotoZipPanel::chooseArchive);
    _file = new QLabel(this);
    row->addWidget(_chooseButton);
    row->addWidget(_file, 1);
    root->addLayout(row);
    _counts = new QLabel(this);
    _counts->setWordWrap(true);
    root->addWidget(_counts);
    _rows = new QListWidget(this);
    _rows->setMaximumHeight(260);
    root->addWidget(_rows);
    _note = new QLabel(this);
    _note->setWordWrap(true);
    root->addWidget(_note);
    render();
}

MemberPhotoZipPanel::~MemberPhotoZipPanel() {
    dropValidation();
    std::optional<std::filesystem::path> orphan;
    {
        std::lock_guard lock(_handover->mutex);
        _handover->closed = true;
        orphan = std::move(_handover->unclaimed);
        _handover->unclaimed.reset();
    }
    // Finished, but its answer was still on its way to the closed panel.
    if (orphan) QThreadPool::globalInstance()->start([folder = *orphan] { removeMemberPhotoFolder(folder); });
}

void MemberPhotoZipPanel::dropValidation() {
    if (!_validation) return;
    // The extracted copies go with the panel; removing them is file work, so off the UI thread.
    const std::filesystem::path folder = _validation->folder;
    QThreadPool::globalInstance()->start([folder] { removeMemberPhotoFolder(folder); });
    _validation.reset();
}

void MemberPhotoZipPanel::chooseArchive() {
    if (_validating) return;
    std::optional<std::string> path;
    if (_choose) {
        path = _choose();
    } else {
        const QString chosen = QFileDialog::getOpenFileName(this, membersText(&MemberPageTexts::chooseZip), QString(),
                                                            membersText(&MemberPageTexts::zipFiles) + " (*.zip)");
        if (!chosen.isEmpty()) path = chosen.toStdString();
    }
    if (path) validateArchive(*path);
}

void MemberPhotoZipPanel::validateArchive(const std::string& zipPath) {
    if (_validating) return;
    dropValidation();
    _validating = true;
    _file->setText(QFileInfo(QString::fromStdString(zipPath)).fileName());
    render();
    emit changed();
    auto validate = _validate;
    auto handover = _handover;
    runInBackground(
        this,
        [validate, zipPath, handover] {
            MemberPhotoZipValidation validation = validate(zipPath);
            std::lock_guard lock(handover->mutex);
            if (handover->closed) {
                // The panel closed while the archive was checked: nobody will take the folder.
                removeMemberPhotoFolder(validation.folder);
                validation.rows.clear();
                validation.folder.clear();
            } else {
                handover->unclaimed = validation.folder;
            }
            return validation;
        },
        [this](MemberPhotoZipValidation validation) {
            {
                std::lock_guard lock(_handover->mutex);
                _handover->unclaimed.reset();
            }
            _validating = false;
            _validation = std::move(validation);
            render();
            emit changed();
        },
        [this](std::exception_ptr failure) {
            _validating = false;
            render();
            emit changed();
            emit failed(QString::fromStdString(describeFailure(failure)));
        });
}

std::vector<MemberPhotoRow> MemberPhotoZipPanel::readyRows() const {
    std::vector<MemberPhotoRow> ready;
    if (!_validation) return ready;
    for (const auto& row : _validation->rows) {
        if (row.canProcess()) ready.push_back(row);
    }
    return ready;
}

void MemberPhotoZipPanel::render() {
    _chooseButton->setEnabled(!_validating);
    _chooseButton->setText(membersText(_validating  ? &MemberPageTexts::validatingZip
                                       : _validation ? &MemberPageTexts::chooseAgain
                                                     : &MemberPageTexts::chooseZip));
    _rows->clear();
    const bool hasRows = _validation && !_validation->rows.empty();
    _counts->setVisible(hasRows);
    _rows->setVisible(hasRows);
    _note->setVisible(hasRows);
    if (!hasRows) return;
    long long ready = 0, matched = 0, invalid = 0, duplicates = 0;
    for (const auto& row : _validation->rows) {
        ready += row.canProcess() ? 1 : 0;
        matched += row.member ? 1 : 0;
        invalid += row.issues.empty() ? 0 : 1;
        duplicates += row.duplicate ? 1 : 0;
        QString line = QString::fromStdString(row.fileName) + QStringLiteral(" — ");
        line += row.member ? QString::fromStdString(row.member->fullName + " (" + row.stem + ")")
                           : membersText(&MemberPageTexts::noMemberMatch);
        line += QStringLiteral(" — ");
        line += row.canProcess() ? membersText(&MemberPageTexts::photoReady)
                                 : QString::fromStdString(join(row.issues, ", "));
        auto* item = new QListWidgetItem(line, _rows);
        item->setForeground(row.canProcess() ? QColor(0x0f, 0x76, 0x6e) : QColor(0xb9, 0x1c, 0x1c));
    }
    const auto total = static_cast<long long>(_validation->rows.size());
    _counts->setText(membersFormat(&MemberPageTexts::photoCounts, QString::number(total), QString::number(ready),
                                   QString::number(matched), QString::number(total - matched),
                                   QString::number(invalid), QString::number(duplicates)));
    _note->setText(membersText(ready == 0 ? &MemberPageTexts::photoNoneReady : &MemberPageTexts::photoSomeReady));
}

}  // namespace shelvora

#include "moc_member_photo_zip_panel.cpp"
