#include "features/members/presentation/member_import_page_strip.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <cmath>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

namespace shelvora {
namespace {

constexpr int kButtonHeight = 36;
constexpr int kGap = 6;

long long steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

MemberImportPulse memberImportPulseAt(long long elapsed, int pageIndex) {
    MemberImportPulse pulse;
    const long long running = elapsed - memberImportPulseDelayMilliseconds(pageIndex);
    if (running < 0) return pulse;
    pulse.started = true;
    const long long run = memberImportPulseRunMilliseconds(pageIndex);
    const long long lap = running % (2 * run);
    const double progress = static_cast<double>(lap < run ? lap : 2 * run - lap) / static_cast<double>(run);
    const double eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(progress);
    pulse.scale = 0.72 + (1.18 - 0.72) * eased;
    pulse.opacity = 0.58 + (1.0 - 0.58) * eased;
    return pulse;
}

MemberImportPageStrip::MemberImportPageStrip(QWidget* parent) : QWidget(parent), _clock(steadyMilliseconds) {
    setObjectName(QStringLiteral("member-import-pages"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _shownAt = _clock();
    _pulse.setInterval(33);
    connect(&_pulse, &QTimer::timeout, this, [this] { update(); });
}

void MemberImportPageStrip::setClock(std::function<long long()> clock) {
    _clock = clock ? std::move(clock) : steadyMilliseconds;
    _shownAt = _clock();
}

void MemberImportPageStrip::setPages(int count, int current, std::set<int> errorPages) {
    const bool resized = count != _count;
    if (errorPages != _errorPages) _shownAt = _clock();
    _count = std::max(1, count);
    _current = current;
    _errorPages = std::move(errorPages);
    if (_errorPages.empty()) {
        _pulse.stop();
    } else if (!_pulse.isActive()) {
        _pulse.start();
    }
    if (resized) updateGeometry();
    resize(sizeHint());
    update();
}

int MemberImportPageStrip::buttonWidth() const {
    return std::max(58, fontMetrics().horizontalAdvance(QString::number(_count)) + 44);
}

QSize MemberImportPageStrip::sizeHint() const { return {_count * (buttonWidth() + kGap), kButtonHeight + 4}; }

QRect MemberImportPageStrip::buttonRect(int index) const {
    const int width = buttonWidth();
    int x = index * (width + kGap);
    if (layoutDirection() == Qt::RightToLeft) x = sizeHint().width() - x - width - kGap;
    return {x, 2, width, kButtonHeight};
}

int MemberImportPageStrip::pageAt(const QPoint& point) const {
    const int step = buttonWidth() + kGap;
    int x = point.x();
    if (layoutDirection() == Qt::RightToLeft) x = sizeHint().width() - kGap - x;
    const int index = x / step;
    if (x < 0 || index < 0 || index >= _count || x % step >= buttonWidth()) return -1;
    return index;
}

void MemberImportPageStrip::mouseReleaseEvent(QMouseEvent* event) {
    const int index = pageAt(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::LeftButton && _onPage) _onPage(index);
}

void MemberImportPageStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkActive();
    const QColor red(220, 38, 38);
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    const QColor text = QColor::fromRgba(AppColors::forTheme(dark).text);
    const QColor divider = QColor::fromRgba(AppColors::forTheme(dark).border);
    const int step = buttonWidth() + kGap;
    const QRect area = event->rect();
    int first = std::max(0, area.left() / step - 1);
    int last = std::min(_count - 1, area.right() / step + 1);
    if (layoutDirection() == Qt::RightToLeft) {
        const int total = sizeHint().width();
        first = std::max(0, (total - area.right()) / step - 1);
        last = std::min(_count - 1, (total - area.left()) / step + 1);
    }
    const long long elapsed = _clock() - _shownAt;
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    painter.setFont(bold);
    for (int index = first; index <= last; ++index) {
        const QRectF box = QRectF(buttonRect(index)).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool error = _errorPages.count(index) > 0;
        const bool current = index == _current;
        QColor fill = Qt::transparent;
        QColor outline = divider;
        QColor label = text;
        if (error) {
            outline = QColor(220, 38, 38, 82);
            fill = current ? red : QColor(220, 38, 38, 18);
            label = current ? QColor(Qt::white) : red;
        } else if (current) {
            fill = QColor(teal.red(), teal.green(), teal.blue(), 26);
        }
        painter.setPen(QPen(outline, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 8, 8);
        painter.setPen(label);
        const QString number = QString::number(index + 1);
        if (!error) {
            painter.drawText(box, Qt::AlignCenter, number);
            continue;
        }
        // The number and the dot side by side in the middle of the button.
        const int numberWidth = painter.fontMetrics().horizontalAdvance(number);
        const double left = box.center().x() - (numberWidth + 13) / 2.0;
        painter.drawText(QRectF(left, box.top(), numberWidth, box.height()), Qt::AlignCenter, number);
        const MemberImportPulse pulse = memberImportPulseAt(elapsed, index);
        const QPointF centre(left + numberWidth + 8.5, box.center().y());
        const double radius = 3.5 * pulse.scale;
        painter.setOpacity(pulse.opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(220, 38, 38, 60));
        painter.drawEllipse(centre, radius + 2.5, radius + 2.5);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(red);
        painter.drawEllipse(centre, radius, radius);
        painter.setOpacity(1.0);
    }
}

}  // namespace shelvora

#include "moc_member_import_page_strip.cpp"
