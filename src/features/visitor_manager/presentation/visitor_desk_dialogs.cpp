#include "features/visitor_manager/presentation/visitor_desk_dialogs.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/localization/visitor_desk_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/in_place_save.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "features/visitor_manager/domain/visitor_desk_rules.h"
#include "features/visitor_manager/presentation/visitor_avatar.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

const VisitorDeskTexts& visitorDialogTexts() { return visitorDeskTexts(LocalizationScope::current().language()); }
QString visitorDialogText(std::string_view text) { return LocalizationScope::text(text); }
QString visitorDialogQs(const std::string& text) { return QString::fromStdString(text); }

QLabel* visitorDialogHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    AppTheme::setTextRole(label, TextRole::TitleLarge);
    label->setWordWrap(true);
    return label;
}

// Names and times are often Latin text in an Arabic window: they start at the reading side
// rather than follow their own script's direction.
QLabel* visitorLeading(QLabel* label) {
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    return label;
}

}  // namespace

std::vector<AppSelectItem<std::string>> visitorPurposeItems() {
    const VisitorDeskTexts& t = visitorDialogTexts();
    const std::string_view labels[] = {t.purposeReading,   t.purposeReference,   t.purposeBrowsing, t.purposeBorrowing,
                                       t.purposeReturning, t.purposeReadingRoom, t.purposeComputer, t.purposeStudy,
                                       t.purposeStaffAssistance, t.purposeOther};
    std::vector<AppSelectItem<std::string>> items;
    const auto& keys = visitor_desk::purposeKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) items.push_back({keys[i], visitorDialogText(labels[i])});
    return items;
}

GuestEntryDialog::GuestEntryDialog(QWidget* parent) : QDialog(parent) {
    const VisitorDeskTexts& t = visitorDialogTexts();
    setObjectName(QStringLiteral("visitor-guest-dialog"));
    setWindowTitle(visitorDialogText(t.guestEntry));
    setFixedWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    column->addWidget(visitorDialogHeading(visitorDialogText(t.guestEntry), this));

    column->addWidget(new RequiredFieldLabel(visitorDialogText(t.guestName), true, this));
    _name = new QLineEdit(this);
    _name->setObjectName(QStringLiteral("visitor-guest-name"));
    field_limits::limitField(_name, "Guest name", field_bounds::TextKind::Name);
    column->addWidget(_name);

    AppSelectFieldOptions purpose;
    purpose.label = visitorDialogText(t.purpose);
    purpose.labelAbove = true;
    _purposeField = new AppSelectField<std::string>(purpose, visitorPurposeItems(), _purpose,
                                                    [this](std::optional<std::string> value) {
                                                        _purpose = value && !value->empty() ? *value : "reading";
                                                        _purposeField->setValue(_purpose);
                                                    },
                                                    this);
    _purposeField->setObjectName(QStringLiteral("visitor-guest-purpose"));
    column->addWidget(_purposeField);

    column->addWidget(new QLabel(visitorDialogText(t.phoneOptional), this));
    _phone = new QLineEdit(this);
    _phone->setObjectName(QStringLiteral("visitor-guest-phone"));
    field_limits::limitField(_phone, "Guest phone", field_bounds::TextKind::Phone);
    column->addWidget(_phone);

    column->addWidget(new QLabel(visitorDialogText(t.notesOptional), this));
    _notes = new QPlainTextEdit(this);
    _notes->setObjectName(QStringLiteral("visitor-guest-notes"));
    field_limits::limitField(_notes, "Notes", field_bounds::TextKind::Notes);
    _notes->setFixedHeight(_notes->fontMetrics().lineSpacing() * 2 + 18);
    column->addWidget(_notes);

    _refusal = new QLabel(this);
    _refusal->setObjectName(QStringLiteral("visitor-guest-refusal"));
    _refusal->setStyleSheet(QStringLiteral("color: #EF4444;"));
    _refusal->hide();
    column->addWidget(_refusal);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 0);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(visitorDialogText(t.cancel), this);
    cancel->setObjectName(QStringLiteral("visitor-guest-cancel"));
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    _record = new QPushButton(visitorDialogText(t.recordEntry), this);
    _record->setObjectName(QStringLiteral("visitor-guest-record"));
    _record->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(_record);
    column->addLayout(buttons);

    _saver = new InPlaceSave(this, _refusal, {_record, cancel}, visitorDialogText(t.recordFailed));
    connect(_name, &QLineEdit::textChanged, this, &GuestEntryDialog::refresh);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_record, &QPushButton::clicked, this, [this] {
        if (!_record->isEnabled() || _saver->isSaving()) return;
        if (!_save) return accept();
        const GuestEntryValues guest = values();
        _saver->run([this, guest](InPlaceSave::Reply reply) { _save(guest, std::move(reply)); });
    });
    _name->setFocus();
    refresh();
}

GuestEntryValues GuestEntryDialog::values() const {
    return {trim(_name->text().toStdString()), trim(_phone->text().toStdString()), _purpose,
            trim(_notes->toPlainText().toStdString())};
}

void GuestEntryDialog::refresh() {
    _record->setEnabled(!_name->text().trimmed().isEmpty());
    // A change of the name is a new try: the former refusal goes.
    if (_saver && !_saver->isSaving()) _saver->clearRefusal();
}

QString GuestEntryDialog::refusalText() const { return _saver ? _saver->refusal() : QString(); }

VisitorMemberChoiceDialog::VisitorMemberChoiceDialog(std::vector<Json> members, QWidget* parent)
    : QDialog(parent), _members(std::move(members)) {
    const VisitorDeskTexts& t = visitorDialogTexts();
    setObjectName(QStringLiteral("visitor-member-choice"));
    setWindowTitle(visitorDialogText(t.selectMember));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->addWidget(visitorDialogHeading(visitorDialogText(t.selectMember), this));
    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("visitor-member-choice-list"));
    _list->setFixedSize(620, 420);
    _list->setStyleSheet(QStringLiteral("QListWidget::item { border-bottom: 1px solid rgba(148,163,184,0.35); }"));
    for (const Json& member : _members) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 10, 8);
        line->addWidget(new VisitorAvatar(member, 36, row));
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        auto* name = new QLabel(visitorDialogQs(visitor_desk::textForm(visitor_desk::valueAt(member, "full_name"))), row);
        AppTheme::setTextRole(name, TextRole::TitleMedium);
        auto* id = new QLabel(visitorDialogQs(visitor_desk::textForm(visitor_desk::valueAt(member, "member_visible_id"))), row);
        AppTheme::setTextRole(id, TextRole::LabelSmall);
        names->addWidget(name);
        names->addWidget(id);
        line->addLayout(names);
        line->addStretch(1);
        line->addWidget(new QLabel(visitorDialogText(visitor_desk::isInside(member) ? t.inside : t.outside), row));
        auto* item = new QListWidgetItem(_list);
        item->setSizeHint(QSize(row->sizeHint().width(), std::max(row->sizeHint().height(), 60)));
        _list->setItemWidget(item, row);
    }
    column->addWidget(_list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(visitorDialogText(t.cancel), this);
    cancel->setObjectName(QStringLiteral("visitor-member-choice-cancel"));
    cancel->setAutoDefault(false);
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(_list->row(item)); });
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(_list->row(item)); });
    if (!_members.empty()) _list->setCurrentRow(0);
    _list->setFocus();
}

void VisitorMemberChoiceDialog::choose(int row) {
    if (row < 0 || row >= static_cast<int>(_members.size())) return;
    _chosen = _members[static_cast<std::size_t>(row)];
    accept();
}

VisitorDetailsDialog::VisitorDetailsDialog(std::function<Json()> fetch, Display display, QWidget* parent)
    : QDialog(parent), _display(std::move(display)) {
    const VisitorDeskTexts& t = visitorDialogTexts();
    setObjectName(QStringLiteral("visitor-details-dialog"));
    setWindowTitle(visitorDialogText(t.viewDetails));
    setFixedWidth(620);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(visitorDialogHeading(visitorDialogText(t.viewDetails), this));
    auto* states = new QWidget(this);
    _states = new QStackedLayout(states);
    auto* waiting = new QWidget(states);
    waiting->setFixedHeight(180);
    auto* waitingLine = new QHBoxLayout(waiting);
    waitingLine->addWidget(new BusySpinner(28, QColor(0x14, 0xB8, 0xA6), waiting), 0, Qt::AlignCenter);
    _states->addWidget(waiting);
    column->addWidget(states);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(visitorDialogText(t.close), this);
    close->setObjectName(QStringLiteral("visitor-details-close"));
    buttons->addWidget(close);
    column->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    if (!fetch) {
        showFailure();
        return;
    }
    runInBackground(
        this, std::move(fetch), [this](Json answer) { showAnswer(answer); },
        [this](std::exception_ptr) { showFailure(); });
}

void VisitorDetailsDialog::showFailure() {
    _loading = false;
    auto* failed = new QLabel(visitorDialogText(visitorDialogTexts().loadFailed));
    failed->setObjectName(QStringLiteral("visitor-details-failed"));
    failed->setAlignment(Qt::AlignCenter);
    failed->setFixedHeight(120);
    _content = failed;
    _states->addWidget(failed);
    _states->setCurrentWidget(failed);
}

QString VisitorDetailsDialog::when(const Json& value) const {
    const std::string text = visitor_desk::textForm(value);
    if (text.empty()) return QStringLiteral("—");
    return visitorDialogQs(DateFormatter::formatIsoStringWithSettings(text, _display.timePattern, _display.timezone,
                                                                      _display.datePattern));
}

void VisitorDetailsDialog::showAnswer(const Json& answer) {
    if (!answer.is_object()) {
        showFailure();
        return;
    }
    _loading = false;
    const VisitorDeskTexts& t = visitorDialogTexts();
    const Json& visitValue = visitor_desk::valueAt(answer, "visit");
    const Json visit = visitValue.is_object() ? visitValue : Json::object();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("visitor-details-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    std::string heading = "—";
    for (const char* key : {"member_name", "guest_name"}) {
        const Json& name = visitor_desk::valueAt(visit, key);
        if (!name.is_null()) {
            heading = visitor_desk::textForm(name);
            break;
        }
    }
    auto* title = new QLabel(visitorDialogQs(heading), content);
    title->setObjectName(QStringLiteral("visitor-details-name"));
    AppTheme::setTextRole(title, TextRole::HeadlineSmall);
    visitorLeading(title);
    column->addWidget(title);

    auto* values = new QWidget(content);
    auto* flow = new FlowLayout(values, 12, 10);
    const auto pair = [&](std::string_view label, const QString& value) {
        auto* box = new QWidget(values);
        box->setFixedWidth(220);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto* caption = new QLabel(visitorDialogText(label), box);
        AppTheme::setTextRole(caption, TextRole::LabelSmall);
        auto* shown = new QLabel(value, box);
        shown->setObjectName(QStringLiteral("visitor-detail-value"));
        shown->setWordWrap(true);
        visitorLeading(caption);
        visitorLeading(shown);
        lines->addWidget(caption);
        lines->addWidget(shown);
        flow->addWidget(box);
    };
    pair(t.entry, when(visitor_desk::valueAt(visit, "entered_at")));
    pair(t.exit, when(visitor_desk::valueAt(visit, "exited_at")));
    pair(t.purpose, visitorDialogQs(visitor_desk::purposeShown(visitor_desk::valueAt(visit, "purpose"))));
    const bool inside = visitor_desk::textForm(visitor_desk::valueAt(visit, "status")) == "inside";
    pair(t.status, visitorDialogText(inside ? t.inside : t.completed));
    column->addWidget(values);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* activitiesTitle = new QLabel(visitorDialogText(t.activities), content);
    AppTheme::setTextRole(activitiesTitle, TextRole::TitleMedium);
    column->addWidget(activitiesTitle);

    std::vector<Json> activities;
    const Json& list = visitor_desk::valueAt(answer, "activities");
    if (list.is_array()) {
        for (const Json& activity : list) {
            if (activity.is_object()) activities.push_back(activity);
        }
    }
    if (activities.empty()) {
        auto* none = new QLabel(visitorDialogText(t.noActivities), content);
        none->setObjectName(QStringLiteral("visitor-details-no-activities"));
        column->addWidget(none);
    }
    for (const Json& activity : activities) {
        auto* row = new QWidget(content);
        row->setObjectName(QStringLiteral("visitor-details-activity"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        const bool returned = visitor_desk::textForm(visitor_desk::valueAt(activity, "activity_type")) == "item_returned";
        auto* mark = new QLabel(returned ? QStringLiteral("\u21A9") : QStringLiteral("\u21AA"), row);
        mark->setFixedWidth(22);
        line->addWidget(mark);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* kind = new QLabel(visitorDialogText(returned ? t.itemReturned : t.itemIssued), row);
        AppTheme::setTextRole(kind, TextRole::BodyLarge);
        auto* at = new QLabel(when(visitor_desk::valueAt(activity, "occurred_at")), row);
        AppTheme::setTextRole(at, TextRole::LabelSmall);
        texts->addWidget(visitorLeading(kind));
        texts->addWidget(visitorLeading(at));
        line->addLayout(texts, 1);
        line->addWidget(new QLabel(visitorDialogQs(visitor_desk::textForm(visitor_desk::valueAt(activity, "source_id"))), row));
        column->addWidget(row);
    }
    column->addStretch(1);
    _content = content;
    // Long activity lists scroll inside the dialog.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("visitor-details-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    content->adjustSize();
    scroll->setMinimumHeight(std::min(content->sizeHint().height() + 8, 460));
    scroll->setMaximumHeight(460);
    _states->addWidget(scroll);
    _states->setCurrentWidget(scroll);
}

QStringList VisitorDetailsDialog::shownTexts() const {
    QStringList texts;
    if (!_content) return texts;
    if (auto* label = qobject_cast<QLabel*>(_content)) return {label->text()};
    for (auto* label : _content->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts << label->text();
    }
    return texts;
}

}  // namespace shelvora

#include "moc_visitor_desk_dialogs.cpp"
