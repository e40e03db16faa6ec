#include "core/widgets/info_help_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/window_overlay_dialog.h"

namespace shelvora {

namespace {

constexpr int kInset = 20;

// The help card: a light-bulb tile, the title and a close button, then the message, which
// scrolls when the card reaches the window's height less 40.
QFrame* helpCard(const QString& title, const QString& message, const std::function<void()>& close, int width,
                 int maxHeight) {
    const bool dark = AppTheme::isDarkActive();
    const AppColors::ThemeColors& colours = AppColors::forTheme(dark);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("infoHelpCard"));
    card->setStyleSheet(QStringLiteral("QFrame#infoHelpCard { background-color: %1; border: 1px solid %2; border-radius: 20px; }")
                            .arg(QColor::fromRgba(colours.surface).name(), QColor::fromRgba(colours.border).name()));
    card->setGraphicsEffect(AppDesignTokens::createShadowEffect(AppDesignTokens::shadowL(dark), card));

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(18, 16, 12, 18);
    cardLayout->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* tile = new QLabel(card);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(ControlIcons::lightBulb(20, QColor(0xD9, 0x77, 0x06)));
    tile->setStyleSheet(QStringLiteral("background-color: rgba(245, 158, 11, 46); border-radius: 10px; border: none;"));
    header->addWidget(tile, 0, Qt::AlignTop);
    auto* titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("infoHelpTitle"));
    titleLabel->setWordWrap(true);
    titleLabel->setFont(AppTheme::textFont(17, QFont::Bold));
    titleLabel->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(QColor::fromRgba(colours.text).name()));
    header->addWidget(titleLabel, 1);
    auto* closeButton = new QToolButton(card);
    closeButton->setObjectName(QStringLiteral("infoHelpClose"));
    const QString closeText = LocalizationScope::text(LocalizationScope::current().controls_close());
    closeButton->setToolTip(closeText);
    closeButton->setAccessibleName(closeText);
    closeButton->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor::fromRgba(colours.mutedText))));
    closeButton->setFixedSize(32, 32);
    QObject::connect(closeButton, &QToolButton::clicked, card, close);
    header->addWidget(closeButton, 0, Qt::AlignTop);
    cardLayout->addLayout(header);

    auto* messageLabel = new QLabel(message);
    messageLabel->setObjectName(QStringLiteral("infoHelpMessage"));
    messageLabel->setWordWrap(true);
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setFont(AppTheme::textFont(13, QFont::DemiBold));
    messageLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                    .arg(QColor::fromRgba(colours.text).name()));
    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("infoHelpScroll"));
    scroll->setWidget(messageLabel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"));
    cardLayout->addWidget(scroll, 1);

    // The card's height from the wrapped texts: margins, the header row, the gap, the message.
    auto wrappedHeight = [](const QFont& font, const QString& text, int textWidth) {
        return QFontMetrics(font).boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text).height();
    };
    const int messageHeight = wrappedHeight(messageLabel->font(), message, width - 18 - 12 - 16) + 6;
    const int titleHeight = wrappedHeight(titleLabel->font(), title, width - 18 - 12 - 36 - 32 - 24);
    const int chrome = 16 + 18 + 12 + qMax(36, titleHeight);
    card->setFixedSize(width, qMin(maxHeight, chrome + messageHeight));
    return card;
}

}  // namespace

void showInfoHelpDialog(QWidget* context, const QString& title, const QString& message, int maxWidth) {
    WindowOverlayDialog dialog(context, kInset);
    dialog.setObjectName(QStringLiteral("infoHelpDialog"));
    const QSize room = dialog.room();
    dialog.setCard(helpCard(title, message, [&dialog] { dialog.reject(); }, qMin(maxWidth, room.width()), room.height()));
    dialog.exec();
}

InfoHelpButton::InfoHelpButton(const QString& title, const QString& message, int iconSize, int buttonSize,
                               int maxDialogWidth, QWidget* parent)
    : QToolButton(parent), _title(title), _message(message), _iconSize(iconSize) {
    setObjectName(QStringLiteral("infoHelpButton"));
    setAccessibleName(title);
    setToolTip(title);
    setMinimumSize(buttonSize, buttonSize);
    setIconSize(QSize(iconSize, iconSize));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { padding: 2px; border-radius: %1px; }").arg(buttonSize / 2));
    connect(this, &QToolButton::clicked, this,
            [this, maxDialogWidth] { showInfoHelpDialog(this, _title, _message, maxDialogWidth); });
    restyle();
}

void InfoHelpButton::restyle() {
    const bool dark = AppTheme::isDarkActive();
    setIcon(ControlIcons::icon(ControlIcons::infoCircle(_iconSize, dark ? QColor(0x94, 0xA3, 0xB8) : QColor(0x64, 0x74, 0x8B))));
}

void InfoHelpButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) restyle();
}

}  // namespace shelvora

#include "moc_info_help_button.cpp"
