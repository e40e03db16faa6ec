#include "features/reading_room/presentation/reading_room_desk_widgets.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/reading_room_booking_texts.h"
#include "core/localization/reading_room_desk_texts.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "features/reading_room/domain/reading_room_booking_rules.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"

namespace shelvora::reading_room_desk {
namespace {

QString rgb(unsigned colour) { return QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0')); }
QString tint(unsigned colour, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg((colour >> 16) & 0xFF)
        .arg((colour >> 8) & 0xFF)
        .arg(colour & 0xFF)
        .arg(alpha);
}

// A status in its colour on a light wash of it, painted by the chip itself: lists hold many of
// them, and a style sheet of its own on each would be read and applied chip by chip.
class StatusChip : public QLabel {
public:
    StatusChip(const QString& text, QColor colour, QWidget* parent) : QLabel(text, parent), _colour(colour) {
        setObjectName(QStringLiteral("reading-room-status-chip"));
        QFont chipFont = font();
        chipFont.setPixelSize(12);
        chipFont.setBold(true);
        setFont(chipFont);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * kPadding, metrics.height() + 4};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor wash = _colour;
        wash.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setPen(_colour);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static constexpr int kPadding = 10;
    QColor _colour;
};

// The header of a section card: title and trailing control side by side from 500 wide.
class SectionHeader : public QWidget {
public:
    SectionHeader(QLabel* title, QWidget* trailing, QWidget* parent) : QWidget(parent), _trailing(trailing) {
        _layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->addWidget(title, 1);
        if (_trailing) _layout->addWidget(_trailing);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!_trailing) return;
        const bool stacked = event->size().width() < 500;
        _layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        _trailing->setFixedHeight(stacked ? 32 : _trailing->sizeHint().height());
    }

private:
    QWidget* _trailing;
    QBoxLayout* _layout;
};

}  // namespace

const ReadingRoomDeskTexts& deskTexts() { return readingRoomDeskTexts(LocalizationScope::current().language()); }
QString deskText(std::string_view text) { return LocalizationScope::text(text); }
const ReadingRoomBookingTexts& bookingTexts() {
    return readingRoomBookingTexts(LocalizationScope::current().language());
}

QString statusText(const std::string& status) {
    const auto& statuses = reservationStatuses();
    const auto found = std::find(statuses.begin(), statuses.end(), status);
    if (found != statuses.end()) return deskText(bookingTexts().statuses[static_cast<std::size_t>(found - statuses.begin())]);
    return QString::fromStdString(humanize(status));
}

QString cardStyle(const QString& objectName, bool dark) {
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 18px; }")
        .arg(objectName, dark ? QStringLiteral("#1F2937") : QStringLiteral("#FFFFFF"),
             dark ? QStringLiteral("#374151") : QStringLiteral("#E5E7EB"));
}

QString subtleStyle(const QString& objectName, bool dark) {
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
        .arg(objectName, dark ? QStringLiteral("#111827") : QStringLiteral("#F8FAFC"),
             dark ? QStringLiteral("#374151") : QStringLiteral("#E5E7EB"));
}

QWidget* statusChip(const std::string& status, QWidget* parent) {
    return new StatusChip(statusText(status), QColor(QRgb(statusChipColour(status))), parent);
}

QWidget* sectionCard(const QString& title, QWidget* child, bool dark, QWidget* parent, QWidget* trailing) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("reading-room-section"));
    card->setStyleSheet(cardStyle(card->objectName(), dark));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("reading-room-section-title"));
    QFont font = heading->font();
    font = reading_room_desk::deskScaledFont(font, 1.25);
    font.setWeight(QFont::ExtraBold);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    keepOnReadingSide(heading);
    column->addWidget(new SectionHeader(heading, trailing, card));
    child->setParent(card);
    column->addWidget(child);
    return card;
}

QWidget* emptyText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("reading-room-empty"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: #6B7280; padding: 16px; border: none; background: transparent; }"));
    return label;
}

QString dateTimeText(const nlohmann::ordered_json& value, const std::string& timezone) {
    const auto shown = deskDateTime(value, timezone);
    if (!shown) return QStringLiteral("—");
    return QStringLiteral("%1 %2, %3:%4")
        .arg(shown->day, 2, 10, QLatin1Char('0'))
        .arg(deskText(deskTexts().months[static_cast<std::size_t>(shown->month - 1)]))
        .arg(shown->hour, 2, 10, QLatin1Char('0'))
        .arg(shown->minute, 2, 10, QLatin1Char('0'));
}

QFont deskScaledFont(QFont font, qreal factor) {
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0) font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    return font;
}

QString deskQText(const std::string& text) { return QString::fromStdString(text); }

QLabel* deskPlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    return label;
}

QLabel* deskBoldLabel(const QString& text, QWidget* parent) {
    auto* label = deskPlainLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

void deskStartAlign(QLabel* label) {
    const Qt::Alignment side = QGuiApplication::isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft;
    label->setAlignment(side | Qt::AlignVCenter);
}

void deskClearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
}

QString deskPlaceText(const nlohmann::ordered_json& row) {
    QString place = deskQText(textOf(row, "room_name")) + QStringLiteral(" · ") + deskQText(textOf(row, "table_identifier"));
    const std::string seat = textOf(row, "seat_identifier");
    if (!seat.empty()) place += QStringLiteral(" · ") + deskQText(seat);
    return place;
}

QWidget* notice(const QString& text, bool isError, std::function<void()> onClose, QWidget* parent) {
    const unsigned colour = isError ? 0xEF4444 : 0x10B981;
    auto* panel = new QFrame(parent);
    panel->setObjectName(isError ? QStringLiteral("reading-room-error") : QStringLiteral("reading-room-message"));
    panel->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(panel->objectName(), tint(colour, 0.10)));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 6, 6, 6);
    auto* icon = new QLabel(isError ? QStringLiteral("⚠") : QStringLiteral("✓"), panel);
    icon->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(rgb(colour)));
    row->addWidget(icon);
    auto* label = new QLabel(text, panel);
    label->setObjectName(QStringLiteral("reading-room-notice-text"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    auto* close = new QToolButton(panel);
    close->setObjectName(QStringLiteral("reading-room-notice-close"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(deskText(deskTexts().close));
    close->setAutoRaise(true);
    close->setFixedSize(24, 24);
    QObject::connect(close, &QToolButton::clicked, panel, [onClose = std::move(onClose)] { onClose(); });
    row->addWidget(close);
    return panel;
}

}  // namespace shelvora::reading_room_desk
