#include "features/settings/presentation/notifications/notification_page_texts.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {

const NotificationManagementTexts& notificationTexts() {
    return notificationManagementTexts(LocalizationScope::current().language());
}

QString notificationText(std::string_view text) { return LocalizationScope::text(text); }

const NotificationDeliveryTexts& deliveryTexts() {
    return notificationDeliveryTexts(LocalizationScope::current().language());
}

QFrame* makeNotificationDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("notification-divider"));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name()));
    return line;
}

QPushButton* makeNotificationListRow(QWidget* parent, const QString& glyph, const QString& title, const QString& subtitle,
                                     bool chevron) {
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("notification-list-row"));
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(subtitle.isEmpty() ? 48 : 60);
    row->setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 10px; background: transparent; text-align: left; }"
                                      " QPushButton:hover { background: %1; }")
                           .arg(AppColors::withOpacity(AppColors::brandTeal, 0.07).name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(12);
    const auto passThrough = [](QWidget* widget) {
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        return widget;
    };
    if (!glyph.isEmpty()) {
        auto* leading = new QLabel(glyph, row);
        leading->setStyleSheet(QStringLiteral("color: #14B8A6; font-size: 18px;"));
        layout->addWidget(passThrough(leading));
    }
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    // A Latin provider name in an Arabic row still starts at the row's start edge.
    const Qt::Alignment start = Qt::AlignAbsolute | Qt::AlignVCenter | (row->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setAlignment(start);
    titleLabel->setStyleSheet(QStringLiteral("font-weight: 700;"));
    texts->addWidget(passThrough(titleLabel));
    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = new QLabel(subtitle, row);
        subtitleLabel->setWordWrap(true);
        subtitleLabel->setAlignment(start);
        AppTheme::setTextRole(subtitleLabel, TextRole::LabelSmall);
        texts->addWidget(passThrough(subtitleLabel));
    }
    layout->addLayout(texts, 1);
    if (chevron) {
        auto* trailing = new QLabel(row);
        trailing->setPixmap(ControlIcons::chevronForward(
            18, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText), parent->layoutDirection()));
        layout->addWidget(passThrough(trailing));
    }
    return row;
}


QVBoxLayout* makeNotificationSectionPanel(QWidget* section, const char* objectName) {
    auto* outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = makeSettingsCard(section, objectName);
    outer->addWidget(panel);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    panelLayout->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 16, 18, 16);
    scroll->setWidget(content);
    return column;
}

QVBoxLayout* makeNotificationDialogForm(QDialog* dialog, const QString& title, int contentWidth, int spacing) {
    dialog->setWindowTitle(title);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* heading = new QLabel(title, dialog);
    AppTheme::setTextRole(heading, TextRole::TitleMedium);
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    heading->setContentsMargins(24, 18, 24, 8);
    outer->addWidget(heading);

    auto* scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 8);
    column->setSpacing(spacing);
    scroll->setWidget(content);
    scroll->setMinimumWidth(contentWidth + 16);
    outer->addWidget(scroll, 1);
    return column;
}

void showNotificationFailure(QWidget* anchor, const std::exception_ptr& failure) {
    SnackBar::showMessage(anchor, QString::fromStdString(describeFailure(failure)));
}

}  // namespace shelvora
