#include "features/settings/presentation/notifications/notification_usage_section.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/width_watch.h"
#include "features/settings/presentation/notifications/notification_channel_choice_chip.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {
namespace {

using namespace notification_management;

constexpr int kUsageCardGap = 12;
constexpr QRgb kUsageAmber = 0xFFB45309;
constexpr QRgb kUsageError = 0xFFEF4444;

// Mail for e-mail, a message for SMS, the app's mark for every other channel.
QString usageGlyph(const std::string& channel) {
    return notificationChannelGlyph(channel == "email" || channel == "sms" ? channel : std::string("app"));
}

QString usageStatusLine(const UsageCardReading& reading) {
    const NotificationDeliveryTexts& d = deliveryTexts();
    switch (reading.status) {
        case UsageStatus::ProviderManaged: return notificationText(d.providerManaged);
        case UsageStatus::CloudOnly: return notificationText(notificationTexts().appCloudOnly);
        case UsageStatus::Unlimited: return notificationText(d.unlimited);
        case UsageStatus::Remaining: break;
    }
    return QString::fromStdString(reading.remaining) + QLatin1Char(' ') + notificationText(d.remaining);
}

// A figure: the label in the small label style above its value in weight 800.
QWidget* usageValue(QWidget* parent, std::string_view label, const std::string& value, QLabel** valueLabel) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(notificationText(label), box);
    AppTheme::setTextRole(caption, TextRole::LabelSmall);
    auto* figure = new QLabel(QString::fromStdString(value), box);
    figure->setObjectName(QStringLiteral("notification-usage-figure"));
    figure->setStyleSheet(QStringLiteral("font-weight: 800;"));
    column->addWidget(caption, 0, Qt::AlignLeading);
    column->addWidget(figure, 0, Qt::AlignLeading);
    *valueLabel = figure;
    return box;
}

}  // namespace

NotificationUsageSection::NotificationUsageSection(NotificationManagementPage& page, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notification-usage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    _cardsLayout = new QBoxLayout(QBoxLayout::TopToBottom);
    _cardsLayout->setSpacing(kUsageCardGap);
    column->addLayout(_cardsLayout);
    column->addStretch(1);

    for (const Map& entry : listAt(page.overview(), "usage")) {
        QFrame* card = makeCard(content, readUsageEntry(entry));
        _cards.push_back(card);
        _cardsLayout->addWidget(card, 0);
    }
    WidthWatch::follow(this, [this](int width) { arrange(width); });
    arrange(width());
}

void NotificationUsageSection::arrange(int width) {
    const bool row = width >= kRowBreakpoint;
    _row = row;
    _cardsLayout->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side the cards share the width equally and take the tallest one's height.
    for (QFrame* card : _cards) _cardsLayout->setStretchFactor(card, row ? 1 : 0);
}

QFrame* NotificationUsageSection::makeCard(QWidget* parent, const UsageCardReading& reading) {
    const NotificationDeliveryTexts& d = deliveryTexts();
    QFrame* card = makeSettingsCard(parent, "notification-usage-card");
    card->setObjectName(QString::fromStdString("notification-usage-" + reading.channel));
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(0);
    CardParts parts;

    auto* icon = new QLabel(usageGlyph(reading.channel), card);
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 22px;").arg(QColor::fromRgba(AppColors::brandTeal).name()));
    column->addWidget(icon, 0, Qt::AlignLeading);
    column->addSpacing(12);
    auto* title = new QLabel(QString::fromStdString(reading.title), card);
    title->setStyleSheet(QStringLiteral("font-weight: 800;"));
    column->addWidget(title, 0, Qt::AlignLeading);
    column->addSpacing(6);
    parts.status = new QLabel(usageStatusLine(reading), card);
    parts.status->setObjectName(QStringLiteral("notification-usage-status"));
    parts.status->setWordWrap(true);
    column->addWidget(parts.status);

    if (reading.metered) {
        column->addSpacing(12);
        parts.bar = new QProgressBar(card);
        parts.bar->setObjectName(QStringLiteral("notification-usage-bar"));
        parts.bar->setRange(0, 1000);
        parts.bar->setValue(static_cast<int>(reading.fill * 1000 + 0.5));
        parts.bar->setTextVisible(false);
        parts.bar->setFixedHeight(8);
        const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
        parts.bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: %1; }"
                                                " QProgressBar::chunk { border-radius: 4px; background: %2; }")
                                     .arg(QColor::fromRgba(colours.border).name(),
                                          QColor::fromRgba(AppColors::brandTeal).name()));
        column->addWidget(parts.bar);
        column->addSpacing(12);
        auto* figures = new QWidget(card);
        auto* flow = new FlowLayout(figures, 18, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        const std::pair<std::string_view, const std::string*> shown[] = {
            {d.freeAllowance, &reading.free},
            {d.purchasedCredits, &reading.purchased},
            {d.used, &reading.used},
            {d.remaining, &reading.remaining},
        };
        for (const auto& [label, value] : shown) {
            QLabel* figure = nullptr;
            flow->addWidget(usageValue(figures, label, *value, &figure));
            parts.figures.push_back(figure);
        }
        column->addWidget(figures);
        if (reading.warning != UsageWarning::None) {
            column->addSpacing(10);
            const bool exhausted = reading.warning == UsageWarning::Exhausted;
            parts.warning = new QLabel(notificationText(exhausted ? d.creditsExhausted : d.creditsLow), card);
            parts.warning->setObjectName(QStringLiteral("notification-usage-warning"));
            parts.warning->setWordWrap(true);
            parts.warning->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;")
                                             .arg(QColor::fromRgba(exhausted ? kUsageError : kUsageAmber).name()));
            column->addWidget(parts.warning);
        }
    }
    column->addStretch(1);
    _parts.push_back(std::move(parts));
    return card;
}

QString NotificationUsageSection::statusText(int card) const { return _parts.at(card).status->text(); }
QProgressBar* NotificationUsageSection::bar(int card) const { return _parts.at(card).bar; }
QLabel* NotificationUsageSection::warning(int card) const { return _parts.at(card).warning; }

QStringList NotificationUsageSection::figures(int card) const {
    QStringList values;
    for (QLabel* figure : _parts.at(card).figures) values << figure->text();
    return values;
}

}  // namespace shelvora

#include "moc_notification_usage_section.cpp"
