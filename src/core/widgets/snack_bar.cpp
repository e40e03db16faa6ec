#include "core/widgets/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"

namespace shelvora {

namespace {

constexpr const char* kObjectName = "snackBar";

// Inset from the window's edges: 16 at the sides and the bottom.
constexpr int kSideInset = 16;
constexpr int kBottomInset = 16;

QIcon closeIcon(const QColor& colour) {
    QPixmap pixmap(QSize(32, 32));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 10), QPointF(22, 22));
    painter.drawLine(QPointF(22, 10), QPointF(10, 22));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

SnackBar::SnackBar(QWidget* host, const QString& text) : QFrame(host) {
    setObjectName(QLatin1String(kObjectName));
    const bool dark = AppTheme::isDarkActive();
    const QColor background = QColor::fromRgba(dark ? AppColors::dark.raisedSurface : AppColors::snackBarLight);
    const QColor border = QColor::fromRgba(dark ? AppColors::dark.border : AppColors::snackBarBorderLight);
    const QColor foreground = QColor::fromRgba(dark ? AppColors::dark.text : AppColors::light.text);
    setStyleSheet(QStringLiteral("QFrame#snackBar { background-color: %1; border: 1px solid %2; border-radius: %3px; }"
                                 "QFrame#snackBar QLabel { color: %4; font-size: 14px; font-weight: 600; "
                                 "background: transparent; }")
                      .arg(background.name(), border.name())
                      .arg(AppRadii::control)
                      .arg(foreground.name()));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->setSpacing(8);
    _label = new QLabel(text, this);
    _label->setObjectName(QStringLiteral("snackBarText"));
    _label->setWordWrap(true);
    layout->addWidget(_label, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("snackBarClose"));
    close->setIcon(closeIcon(foreground));
    close->setIconSize(QSize(16, 16));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, &QObject::deleteLater);
    layout->addWidget(close, 0, Qt::AlignVCenter);

    if (const BoxShadow shadow = AppDesignTokens::shadowM(dark); shadow.blurRadius > 0) {
        setGraphicsEffect(AppDesignTokens::createShadowEffect(shadow, this));
    }
    host->installEventFilter(this);
}

SnackBar* SnackBar::showMessage(QWidget* anchor, const QString& text, int durationMs) {
    QWidget* host = anchor->window();
    if (SnackBar* shown = current(anchor)) {
        // Gone from view at once; deleted with the next turn of the event loop.
        shown->setObjectName(QString());
        shown->hide();
        shown->deleteLater();
    }
    auto* bar = new SnackBar(host, text);
    bar->place();
    bar->show();
    bar->raise();
    QTimer::singleShot(durationMs, bar, &QObject::deleteLater);
    return bar;
}

SnackBar* SnackBar::current(const QWidget* anchor) {
    const QWidget* host = anchor->window();
    return host->findChild<SnackBar*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

QString SnackBar::text() const { return _label->text(); }

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place() {
    QWidget* host = parentWidget();
    const int width = qMax(0, host->width() - 2 * kSideInset);
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry(kSideInset, host->height() - kBottomInset - height, width, height);
}

}  // namespace shelvora
