#include "features/members/presentation/member_360_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/api/remote_image_bytes.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/flow_layout.h"
#include "features/members/domain/member_export.h"
#include "features/members/domain/member_profile_summary.h"
#include "features/members/presentation/member_avatar.h"
#include "features/members/presentation/members_page_texts.h"
#include "core/config/paths.h"
#include "core/utils/guarded_files.h"

namespace shelvora {

namespace {

constexpr int kMember360AvatarSize = 60;

QString member360Value(const std::string& text) {
    const std::string trimmed = trim(text);
    return trimmed.empty() ? QStringLiteral("-") : QString::fromStdString(trimmed);
}

// A rounded chip; problems in the warning style, everything else in the accent style.
QLabel* member360Chip(const QString& text, bool warning, QWidget* parent) {
    auto* chip = new QLabel(text, parent);
    chip->setObjectName(warning ? "member-360-warning-chip" : "member-360-chip");
    chip->setStyleSheet(warning ? QStringLiteral("QLabel{background:#fef3c7;color:#92400e;border-radius:11px;"
                                                 "padding:3px 10px;font-weight:800;}")
                                : QStringLiteral("QLabel{background:rgba(20,184,166,0.14);color:#0f766e;"
                                                 "border-radius:11px;padding:3px 10px;font-weight:800;}"));
    return chip;
}

// One labelled value: a small heavy label above its value.
QWidget* member360Info(const QString& label, const QString& value, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(label, box);
    AppTheme::setTextRole(caption, TextRole::LabelSmall);
    caption->setStyleSheet(QStringLiteral("font-weight:800;"));
    auto* shown = new QLabel(value.trimmed().isEmpty() ? QStringLiteral("-") : value, box);
    shown->setObjectName("member-360-value");
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setStyleSheet(QStringLiteral("font-weight:700;"));
    column->addWidget(caption);
    column->addWidget(shown);
    return box;
}

// A card with a heading; the caller fills its column.
QFrame* member360Card(const QString& title, QVBoxLayout** content, QWidget* parent) {
    auto* card = new QFrame(parent);
    AppTheme::setCard(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto* heading = new QLabel(title, card);
    AppTheme::setTextRole(heading, TextRole::TitleMedium);
    heading->setStyleSheet(QStringLiteral("font-weight:900;color:#0f766e;"));
    column->addWidget(heading);
    *content = column;
    return card;
}

}  // namespace

Member360Dialog::Member360Dialog(Member member, std::string datePattern, Actions actions, QWidget* parent)
    : QDialog(parent), _member(std::move(member)), _actions(std::move(actions)) {
    setObjectName("member-360-dialog");
    setWindowTitle(membersText(&MemberPageTexts::member360));
    setMaximumSize(820, 760);
    resize(760, 640);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header: avatar, name, status, type and expiry, close.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 12, 16);
    headerRow->setSpacing(14);
    _avatar = new QLabel(header);
    _avatar->setObjectName("member-360-avatar");
    _avatar->setFixedSize(kMember360AvatarSize, kMember360AvatarSize);
    _avatar->setPixmap(memberAvatarPixmap(QString::fromStdString(memberInitials(_member.fullName)), {}, kMember360AvatarSize));
    headerRow->addWidget(_avatar);
    auto* identity = new QVBoxLayout;
    identity->setSpacing(6);
    const std::string name = trim(_member.fullName);
    auto* title = new QLabel(name.empty() ? membersText(&MemberPageTexts::memberFallback) : QString::fromStdString(name),
                             header);
    title->setObjectName("member-360-name");
    AppTheme::setTextRole(title, TextRole::HeadlineSmall);
    title->setStyleSheet(QStringLiteral("font-weight:900;"));
    identity->addWidget(title);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    const bool active = _member.status == "active";
    QString status = QString::fromStdString(_member.status);
    if (!status.isEmpty()) status[0] = status[0].toUpper();
    auto* statusPill = member360Chip(status.isEmpty() ? QStringLiteral("-") : status, !active, header);
    statusPill->setObjectName("member-360-status");
    pills->addWidget(statusPill);
    pills->addWidget(member360Chip(member360Value(_member.memberType ? _member.memberType->name : ""), false, header));
    MemberExportColumn expiry;
    expiry.key = "membership_expiry_date";
    pills->addWidget(member360Chip(member360Value(memberExportValue(datePattern, _member, expiry)), false, header));
    pills->addStretch(1);
    identity->addLayout(pills);
    headerRow->addLayout(identity, 1);
    auto* close = new QPushButton(ControlIcons::icon(ControlIcons::close(18, QColor(0x64, 0x74, 0x8b))), QString(), header);
    close->setObjectName("member-360-close");
    close->setToolTip(membersText(&MemberPageTexts::close));
    AppTheme::setButtonVariant(close, ButtonVariant::Text);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close, 0, Qt::AlignTop);
    root->addWidget(header);
    auto divider = [this] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        return line;
    };
    root->addWidget(divider());

    // Body: the four cards, paired on wide dialogs.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _body = new QWidget(scroll);
    _cards = new QGridLayout(_body);
    _cards->setContentsMargins(20, 16, 20, 16);
    _cards->setSpacing(12);
    scroll->setWidget(_body);
    _body->installEventFilter(this);

    QVBoxLayout* content = nullptr;
    auto* contact = member360Card(membersText(&MemberPageTexts::contact), &content, _body);
    content->addWidget(member360Info(membersText(&MemberPageTexts::emailLabel),
                                     member360Value(_member.email.value_or("")), contact));
    content->addWidget(member360Info(membersText(&MemberPageTexts::phoneLabel),
                                     member360Value(memberPhoneText(_member)), contact));
    content->addStretch(1);

    auto* access = member360Card(membersText(&MemberPageTexts::libraryAccess), &content, _body);
    std::vector<std::string> libraryNames;
    for (const auto& library : _member.libraries) libraryNames.push_back(library.name);
    content->addWidget(member360Info(membersText(&MemberPageTexts::libraries), member360Value(join(libraryNames, ", ")),
                                     access));
    content->addWidget(member360Info(membersText(&MemberPageTexts::membershipPlan),
                                     member360Value(_member.membershipPlan ? _member.membershipPlan->name : ""), access));
    content->addStretch(1);

    auto* quality = member360Card(membersText(&MemberPageTexts::profileQuality), &content, _body);
    _quality = new QWidget(quality);
    auto* chips = new FlowLayout(_quality, 8, 8);
    const auto problems = memberProfileProblems(_member);
    for (const auto problem : problems) {
        chips->addWidget(member360Chip(membersText(problem == MemberProfileProblem::MissingPhoto
                                                       ? &MemberPageTexts::missingPhoto
                                                       : &MemberPageTexts::missingPhone),
                                       true, _quality));
    }
    if (problems.empty()) chips->addWidget(member360Chip(membersText(&MemberPageTexts::profileComplete), false, _quality));
    content->addWidget(_quality);
    content->addStretch(1);

    auto* more = member360Card(membersText(&MemberPageTexts::moreDetails), &content, _body);
    _details = new QWidget(more);
    auto* detailColumn = new QVBoxLayout(_details);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(10);
    const auto details = memberExtraDetails(_member);
    for (const auto& line : details) {
        detailColumn->addWidget(
            member360Info(QString::fromStdString(line.label), QString::fromStdString(line.value), _details));
    }
    if (details.empty()) {
        auto* none = new QLabel(membersText(&MemberPageTexts::noExtraDetails), _details);
        none->setObjectName("member-360-no-details");
        none->setWordWrap(true);
        detailColumn->addWidget(none);
    }
    content->addWidget(_details);
    content->addStretch(1);
    _cardWidgets = {contact, access, quality, more};
    root->addWidget(scroll, 1);
    root->addWidget(divider());

    // Footer: Timeline, Edit, Close.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 12, 20, 14);
    footer->addStretch(1);
    _timeline = new QPushButton(membersText(&MemberPageTexts::timeline), this);
    _timeline->setObjectName("member-360-timeline");
    AppTheme::setButtonVariant(_timeline, ButtonVariant::Secondary);
    connect(_timeline, &QPushButton::clicked, this, [this] {
        if (_actions.timeline) _actions.timeline(this);
    });
    _edit = new QPushButton(membersText(&MemberPageTexts::edit), this);
    _edit->setObjectName("member-360-edit");
    AppTheme::setButtonVariant(_edit, ButtonVariant::Secondary);
    connect(_edit, &QPushButton::clicked, this, [this] {
        // The dialog goes first; the member form then opens on the page.
        auto edit = _actions.edit;
        reject();
        if (edit) edit();
    });
    auto* done = new QPushButton(membersText(&MemberPageTexts::close), this);
    done->setObjectName("member-360-done");
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(_timeline);
    footer->addWidget(_edit);
    footer->addWidget(done);
    root->addLayout(footer);
    layoutCards();
    loadPhoto();
}

bool Member360Dialog::eventFilter(QObject* watched, QEvent* event) {
    // The cards follow the body's own width.
    if (watched == _body && event->type() == QEvent::Resize) layoutCards();
    return QDialog::eventFilter(watched, event);
}

void Member360Dialog::layoutCards() {
    const QMargins margins = _cards->contentsMargins();
    const bool paired = _body->width() - margins.left() - margins.right() > kMemberOverviewPairWidth;
    if (paired == _paired && _cards->count() == static_cast<int>(_cardWidgets.size())) return;
    _paired = paired;
    for (QWidget* card : _cardWidgets) _cards->removeWidget(card);
    for (int index = 0; index < static_cast<int>(_cardWidgets.size()); ++index) {
        if (paired) {
            _cards->addWidget(_cardWidgets[static_cast<std::size_t>(index)], index / 2, index % 2);
        } else {
            _cards->addWidget(_cardWidgets[static_cast<std::size_t>(index)], index, 0);
        }
    }
    _cards->setRowStretch(paired ? 2 : 4, 1);
}

void Member360Dialog::loadPhoto() {
    const std::string source = trim(_member.profileImageUrl.value_or(_member.profileImage.value_or("")));
    if (source.empty()) return;
    const QString initials = QString::fromStdString(memberInitials(_member.fullName));
    // Web addresses through the session's picture cache, anything else as a local file; both
    // decoded off the UI thread.
    runInBackground(
        this,
        [source] {
            std::optional<std::string> bytes;
            if (source.rfind("http", 0) == 0) {
                bytes = RemoteImageBytes::shared().fetch(source);
            } else {
                // Only a regular file of the data folder, read up to the cap (a device or FIFO is refused).
                try {
                    bytes = guarded_files::readStoredFile(PathHelper::getDataDirectory(), std::filesystem::path(source),
                                                          RemoteImageBytes::kMaxBytes);
                } catch (const std::exception&) {
                    bytes.reset();
                }
            }
            QImage image;
            if (bytes) image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
            return image;
        },
        [this, initials](QImage image) {
            if (!image.isNull()) _avatar->setPixmap(memberAvatarPixmap(initials, image, kMember360AvatarSize));
        });
}

QStringList Member360Dialog::qualityTexts() const {
    QStringList texts;
    for (const auto* chip : _quality->findChildren<QLabel*>()) texts << chip->text();
    return texts;
}

QStringList Member360Dialog::detailTexts() const {
    QStringList texts;
    const auto labels = _details->findChildren<QLabel*>();
    for (const auto* label : labels) texts << label->text();
    return texts;
}

}  // namespace shelvora

#include "moc_member_360_dialog.cpp"
