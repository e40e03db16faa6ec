#include "features/members/presentation/member_import_fix_dialog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/member_import_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/phone_number_utils.h"
#include "core/utils/text.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/flow_layout.h"
#include "features/members/presentation/member_import_controls.h"
#include "features/members/presentation/member_import_dialog_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

std::string controllerKey(const MemberImportIssue& issue) { return issue.code + ":" + issue.fieldKey; }

bool choiceFix(const std::string& fixType) {
    return fixType == "member_type" || fixType == "plan" || fixType == "libraries" || fixType == "single_select" ||
           fixType == "multi_select";
}

}  // namespace

MemberImportFixDialog::MemberImportFixDialog(MemberPreviewRow row, std::vector<MemberType> memberTypes,
                                             std::vector<MembershipPlan> membershipPlans, std::vector<Library> libraries,
                                             std::vector<std::pair<std::string, MemberImportImage>> images,
                                             MemberImportFixDialogActions actions, QWidget* parent)
    : QDialog(parent), _row(std::move(row)), _memberTypes(std::move(memberTypes)),
      _membershipPlans(std::move(membershipPlans)), _libraries(std::move(libraries)), _images(std::move(images)),
      _actions(std::move(actions)), _alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("member-import-fix-dialog"));
    setModal(true);
    setMaximumWidth(760);
    setMinimumWidth(560);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 18, 20, 16);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _content = new QWidget(scroll);
    _contentLayout = new QVBoxLayout(_content);
    _contentLayout->setContentsMargins(0, 0, 0, 0);
    _contentLayout->setSpacing(10);
    scroll->setWidget(_content);
    outer->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout();
    _previous = new QPushButton(this);
    _previous->setObjectName(QStringLiteral("member-import-fix-previous"));
    _next = new QPushButton(this);
    _next->setObjectName(QStringLiteral("member-import-fix-next"));
    _skip = new QPushButton(this);
    _skip->setObjectName(QStringLiteral("member-import-fix-skip-row"));
    _close = new QPushButton(this);
    _close->setObjectName(QStringLiteral("member-import-fix-close"));
    for (QPushButton* button : {_previous, _next, _skip}) AppTheme::setButtonVariant(button, ButtonVariant::Text);
    footer->addWidget(_previous);
    footer->addWidget(_next);
    footer->addStretch();
    footer->addWidget(_skip);
    footer->addWidget(_close);
    outer->addLayout(footer);
    connect(_previous, &QPushButton::clicked, this, [this] { navigate("previous"); });
    connect(_next, &QPushButton::clicked, this, [this] { navigate("next"); });
    connect(_skip, &QPushButton::clicked, this, &MemberImportFixDialog::toggleSkip);
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

MemberImportFixDialog::~MemberImportFixDialog() { *_alive = false; }

void MemberImportFixDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refresh();
    QDialog::changeEvent(event);
}

std::string MemberImportFixDialog::currentValue(const MemberImportIssue& issue) const {
    const auto pending = _pending.find(memberImportIssueKey(issue));
    return memberImportIssueCurrentValue(_row, issue,
                                         pending == _pending.end() ? std::nullopt : std::optional(pending->second));
}

void MemberImportFixDialog::refresh() {
    const MemberImportScreenTexts& t = screenTexts();
    setWindowTitle(QString::fromStdString(fillMemberImportText(t.fixRow, {{"row", std::to_string(_row.rowNumber)}})));
    // The control that asked for the refresh may be among the old widgets: they go after its
    // signal has returned.
    while (QLayoutItem* item = _contentLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    auto* titles = new QVBoxLayout();
    auto* title = new QLabel(windowTitle(), _content);
    title->setObjectName(QStringLiteral("member-import-fix-title"));
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    auto* count = new QLabel(QString::fromStdString(memberImportPlural(currentImportLanguage(), t.issuesFound,
                                                                       static_cast<long long>(_row.issues.size()))),
                             _content);
    count->setObjectName(QStringLiteral("member-import-fix-count"));
    titles->addWidget(title);
    titles->addWidget(count);
    auto* header = new QWidget(_content);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addLayout(titles, 1);
    auto* closeIcon = new QToolButton(header);
    closeIcon->setText(QStringLiteral("✕"));
    closeIcon->setAutoRaise(true);
    closeIcon->setToolTip(qtext(t.close));
    connect(closeIcon, &QToolButton::clicked, this, &QDialog::reject);
    headerLayout->addWidget(closeIcon, 0, Qt::AlignTop);
    _contentLayout->addWidget(header);
    if (_row.skipped) {
        _contentLayout->addWidget(new MemberImportNotice(QColor::fromRgba(MemberImportColors::neutral), qtext(t.rowSkipped), _content));
    }
    if (isApplying()) {
        _contentLayout->addWidget(new MemberImportNotice(QColor::fromRgba(MemberImportColors::teal), qtext(t.applyingFix), _content));
    }
    if (!_row.skipped && _row.issues.empty()) {
        _contentLayout->addWidget(new MemberImportNotice(QColor::fromRgba(MemberImportColors::teal), qtext(t.rowFixed), _content));
    }
    for (int index = 0; index < static_cast<int>(_row.issues.size()); ++index) {
        _contentLayout->addWidget(issueCard(_row.issues[static_cast<std::size_t>(index)], index));
    }
    _contentLayout->addStretch();
    _previous->setText(qtext(t.previousIssueRow));
    _next->setText(qtext(t.nextIssueRow));
    _previous->setEnabled(!isApplying());
    _next->setEnabled(!isApplying());
    _skip->setText(qtext(_row.skipped ? t.unskipRow : t.skipRow));
    _close->setText(qtext(t.close));
}

QWidget* MemberImportFixDialog::issueCard(const MemberImportIssue& issue, int index) {
    const MemberImportScreenTexts& t = screenTexts();
    const QRgb colour = issue.severity == "warning" ? MemberImportColors::amber : MemberImportColors::red;
    auto* card = new QFrame(_content);
    card->setObjectName(QStringLiteral("member-import-issue-card"));
    card->setProperty("issueCode", QString::fromStdString(issue.code));
    card->setStyleSheet(QStringLiteral("QFrame#member-import-issue-card{%1}").arg(memberImportTintStyle(colour, 0.06, 0.3, 10)));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    auto* message = new QLabel(QString::number(index + 1) + QStringLiteral(". ") + QString::fromStdString(issue.message), card);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("font-weight:700;color:%1;border:none;background:transparent;")
                               .arg(QColor::fromRgba(colour).name()));
    layout->addWidget(message);
    const std::string shown = memberImportIssueDisplayValue(_row, issue);
    auto* value = new QLabel(qtext(t.spreadsheetValue) + (trim(shown).empty() ? QStringLiteral("-") : QString::fromStdString(shown)),
                             card);
    value->setObjectName(QStringLiteral("member-import-issue-value"));
    value->setWordWrap(true);
    value->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    layout->addWidget(value);
    const std::string key = memberImportIssueKey(issue);
    if (_activeProgressKey == key && (_progressTotal > 0 || isApplying())) {
        auto* box = new QFrame(card);
        box->setObjectName(QStringLiteral("member-import-fix-progress"));
        box->setStyleSheet(QStringLiteral("QFrame#member-import-fix-progress{%1}")
                               .arg(memberImportTintStyle(MemberImportColors::teal, 0.08, 0.24, 8)));
        auto* row = new QHBoxLayout(box);
        if (isApplying()) row->addWidget(new BusySpinner(14, QColor::fromRgba(MemberImportColors::teal), box));
        auto* text = new QLabel(_progressTotal < 1 ? qtext(t.fixingSimilar)
                                                   : QString::fromStdString(fillMemberImportText(
                                                         t.fixedSimilar, {{"done", std::to_string(_progressDone)},
                                                                          {"total", std::to_string(_progressTotal)}})),
                                box);
        text->setObjectName(QStringLiteral("member-import-fix-progress-text"));
        text->setStyleSheet(QStringLiteral("color:#0F766E;border:none;background:transparent;"));
        row->addWidget(text, 1);
        layout->addWidget(box);
    }
    layout->addWidget(fixControl(issue, card));
    return card;
}

QWidget* MemberImportFixDialog::fixControl(const MemberImportIssue& issue, QWidget* parent) {
    const MemberImportScreenTexts& t = screenTexts();
    auto* control = new QWidget(parent);
    auto* layout = new QVBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::string current = currentValue(issue);
    const auto selectFor = [&](const QString& label, std::vector<AppSelectItem<QString>> items) {
        const QString value = QString::fromStdString(current);
        auto* field = new AppSelectField<QString>({.label = label, .labelAbove = true}, std::move(items),
                                                  value.isEmpty() ? std::nullopt : std::optional<QString>(value),
                                                  [this, issue](std::optional<QString> chosen) {
                                                      setPending(issue, chosen ? chosen->toStdString() : std::string());
                                                  },
                                                  control);
        field->setObjectName(QStringLiteral("member-import-fix-select"));
        layout->addWidget(field);
    };
    const auto chipsFor = [&](const std::vector<std::string>& names) {
        auto* box = new QWidget(control);
        auto* chips = new FlowLayout(box, 6, 6);
        for (const std::string& name : names) {
            auto* chip = new QPushButton(QString::fromStdString(name), box);
            chip->setObjectName(QStringLiteral("member-import-fix-chip"));
            chip->setCheckable(true);
            chip->setChecked(memberImportTokenChosen(current, name));
            AppTheme::setButtonVariant(chip, ButtonVariant::Secondary);
            connect(chip, &QPushButton::toggled, this, [this, issue, name](bool selected) {
                setPending(issue, toggleMemberImportToken(currentValue(issue), name, selected));
            });
            chips->addWidget(chip);
        }
        layout->addWidget(box);
    };
    const std::string& type = issue.fixType;
    if (type == "member_type" || type == "plan") {
        std::vector<AppSelectItem<QString>> items;
        const auto add = [&](const std::string& name, const std::string& code) {
            items.push_back({QString::fromStdString(code.empty() ? name : code),
                             QString::fromStdString(name + " (" + code + ")")});
        };
        if (type == "member_type") {
            for (const MemberType& memberType : _memberTypes) add(memberType.name, memberType.code);
        } else {
            for (const MembershipPlan& plan : _membershipPlans) add(plan.name, plan.code);
        }
        selectFor(qtext(type == "member_type" ? t.memberType : t.membershipPlan), std::move(items));
        addChoiceActions(issue, layout, control, qtext(t.saveFix));
    } else if (type == "libraries") {
        std::vector<std::string> names;
        for (const Library& library : _libraries) names.push_back(library.name);
        chipsFor(names);
        addChoiceActions(issue, layout, control, qtext(t.saveLibraries));
    } else if (type == "single_select") {
        std::vector<AppSelectItem<QString>> items;
        if (issue.fieldDefinition) {
            for (const std::string& option : issue.fieldDefinition->options) {
                items.push_back({QString::fromStdString(option), QString::fromStdString(option)});
            }
        }
        selectFor(issue.fieldDefinition && !issue.fieldDefinition->label.empty()
                      ? QString::fromStdString(issue.fieldDefinition->label)
                      : qtext(t.option),
                  std::move(items));
        addChoiceActions(issue, layout, control, qtext(t.saveFix));
    } else if (type == "multi_select") {
        chipsFor(issue.fieldDefinition ? issue.fieldDefinition->options : std::vector<std::string>());
        addChoiceActions(issue, layout, control, qtext(t.saveOptions));
    } else if (type == "image") {
        auto* box = new QWidget(control);
        auto* buttons = new FlowLayout(box, 6, 6);
        auto* choose = new QPushButton(qtext(t.chooseImage), box);
        choose->setObjectName(QStringLiteral("member-import-fix-choose-image"));
        connect(choose, &QPushButton::clicked, this, &MemberImportFixDialog::chooseImage);
        buttons->addWidget(choose);
        for (std::size_t index = 0; index < _images.size() && index < 8; ++index) {
            const std::string key = _images[index].first;
            auto* image = new QPushButton(QString::fromStdString(key), box);
            image->setObjectName(QStringLiteral("member-import-fix-archive-image"));
            AppTheme::setButtonVariant(image, ButtonVariant::Secondary);
            connect(image, &QPushButton::clicked, this, [this, key] { useArchiveImage(key); });
            buttons->addWidget(image);
        }
        auto* ignore = new QPushButton(qtext(t.ignoreImage), box);
        ignore->setObjectName(QStringLiteral("member-import-fix-ignore-image"));
        AppTheme::setButtonVariant(ignore, ButtonVariant::Text);
        ignore->setEnabled(!isApplying());
        connect(ignore, &QPushButton::clicked, this, [this, issue] { ignoreImage(issue); });
        buttons->addWidget(ignore);
        layout->addWidget(box);
    } else {
        auto* row = new QHBoxLayout();
        auto* field = new QLineEdit(control);
        field_limits::limitField(field, field_bounds::TextKind::Notes);
        field->setObjectName(QStringLiteral("member-import-fix-text"));
        const std::string key = controllerKey(issue);
        if (!_typed.count(key)) _typed[key] = QString::fromStdString(current);
        field->setText(_typed[key]);
        const QString label = type == "date" ? qtext(t.correctDate)
                              : issue.fieldDefinition && !issue.fieldDefinition->label.empty()
                                  ? QString::fromStdString(issue.fieldDefinition->label)
                                  : qtext(t.correctValue);
        field->setPlaceholderText(label);
        field->setToolTip(label);
        if (type == "number") field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(field, &QLineEdit::textChanged, this, [this, key](const QString& text) { _typed[key] = text; });
        row->addWidget(field, 1);
        if (issue.code == "phone_country_code") {
            auto* strip = new QPushButton(qtext(t.stripCode), control);
            strip->setObjectName(QStringLiteral("member-import-fix-strip-code"));
            AppTheme::setButtonVariant(strip, ButtonVariant::Secondary);
            connect(strip, &QPushButton::clicked, this, [this, issue] { stripCode(issue); });
            row->addWidget(strip);
        }
        auto* save = new QPushButton(qtext(t.save), control);
        save->setObjectName(QStringLiteral("member-import-fix-save-text"));
        connect(save, &QPushButton::clicked, this, [this, issue, key] { saveText(issue, _typed[key]); });
        row->addWidget(save);
        layout->addLayout(row);
        addSkipActions(issue, layout, control);
    }
    return control;
}

void MemberImportFixDialog::addChoiceActions(const MemberImportIssue& issue, QVBoxLayout* layout, QWidget* parent,
                                             const QString& label) {
    const MemberImportScreenTexts& t = screenTexts();
    const bool hasValue = !trim(currentValue(issue)).empty();
    const std::string key = memberImportIssueKey(issue);
    auto* row = new QHBoxLayout();
    auto* save = new QPushButton(label, parent);
    save->setObjectName(QStringLiteral("member-import-fix-save"));
    save->setEnabled(hasValue && !isApplying());
    if (isApplying() && _activeProgressKey != key) new ButtonIconSpinner(save, Qt::white);
    connect(save, &QPushButton::clicked, this, [this, issue] { saveChoice(issue, false); });
    auto* similar = new QPushButton(QStringLiteral("⟳ ") + qtext(isApplying() && _activeProgressKey == key ? t.fixingSimilar
                                                                                                            : t.fixSimilar),
                                    parent);
    similar->setObjectName(QStringLiteral("member-import-fix-similar"));
    AppTheme::setButtonVariant(similar, ButtonVariant::Secondary);
    similar->setEnabled(hasValue && !isApplying());
    connect(similar, &QPushButton::clicked, this, [this, issue] { saveChoice(issue, true); });
    row->addWidget(save);
    row->addWidget(similar);
    row->addStretch();
    layout->addLayout(row);
    addSkipActions(issue, layout, parent);
}

void MemberImportFixDialog::addSkipActions(const MemberImportIssue& issue, QVBoxLayout* layout, QWidget* parent) {
    if (!canSkipMemberImportIssue(issue)) return;
    const MemberImportScreenTexts& t = screenTexts();
    auto* row = new QHBoxLayout();
    auto* data = new QPushButton(qtext(t.skipData), parent);
    data->setObjectName(QStringLiteral("member-import-fix-skip-data"));
    auto* column = new QPushButton(qtext(t.skipColumn), parent);
    column->setObjectName(QStringLiteral("member-import-fix-skip-column"));
    for (QPushButton* button : {data, column}) {
        AppTheme::setButtonVariant(button, ButtonVariant::Text);
        button->setEnabled(!isApplying());
        row->addWidget(button);
    }
    row->addStretch();
    connect(data, &QPushButton::clicked, this, [this, issue] { skipData(issue, false); });
    connect(column, &QPushButton::clicked, this, [this, issue] { skipData(issue, true); });
    layout->addLayout(row);
}

void MemberImportFixDialog::setPending(const MemberImportIssue& issue, const std::string& value) {
    _pending[memberImportIssueKey(issue)] = value;
    refresh();
}

void MemberImportFixDialog::saveChoice(const MemberImportIssue& issue, bool similar) {
    const std::string value = trim(currentValue(issue));
    if (value.empty() || isApplying()) return;
    MemberImportFixValues values{.values = {{issue.fieldKey, value}}};
    if (!similar) {
        handleUpdate(values, {});
        return;
    }
    handleUpdate(values,
                 {.applySimilar = true, .key = issue.fieldKey, .issueCode = issue.code, .issueRawValue = issue.value},
                 memberImportIssueKey(issue));
}

void MemberImportFixDialog::saveText(const MemberImportIssue& issue, const QString& text) {
    handleUpdate({.values = {{issue.fieldKey, text.toStdString()}}}, {});
}

void MemberImportFixDialog::stripCode(const MemberImportIssue& issue) {
    const std::string key = controllerKey(issue);
    const std::string stripped =
        stripExplicitDialingCode(_typed.count(key) ? _typed[key].toStdString() : currentValue(issue),
                                 issue.dialingCode.value_or(""));
    _typed[key] = QString::fromStdString(stripped);
    handleUpdate({.values = {{issue.fieldKey, stripped}}}, {});
}

void MemberImportFixDialog::skipData(const MemberImportIssue& issue, bool column) {
    if (isApplying()) return;
    const MemberImportFixValues values = memberImportEmptyValueForIssue(issue);
    if (!column) {
        handleUpdate(values, {});
        return;
    }
    handleUpdate(values, {.applyColumn = true, .key = issue.fieldKey}, memberImportIssueKey(issue));
}

void MemberImportFixDialog::useArchiveImage(const std::string& key) {
    for (const auto& [imageKey, image] : _images) {
        if (imageKey != key) continue;
        handleUpdate({.values = {{"photo", key}}, .image = std::optional<MemberImportImage>(image), .ignoreProfileImage = false},
                     {});
        return;
    }
}

void MemberImportFixDialog::chooseImage() {
    if (!_actions.pickImage) return;
    const auto picked = _actions.pickImage();
    if (!picked) return;
    handleUpdate({.values = {{"photo", picked->first}},
                  .image = std::optional<MemberImportImage>(picked->second),
                  .ignoreProfileImage = false},
                 {});
}

void MemberImportFixDialog::ignoreImage(const MemberImportIssue& issue) {
    if (isApplying()) return;
    handleUpdate(memberImportEmptyValueForIssue(issue), {});
}

void MemberImportFixDialog::toggleSkip() { handleUpdate({.skip = !_row.skipped}, {}); }

void MemberImportFixDialog::navigate(const std::string& direction) {
    if (isApplying()) return;
    _navigation = direction;
    accept();
}

void MemberImportFixDialog::handleUpdate(const MemberImportFixValues& values, const MemberImportFixScope& scope,
                                         const std::optional<std::string>& progressKey) {
    if (!_actions.apply) return;
    ++_applying;
    if (progressKey && (scope.applySimilar || scope.applyColumn)) {
        _activeProgressKey = progressKey;
        _progressDone = 0;
        _progressTotal = 0;
    }
    refresh();
    std::function<void(long long, long long)> onProgress;
    std::weak_ptr<bool> alive = _alive;
    if (progressKey) {
        onProgress = [this, alive, progressKey](long long done, long long total) {
            if (alive.expired()) return;
            _activeProgressKey = progressKey;
            _progressDone = done;
            _progressTotal = total;
            refresh();
        };
    }
    _actions.apply(values, scope, onProgress, [this, alive](std::optional<MemberPreviewRow> row) {
        if (alive.expired()) return;
        _applying = std::max(0, _applying - 1);
        if (row) _row = std::move(*row);
        refresh();
    });
}

}  // namespace shelvora

#include "moc_member_import_fix_dialog.cpp"
