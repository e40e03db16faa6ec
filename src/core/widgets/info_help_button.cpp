#include "core/widgets/info_help_button.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

namespace {

constexpr int kInset = 20;

// A frameless dialog over the whole window whose card sits in the middle; a press beside the
// card closes it.
class InfoHelpDialog : public QDialog {
public:
    InfoHelpDialog(QWidget* context, const QString& title, const QString& message, int maxWidth)
        : QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog) {
        setObjectName(QStringLiteral("infoHelpDialog"));
        setAttribute(Qt::WA_TranslucentBackground);
        setModal(true);
        const bool dark = AppTheme::isDarkActive();
        const AppColors::ThemeColors& colours = AppColors::forTheme(dark);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(kInset, kInset, kInset, kInset);
        _card = new QFrame(this);
        _card->setObjectName(QStringLiteral("infoHelpCard"));
        _card->setStyleSheet(QStringLiteral("QFrame#infoHelpCard { background-color: %1; border: 1px solid %2; border-radius: 20px; }")
                                 .arg(QColor::fromRgba(colours.surface).name(), QColor::fromRgba(colours.border).name()));
        _card->setGraphicsEffect(AppDesignTokens::createShadowEffect(AppDesignTokens::shadowL(dark), _card));
        _card->setMaximumWidth(maxWidth);
        outer->addWidget(_card, 0, Qt::AlignCenter);

        auto* cardLayout = new QVBoxLayout(_card);
        cardLayout->setContentsMargins(18, 16, 12, 18);
        cardLayout->setSpacing(12);
        auto* header = new QHBoxLayout;
        header->setSpacing(12);
        auto* tile = new QLabel(_card);
        tile->setFixedSize(36, 36);
        tile->setAlignment(Qt::AlignCenter);
        tile->setPixmap(ControlIcons::lightBulb(20, QColor(0xD9, 0x77, 0x06)));
        tile->setStyleSheet(QStringLiteral("background-color: rgba(245, 158, 11, 46); border-radius: 10px;"));
        header->addWidget(tile, 0, Qt::AlignTop);
        auto* titleLabel = new QLabel(title, _card);
        titleLabel->setObjectName(QStringLiteral("infoHelpTitle"));
        titleLabel->setWordWrap(true);
        titleLabel->setFont(AppTheme::textFont(17, QFont::Bold));
        titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colours.text).name()));
        header->addWidget(titleLabel, 1);
        auto* close = new QToolButton(_card);
        close->setObjectName(QStringLiteral("infoHelpClose"));
        const QString closeText = LocalizationScope::text(LocalizationScope::current().controls_close());
        close->setToolTip(closeText);
        close->setAccessibleName(closeText);
        close->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor::fromRgba(colours.mutedText))));
        close->setFixedSize(32, 32);
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        header->addWidget(close, 0, Qt::AlignTop);
        cardLayout->addLayout(header);

        auto* messageLabel = new QLabel(message);
        messageLabel->setObjectName(QStringLiteral("infoHelpMessage"));
        messageLabel->setWordWrap(true);
        messageLabel->setTextFormat(Qt::PlainText);
        messageLabel->setFont(AppTheme::textFont(13, QFont::DemiBold));
        messageLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(colours.text).name()));
        _scroll = new QScrollArea(_card);
        _scroll->setObjectName(QStringLiteral("infoHelpScroll"));
        _scroll->setWidget(messageLabel);
        _scroll->setWidgetResizable(true);
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"));
        cardLayout->addWidget(_scroll, 1);

        // The card is at most the window's height less 40; the message scrolls beyond that.
        QWidget* window = parentWidget();
        const QRect area = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size())
                                  : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
        setGeometry(area);
        _card->setMaximumHeight(qMax(120, area.height() - 2 * kInset));
        const int width = qMin(maxWidth, area.width() - 2 * kInset);
        _card->setFixedWidth(width);
        messageLabel->setFixedWidth(width - 18 - 12 - 8);
        _scroll->setMinimumHeight(qMin(messageLabel->heightForWidth(width - 38), area.height() - 2 * kInset - 90));
    }

    QScrollArea* scroll() const { return _scroll; }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (!_card->geometry().contains(event->position().toPoint())) reject();
    }

private:
    QFrame* _card = nullptr;
    QScrollArea* _scroll = nullptr;
};

}  // namespace

void showInfoHelpDialog(QWidget* context, const QString& title, const QString& message, int maxWidth) {
    InfoHelpDialog dialog(context, title, message, maxWidth);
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
