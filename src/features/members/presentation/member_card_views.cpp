#include "features/members/presentation/member_card_views.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "core/localization/preset_names.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/table_icons.h"
#include "features/members/domain/member_export.h"
#include "features/members/domain/member_profile_summary.h"
#include "features/members/domain/member_row_actions.h"
#include "features/members/presentation/member_avatar.h"
#include "features/members/presentation/member_cell_delegate.h"
#include "features/members/presentation/member_match_delegate.h"
#include "features/members/presentation/member_name_label.h"
#include "features/members/presentation/member_row_menu_button.h"
#include "features/members/presentation/member_status_pill.h"
#include "features/members/presentation/members_page_texts.h"
#include "features/members/presentation/members_table_model.h"

namespace shelvora {

namespace {

constexpr int kListAvatarSize = 40;
constexpr int kTileAvatarSize = 60;
constexpr char kCopyKeyProperty[] = "memberCopyKey";

// The frame of a card or tile: the theme's surface and hairline, the accent colour when selected.
void styleMemberCard(QFrame* frame, const char* name) {
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    frame->setObjectName(QString::fromLatin1(name));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background:%2; border:1px solid %3; border-radius:16px; }"
                                        "QFrame#%1[selected=\"true\"] { border:2px solid %4; }"
                                        "QFrame#%1 QLabel { background:transparent; border:none; }")
                             .arg(QString::fromLatin1(name), QColor::fromRgba(colours.surface).name(),
                                  QColor::fromRgba(colours.border).name(), QColor::fromRgba(AppColors::brandTeal).name()));
}

void markSelected(QFrame* frame, QCheckBox* tick, bool selected) {
    const QSignalBlocker block(tick);
    tick->setChecked(selected);
    if (frame->property("selected").toBool() == selected) return;
    frame->setProperty("selected", selected);
    frame->style()->unpolish(frame);
    frame->style()->polish(frame);
}

QCheckBox* memberTick(const Member& member, QWidget* parent) {
    auto* tick = new QCheckBox(parent);
    tick->setObjectName(QStringLiteral("member-card-tick"));
    tick->setAccessibleName(QString::fromStdString(memberDisplayName(member)));
    return tick;
}

QLabel* memberAvatarLabel(const Member& member, int size, QWidget* parent) {
    auto* avatar = new QLabel(parent);
    avatar->setFixedSize(size, size);
    avatar->setPixmap(memberAvatarPixmap(QString::fromStdString(memberInitials(member.fullName)), {}, size));
    return avatar;
}

// A one-line label that gives way to its neighbours rather than widen the card. Its height is
// fixed by its font: rich text would otherwise let the layout squeeze it into its neighbours.
QLabel* memberCardLabel(const QString& text, QWidget* parent, Qt::TextFormat format = Qt::PlainText,
                        const QFont& font = {}) {
    auto* label = new QLabel(parent);
    label->setTextFormat(format);
    label->setText(text);
    label->setWordWrap(false);
    label->setAlignment(readingSideAlignment());  // a Latin name or a "-" starts on the screen's side too
    label->setMinimumWidth(1);
    if (font != QFont()) label->setFont(font);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setFixedHeight(QFontMetrics(font != QFont() ? font : label->font()).height() + 4);
    return label;
}

// The copy icon of one of the member's values, or none when there is nothing to copy.
CopyIconButton* memberCopyIcon(const Member& member, std::string_view key, QWidget* parent) {
    const QString value = memberCopyValue(member, key);
    if (value.isEmpty() || value == QLatin1String("-")) return nullptr;
    CopyIconButtonOptions options;
    options.tooltip = memberCopyTooltip(key);
    options.copiedTooltip = membersText(&MemberPageTexts::copied);
    options.size = MemberCellDelegate::kCopyIconSize;
    options.feedbackMs = MemberCellDelegate::kCopyFeedbackMs;
    auto* button = new CopyIconButton(value, std::move(options), parent);
    button->setProperty(kCopyKeyProperty, QString::fromUtf8(key.data(), static_cast<int>(key.size())));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QString orDash(const std::string& text) {
    const std::string trimmed = trim(text);
    return trimmed.empty() ? QStringLiteral("-") : QString::fromStdString(trimmed);
}

}  // namespace

int memberGridColumns(int width) {
    if (width >= 1050) return 4;
    if (width >= 760) return 3;
    if (width >= 480) return 2;
    return 1;
}

MemberListCard::MemberListCard(const Member& member, const QString& search, std::string_view datePattern,
                               std::function<TableActionItems()> actions, QWidget* parent)
    : QFrame(parent), _memberId(member.id) {
    styleMemberCard(this, "member-list-card");
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 10, 12, 10);
    root->setSpacing(4);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    _tick = memberTick(member, this);
    connect(_tick, &QCheckBox::toggled, this, [this] { emit toggled(_memberId); });
    head->addWidget(_tick, 0, Qt::AlignTop);
    head->addWidget(memberAvatarLabel(member, kListAvatarSize, this), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    _name = new MemberNameLabel(orDash(member.fullName), search, AppTheme::textFont(15, QFont::Black), this);
    names->addWidget(_name);
    auto* idRow = new QHBoxLayout;
    idRow->setSpacing(2);
    const QString cardNumber = memberCopyValue(member, "library_card_number");
    auto* id = memberCardLabel(memberHighlightedHtml(cardNumber.isEmpty() ? QStringLiteral("-") : cardNumber, search), this,
                               Qt::RichText, AppTheme::textFont(13, QFont::Black));
    id->setObjectName(QStringLiteral("member-card-id"));
    id->setStyleSheet(QStringLiteral("color:%1;").arg(AppTheme::isDarkActive() ? QColor::fromRgba(AppColors::brandTeal).name()
                                                                              : QColor(0x0f, 0x76, 0x6e).name()));
    id->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    idRow->addWidget(id);
    if (auto* copy = memberCopyIcon(member, "library_card_number", this)) idRow->addWidget(copy);
    idRow->addStretch(1);
    names->addLayout(idRow);
    head->addLayout(names, 1);
    _pill = new MemberStatusPill(QString::fromStdString(member.status), this);
    head->addWidget(_pill, 0, Qt::AlignTop);
    root->addLayout(head);

    // The member's lines under the name, each "-" when empty; e-mail and phone can be copied.
    MemberExportColumn expiry;
    expiry.key = "membership_expiry_date";
    std::vector<std::string> libraryNames;
    for (const auto& library : member.libraries) libraryNames.push_back(library.name);
    const std::string phone = memberPhoneText(member);
    struct Line {
        QString text;
        std::string_view copyKey;
        QPixmap (*icon)(int, const QColor&);
    };
    const Line lines[] = {
        {orDash(member.email.value_or("")), "email", &TableIcons::mail},
        // A phone number reads left to right in every language.
        {phone.empty() ? QStringLiteral("-") : QChar(0x2066) + QString::fromStdString(phone) + QChar(0x2069), "phone",
         &ControlIcons::phone},
        {orDash(member.memberType ? member.memberType->name : ""), {}, &ControlIcons::idBadge},
        {orDash(member.membershipPlan ? member.membershipPlan->name : ""), {}, &ControlIcons::bookmark},
        {orDash(join(libraryNames, ", ")), {}, &ControlIcons::openBook},
        {orDash(memberExportValue(datePattern, member, expiry)), {}, &ControlIcons::calendar},
    };
    const QString muted = QColor::fromRgba(colours.mutedText).name();
    // The lines start under the name.
    const int indent = _tick->sizeHint().width() + kListAvatarSize + 2 * head->spacing();
    for (const auto& [text, copyKey, icon] : lines) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(indent, 0, 0, 0);
        row->setSpacing(6);
        auto* mark = new QLabel(this);
        mark->setPixmap(icon(14, QColor::fromRgba(AppColors::brandTeal)));
        mark->setFixedSize(14, 14);
        row->addWidget(mark);
        auto* value = memberCardLabel(memberHighlightedHtml(text, search), this, Qt::RichText);
        value->setStyleSheet(QStringLiteral("color:%1;").arg(muted));
        value->setSizePolicy(copyKey.empty() ? QSizePolicy::Ignored : QSizePolicy::Maximum, QSizePolicy::Fixed);
        row->addWidget(value, copyKey.empty() ? 1 : 0);
        if (!copyKey.empty()) {
            if (auto* copy = memberCopyIcon(member, copyKey, this)) row->addWidget(copy);
            row->addStretch(1);
        }
        root->addLayout(row);
    }
    _menu = new MemberRowMenuButton(std::move(actions), QString::fromStdString(memberDisplayName(member)), this);
    root->addWidget(_menu, 0, Qt::AlignTrailing);
}

CopyIconButton* MemberListCard::copyButton(std::string_view key) const {
    for (auto* button : findChildren<CopyIconButton*>()) {
        if (button->property(kCopyKeyProperty).toString().toStdString() == key) return button;
    }
    return nullptr;
}

void MemberListCard::setSelected(bool selected) { markSelected(this, _tick, selected); }

void MemberListCard::setBusy(bool busy) {
    _pill->setBusy(busy);
    _menu->setBusy(busy);
}

MemberGridTile::MemberGridTile(const Member& member, std::function<TableActionItems()> actions, QWidget* parent)
    : QFrame(parent), _memberId(member.id) {
    styleMemberCard(this, "member-grid-tile");
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 10, 14, 14);
    root->setSpacing(6);

    _tick = memberTick(member, this);
    connect(_tick, &QCheckBox::toggled, this, [this] { emit toggled(_memberId); });
    auto* top = new QHBoxLayout;
    top->addWidget(_tick);
    top->addStretch(1);
    _menu = new MemberRowMenuButton(std::move(actions), QString::fromStdString(memberDisplayName(member)), this);
    top->addWidget(_menu);
    root->addLayout(top);
    root->addWidget(memberAvatarLabel(member, kTileAvatarSize, this), 0, Qt::AlignHCenter);
    const std::string fullName = trim(member.fullName);
    _name = new MemberNameLabel(fullName.empty() ? membersText(&MemberPageTexts::memberFallback) : QString::fromStdString(fullName),
                                {}, AppTheme::textFont(17, QFont::Black), this);
    _name->setAlignment(Qt::AlignCenter);
    root->addWidget(_name);
    const QString cardNumber = memberCopyValue(member, "library_card_number");
    auto* id = memberCardLabel(cardNumber.isEmpty() ? QStringLiteral("-") : cardNumber, this);
    id->setObjectName(QStringLiteral("member-card-id"));
    id->setAlignment(Qt::AlignCenter);
    id->setStyleSheet(QStringLiteral("color:%1;").arg(QColor::fromRgba(colours.mutedText).name()));
    root->addWidget(id);
    root->addStretch(1);

    auto* foot = new QHBoxLayout;
    foot->setSpacing(8);
    const std::string typeName =
        member.memberType ? localizedMemberTypeName(member.memberType->name, member.memberType->templateKey,
                                                    LocalizationScope::current().language())
                          : std::string();
    auto* type = memberCardLabel(orDash(typeName), this);
    type->setObjectName(QStringLiteral("member-card-type"));
    foot->addWidget(type, 1);
    _pill = new MemberStatusPill(QString::fromStdString(member.status), this);
    foot->addWidget(_pill);
    root->addLayout(foot);
    setFixedHeight(kHeight);
}

void MemberGridTile::setSelected(bool selected) { markSelected(this, _tick, selected); }

void MemberGridTile::setBusy(bool busy) { _menu->setBusy(busy); }

}  // namespace shelvora

#include "moc_member_card_views.cpp"
