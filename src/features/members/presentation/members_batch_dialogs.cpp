#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/localization/plural_forms.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "features/members/domain/member_batch_outcome.h"
#include "features/members/domain/member_promotion.h"
#include "features/members/presentation/members_batch_dialogs.h"
#include "features/members/presentation/member_batch_progress_panel.h"
#include "features/members/presentation/member_photo_zip_panel.h"
#include "features/members/presentation/members_page_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

void fillBatchLevels(QComboBox* box, const std::string& type) {
    box->clear();
    for (const auto& level : promotionLevels(type)) box->addItem(QString::fromStdString(level), QString::fromStdString(level));
}

void fillBatchSections(QComboBox* box, std::string_view MemberPageTexts::*first, const std::vector<std::string>& options) {
    box->clear();
    box->addItem(membersText(first), QString());
    for (const auto& option : options) box->addItem(QString::fromStdString(option), QString::fromStdString(option));
}

std::string batchChoice(const QComboBox* box) { return box->currentData().toString().toStdString(); }

}  // namespace

void fillMemberBatchResultList(QListWidget* list, const MemberBatchResult& result) {
    list->clear();
    for (const auto& item : memberBatchResultsForReview(result)) {
        QString name = QString::fromStdString(item.memberId);
        if (item.member && !item.member->fullName.empty()) name = QString::fromStdString(item.member->fullName);
        QString line = name + QStringLiteral(" — ") + QString::fromStdString(item.status);
        if (!item.message.empty()) line += QStringLiteral(": ") + QString::fromStdString(item.message);
        list->addItem(line);
    }
}

MemberBatchEditDialog::MemberBatchEditDialog(long long selectedCount, std::vector<MemberType> memberTypes,
                                             std::vector<Member> members, bool mayPromote, bool mayUpdate,
                                             MemberBatchEditActions actions, QWidget* parent)
    : QDialog(parent),
      _selectedCount(selectedCount),
      _memberTypes(std::move(memberTypes)),
      _members(std::move(members)),
      _actions(std::move(actions)) {
    setObjectName("member-batch-edit");
    setWindowTitle(membersText(&MemberPageTexts::batchEdit));
    buildForm();
    _operation->clear();
    if (mayPromote) _operation->addItem(membersText(&MemberPageTexts::operationPromote), "promote");
    if (mayUpdate) _operation->addItem(membersText(&MemberPageTexts::operationStatus), "status");
    if (mayUpdate && _actions.validatePhotos) {
        _operation->addItem(membersText(&MemberPageTexts::operationPhotos), "batch_image_update");
    }
    const auto showOperation = [this] {
        const std::string operation = batchChoice(_operation);
        _pages->setCurrentIndex(operation == "promote" ? 1 : operation == "batch_image_update" ? 2 : 0);
    };
    connect(_operation, &QComboBox::currentIndexChanged, this, [this, showOperation] {
        showOperation();
        dropPreview();
    });
    showOperation();
    // Class-based when some type keeps a class, else semester-based when one keeps a semester.
    const std::string type = hasField("class_grade") ? "class" : hasField("semester") ? "semester" : "class";
    _promotionType->setCurrentIndex(_promotionType->findData(QString::fromStdString(type)));
    promotionTypeChosen();
}

bool MemberBatchEditDialog::hasField(const std::string& key) const {
    for (const auto& type : _memberTypes) {
        for (const auto& field : type.fields) {
            if (field.fieldKey == key && field.enabled) return true;
        }
    }
    return false;
}

std::string MemberBatchEditDialog::promotionType() const { return batchChoice(_promotionType); }

void MemberBatchEditDialog::buildForm() {
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QString::fromStdString(pluralText(LocalizationScope::current().language(),
                                                                membersTexts().membersCovered,
                                                                _selectedCount)),
                               this));
    auto* top = new QFormLayout;
    _operation = new QComboBox(this);
    top->addRow(membersText(&MemberPageTexts::operation), _operation);
    root->addLayout(top);

    _pages = new QStackedWidget(this);
    auto* statusPage = new QWidget(_pages);
    auto* statusForm = new QFormLayout(statusPage);
    _status = new QComboBox(statusPage);
    _status->addItem(membersText(&MemberPageTexts::statusActive), "active");
    _status->addItem(membersText(&MemberPageTexts::statusInactive), "inactive");
    _status->addItem(membersText(&MemberPageTexts::statusBlocked), "blocked");
    statusForm->addRow(membersText(&MemberPageTexts::newStatus), _status);
    _pages->addWidget(statusPage);

    auto* promotionPage = new QWidget(_pages);
    auto* promotionLayout = new QVBoxLayout(promotionPage);
    auto* typeRow = new QFormLayout;
    _promotionType = new QComboBox(promotionPage);
    _promotionType->addItem(membersText(&MemberPageTexts::classBased), "class");
    _promotionType->addItem(membersText(&MemberPageTexts::semesterBased), "semester");
    typeRow->addRow(membersText(&MemberPageTexts::promotionType), _promotionType);
    promotionLayout->addLayout(typeRow);
    _promotionWarning = new QLabel(membersText(&MemberPageTexts::academicSessionRequired), promotionPage);
    _promotionWarning->setWordWrap(true);
    _promotionWarning->setObjectName("member-promotion-warning");
    promotionLayout->addWidget(_promotionWarning);
    _promotionForm = new QWidget(promotionPage);
    auto* form = new QFormLayout(_promotionForm);
    auto* note = new QLabel(membersText(&MemberPageTexts::promotionNote), _promotionForm);
    note->setWordWrap(true);
    form->addRow(note);
    _course = new QLineEdit(_promotionForm);
    field_limits::limitField(_course, "Course or programme", field_bounds::TextKind::Name);
    _course->setPlaceholderText(membersText(&MemberPageTexts::allCourses));
    form->addRow(membersText(&MemberPageTexts::courseProgram), _course);
    _sourceSession = new QLineEdit(_promotionForm);
    field_limits::limitField(_sourceSession, "Source session", field_bounds::TextKind::Name);
    form->addRow(membersText(&MemberPageTexts::sourceSession), _sourceSession);
    auto* modes = new QHBoxLayout;
    _auto = new QRadioButton(membersText(&MemberPageTexts::autoMode), _promotionForm);
    _manual = new QRadioButton(membersText(&MemberPageTexts::manualMode), _promotionForm);
    _auto->setChecked(true);
    modes->addWidget(_auto);
    modes->addWidget(_manual);
    form->addRow(modes);
    _targetSession = new QLineEdit(_promotionForm);
    field_limits::limitField(_targetSession, "Target session", field_bounds::TextKind::Name);
    _targetSession->setToolTip(membersText(&MemberPageTexts::autoSessionHelp));
    form->addRow(membersText(&MemberPageTexts::targetSession), _targetSession);
    _sourceLevel = new QComboBox(_promotionForm);
    _targetLevel = new QComboBox(_promotionForm);
    form->addRow(membersText(&MemberPageTexts::sourceClass), _sourceLevel);
    form->addRow(membersText(&MemberPageTexts::targetClass), _targetLevel);
    const auto sections = promotionSectionOptions(_memberTypes, _members);
    _sourceSection = new QComboBox(_promotionForm);
    fillBatchSections(_sourceSection, &MemberPageTexts::allSections, sections);
    _targetSection = new QComboBox(_promotionForm);
    fillBatchSections(_targetSection, &MemberPageTexts::keepSection, sections);
    form->addRow(membersText(&MemberPageTexts::sourceSection), _sourceSection);
    form->addRow(membersText(&MemberPageTexts::targetSection), _targetSection);
    promotionLayout->addWidget(_promotionForm);
    _pages->addWidget(promotionPage);
    _photos = new MemberPhotoZipPanel(_actions.validatePhotos, _actions.choosePhotoZip, _pages);
    connect(_photos, &MemberPhotoZipPanel::changed, this, [this] { refreshState(); });
    connect(_photos, &MemberPhotoZipPanel::failed, this, [this](const QString& message) { _message->setText(message); });
    _pages->addWidget(_photos);
    root->addWidget(_pages);

    _message = new QLabel(this);
    _message->setWordWrap(true);
    root->addWidget(_message);
    _results = new QListWidget(this);
    _results->setObjectName("member-batch-results");
    _results->hide();
    root->addWidget(_results, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(membersText(&MemberPageTexts::cancel), this);
    connect(_cancel, &QPushButton::clicked, this, &MemberBatchEditDialog::reject);
    _primary = new QPushButton(this);
    connect(_primary, &QPushButton::clicked, this, &MemberBatchEditDialog::runPrimary);
    _progress = new MemberBatchProgressPanel(this);
    buttons->insertWidget(0, _progress);
    buttons->addWidget(_cancel);
    buttons->addWidget(_primary);
    root->addLayout(buttons);

    connect(_promotionType, &QComboBox::currentIndexChanged, this, [this] { promotionTypeChosen(); });
    connect(_sourceLevel, &QComboBox::currentIndexChanged, this, [this] { sourceLevelChosen(); });
    connect(_targetLevel, &QComboBox::currentIndexChanged, this, [this] { updateSmartTarget(); });
    connect(_sourceSession, &QLineEdit::textEdited, this, [this] { updateSmartTarget(); });
    connect(_targetSession, &QLineEdit::textEdited, this, [this] { dropPreview(); });
    connect(_course, &QLineEdit::textEdited, this, [this] { dropPreview(); });
    connect(_auto, &QRadioButton::toggled, this, [this] { updateSmartTarget(); });
    for (QComboBox* box : {_sourceSection, _targetSection, _status}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { dropPreview(); });
    }
}

void MemberBatchEditDialog::promotionTypeChosen() {
    const std::string type = promotionType();
    if (type != "semester") _course->clear();
    _course->setVisible(type == "semester");
    const bool semester = type == "semester";
    auto* form = qobject_cast<QFormLayout*>(_promotionForm->layout());
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(_course))) label->setVisible(semester);
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(_sourceLevel))) {
        label->setText(membersText(semester ? &MemberPageTexts::sourceSemester : &MemberPageTexts::sourceClass));
    }
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(_targetLevel))) {
        label->setText(membersText(semester ? &MemberPageTexts::targetSemester : &MemberPageTexts::targetClass));
    }
    const QSignalBlocker sourceBlock(_sourceLevel);
    const QSignalBlocker targetBlock(_targetLevel);
    fillBatchLevels(_sourceLevel, type);
    fillBatchLevels(_targetLevel, type);
    sourceLevelChosen();
}

void MemberBatchEditDialog::sourceLevelChosen() {
    const std::string next = nextPromotionLevel(promotionType(), batchChoice(_sourceLevel));
    const QSignalBlocker block(_targetLevel);
    _targetLevel->setCurrentIndex(std::max(_targetLevel->findData(QString::fromStdString(next)), 0));
    updateSmartTarget();
}

void MemberBatchEditDialog::updateSmartTarget() {
    if (_auto->isChecked()) {
        _targetSession->setText(QString::fromStdString(smartTargetSession(
            promotionType(), batchChoice(_sourceLevel), _sourceSession->text().toStdString(), batchChoice(_targetLevel))));
    }
    dropPreview();
}

void MemberBatchEditDialog::dropPreview() {
    _plan.reset();
    if (!_final) {
        _results->hide();
        _message->clear();
    }
    refreshState();
}

void MemberBatchEditDialog::refreshState() {
    const bool promote = batchChoice(_operation) == "promote";
    const bool levelField = hasField(promotionType() == "semester" ? "semester" : "class_grade");
    const bool ready = hasField("academic_session") && levelField;
    _promotionForm->setVisible(ready);
    _promotionWarning->setVisible(!ready);
    _targetSession->setEnabled(_manual->isChecked() && !_running);
    if (_final) {
        _primary->setText(membersText(&MemberPageTexts::done));
        _primary->setEnabled(!_running);
        return;
    }
    bool canApply = _selectedCount > 0 && !_running && _operation->count() > 0;
    if (promote) {
        canApply = canApply && ready && !isBlank(_sourceSession->text().toStdString()) &&
                   !isBlank(_targetSession->text().toStdString()) && !batchChoice(_sourceLevel).empty() &&
                   !batchChoice(_targetLevel).empty();
        _primary->setText(membersText(_plan ? &MemberPageTexts::applyPromotion : &MemberPageTexts::previewPromotion));
    } else {
        _primary->setText(membersText(&MemberPageTexts::apply));
    }
    if (batchChoice(_operation) == "batch_image_update") {
        canApply = !_running && !_photos->isValidating() && !_photos->readyRows().empty();
    }
    _primary->setEnabled(canApply);
    _cancel->setEnabled(!_running);
}

void MemberBatchEditDialog::showResult(const MemberBatchResult& result, bool final) {
    if (final) _final = result;
    _message->setText(membersFormat(&MemberPageTexts::batchSummary, QString::number(result.success),
                                    QString::number(result.failed), QString::number(result.skipped)));
    fillMemberBatchResultList(_results, result);
    _results->show();
    if (final) _pages->hide();
}

void MemberBatchEditDialog::runPrimary() {
    if (_running) return;
    if (_final) {
        accept();
        return;
    }
    _running = true;
    _message->setText(membersText(&MemberPageTexts::working));
    refreshState();
    const auto failed = [this](std::exception_ptr failure) {
        _running = false;
        _progress->stop();
        _message->setText(QString::fromStdString(describeFailure(failure)));
        refreshState();
    };
    const auto finished = [this](MemberBatchResult result) {
        _running = false;
        _progress->stop();
        showResult(result, true);
        refreshState();
    };
    if (batchChoice(_operation) == "status") {
        auto apply = _actions.applyStatus;
        const std::string status = batchChoice(_status);
        _progress->start(_operation->currentText(), _selectedCount);
        const auto report = _progress->reporter();
        runInBackground(this, [apply, status, report] { return apply(status, report); },
                        finished, failed);
        return;
    }
    if (batchChoice(_operation) == "batch_image_update") {
        auto applyPhotos = _actions.applyPhotos;
        const auto rows = _photos->readyRows();
        _progress->start(_operation->currentText(), static_cast<long long>(rows.size()));
        const auto report = _progress->reporter();
        runInBackground(this, [applyPhotos, rows, report] { return applyPhotos(rows, report); },
                        finished, failed);
        return;
    }
    const std::string type = promotionType();
    if (!_plan) {
        MemberPromotionPreview preview;
        preview.promotionType = type;
        preview.programCourse = type == "semester" ? trim(_course->text().toStdString()) : "";
        preview.sourceSession = trim(_sourceSession->text().toStdString());
        preview.targetSession = trim(_targetSession->text().toStdString());
        preview.sourceClass = batchChoice(_sourceLevel);
        preview.targetClass = batchChoice(_targetLevel);
        preview.sourceSection = batchChoice(_sourceSection);
        auto previewAction = _actions.previewPromotion;
        runInBackground(this, [previewAction, preview] { return previewAction(preview); },
                        [this](MemberPromotionPlan plan) {
                            _running = false;
                            _plan = std::move(plan);
                            showResult(_plan->preview, false);
                            _message->setText(
                                membersFormat(&MemberPageTexts::previewMatched, QString::number(_plan->memberIds.size())));
                            refreshState();
                        },
                        failed);
        return;
    }
    MemberPromotion promotion;
    promotion.memberIds = _plan->memberIds;
    promotion.promotionType = type;
    promotion.targetSession = trim(_targetSession->text().toStdString());
    promotion.targetClass = batchChoice(_targetLevel);
    promotion.targetSection = batchChoice(_targetSection);
    auto applyAction = _actions.applyPromotion;
    _progress->start(membersText(&MemberPageTexts::applyPromotion), static_cast<long long>(promotion.memberIds.size()));
    runInBackground(this, [applyAction, promotion] { return applyAction(promotion); }, finished, failed);
}

void MemberBatchEditDialog::reject() {
    // Esc does nothing while a batch step runs.
    if (_running) return;
    QDialog::reject();
}

MemberBatchDeleteDialog::MemberBatchDeleteDialog(long long count,
                                                 std::function<MemberBatchResult(const std::string&, const MemberBatchProgress&)> apply,
                                                 QWidget* parent)
    : QDialog(parent), _apply(std::move(apply)) {
    setObjectName("member-batch-delete");
    setWindowTitle(membersText(&MemberPageTexts::deleteTitle));
    auto* root = new QVBoxLayout(this);
    auto* warning = new QLabel(membersFormat(&MemberPageTexts::deleteWarning, QString::number(count)), this);
    warning->setWordWrap(true);
    root->addWidget(warning);
    _confirm = new QLineEdit(this);
    field_limits::limitField(_confirm, "Confirmation", field_bounds::TextKind::Name);
    _confirm->setPlaceholderText(QStringLiteral("confirm"));
    root->addWidget(_confirm);
    _message = new QLabel(this);
    _message->setWordWrap(true);
    root->addWidget(_message);
    _results = new QListWidget(this);
    _results->hide();
    root->addWidget(_results, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(membersText(&MemberPageTexts::cancel), this);
    _delete = new QPushButton(membersText(&MemberPageTexts::deleteAction), this);
    _delete->setEnabled(false);
    _progress = new MemberBatchProgressPanel(this);
    buttons->insertWidget(0, _progress);
    buttons->addWidget(_cancel);
    buttons->addWidget(_delete);
    root->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &MemberBatchDeleteDialog::reject);
    connect(_confirm, &QLineEdit::textChanged, this, [this, count](const QString& text) {
        _delete->setEnabled(!_running && !_result && count > 0 && memberBatchDeleteConfirmed(text.toStdString()));
    });
    connect(_delete, &QPushButton::clicked, this, [this, count] {
        if (_result) {
            accept();
            return;
        }
        if (_running || !memberBatchDeleteConfirmed(_confirm->text().toStdString())) return;
        _running = true;
        _delete->setEnabled(false);
        _cancel->setEnabled(false);
        _message->setText(membersText(&MemberPageTexts::working));
        auto apply = _apply;
        const std::string typed = trim(_confirm->text().toStdString());
        _progress->start(membersText(&MemberPageTexts::deleteTitle), count);
        const auto report = _progress->reporter();
        runInBackground(
            this, [apply, typed, report] { return apply(typed, report); },
            [this](MemberBatchResult result) {
                _running = false;
                _progress->stop();
                _result = result;
                _message->setText(membersFormat(&MemberPageTexts::deleteResult, QString::number(result.success),
                                                QString::number(result.failed), QString::number(result.skipped)));
                fillMemberBatchResultList(_results, result);
                _results->show();
                _confirm->setEnabled(false);
                _delete->setText(membersText(&MemberPageTexts::done));
                _delete->setEnabled(true);
            },
            [this](std::exception_ptr failure) {
                _running = false;
                _progress->stop();
                _message->setText(QString::fromStdString(describeFailure(failure)));
                _delete->setEnabled(true);
                _cancel->setEnabled(true);
            });
    });
}

void MemberBatchDeleteDialog::reject() {
    if (_running) return;
    if (_result) {
        accept();
        return;
    }
    QDialog::reject();
}

}  // namespace shelvora

#include "moc_members_batch_dialogs.cpp"
