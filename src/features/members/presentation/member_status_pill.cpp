#include "features/members/presentation/member_status_pill.h"

#include <QPainter>

#include <algorithm>

#include "core/theme/app_fonts.h"
#include "features/members/presentation/members_page_texts.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {

namespace {

constexpr int kPillPaddingX = 11;
constexpr int kPillPaddingY = 4;
constexpr int kPillInset = 6;

}  // namespace

MemberStatusPillLook memberStatusPillLook(const QString& status, bool busy) {
    if (busy) return {membersText(&MemberPageTexts::working), QColor(0x64, 0x74, 0x8b)};
    if (status == QLatin1String("active")) return {membersText(&MemberPageTexts::statusActive), QColor(0x05, 0x96, 0x69)};
    if (status == QLatin1String("blocked")) return {membersText(&MemberPageTexts::statusBlocked), QColor(0xdc, 0x26, 0x26)};
    if (status == QLatin1String("expired")) return {membersText(&MemberPageTexts::statusExpired), QColor(0xd9, 0x77, 0x06)};
    if (status == QLatin1String("inactive")) {
        return {membersText(&MemberPageTexts::statusInactive), QColor(0x64, 0x74, 0x8b)};
    }
    return {status.isEmpty() ? QStringLiteral("-") : status, QColor(0x64, 0x74, 0x8b)};
}

QFont memberStatusPillFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::ExtraBold);
    return AppFonts::scaled(font, 0.9, 9);
}

QSize memberStatusPillSize(const QString& label, const QFont& base) {
    const QFontMetrics metrics(memberStatusPillFont(base));
    return {metrics.horizontalAdvance(label) + 2 * kPillPaddingX, metrics.height() + 2 * kPillPaddingY};
}

void paintMemberStatusPill(QPainter* painter, const QRect& bounds, const QFont& base, const QString& status, bool busy,
                           Qt::LayoutDirection direction) {
    const auto pill = memberStatusPillLook(status, busy);
    const QFont font = memberStatusPillFont(base);
    const QFontMetrics metrics(font);
    const QSize size = memberStatusPillSize(pill.label, base);
    const int width = std::max(0, std::min(bounds.width(), size.width()));
    const int top = bounds.top() + (bounds.height() - size.height()) / 2;
    const int left = direction == Qt::RightToLeft ? bounds.right() - width + 1 : bounds.left();
    const QRect area(left, top, width, size.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = pill.colour;
    fill.setAlphaF(0.14f);
    QColor border = pill.colour;
    border.setAlphaF(0.45f);
    painter->setPen(QPen(border, 1));
    painter->setBrush(fill);
    const qreal radius = size.height() / 2.0;
    painter->drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->setFont(font);
    painter->setPen(pill.colour);
    painter->drawText(area, Qt::AlignCenter,
                      elidedInReadingOrder(metrics, pill.label, std::max(0, width - 2 * kPillInset - 4)));
    painter->restore();
}

MemberStatusPill::MemberStatusPill(const QString& status, QWidget* parent) : QWidget(parent), _status(status) {
    setObjectName(QStringLiteral("member-status-pill"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    refreshAccessibleName();
}

void MemberStatusPill::setBusy(bool busy) {
    if (busy == _busy) return;
    _busy = busy;
    refreshAccessibleName();
    updateGeometry();
    update();
}

void MemberStatusPill::refreshAccessibleName() {
    setAccessibleName(label());
    setToolTip(label());
}

QSize MemberStatusPill::sizeHint() const { return memberStatusPillSize(label(), font()); }

void MemberStatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMemberStatusPill(&painter, rect(), font(), _status, _busy, layoutDirection());
}

}  // namespace shelvora

#include "moc_member_status_pill.cpp"
