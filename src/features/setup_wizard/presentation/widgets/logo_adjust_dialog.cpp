#include "features/setup_wizard/presentation/widgets/logo_adjust_dialog.h"

#include <QBuffer>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

PickedLogoFile readPickedLogoFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, LogoPictureProblem::Unreadable};
    if (file.size() > LogoLimits::kMaxFileBytes) return {{}, LogoPictureProblem::FileTooLarge};
    QImageReader header(path);
    const QSize size = header.size();
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > LogoLimits::kMaxPixels) {
        return {{}, LogoPictureProblem::TooManyPixels};
    }
    return {file.read(LogoLimits::kMaxFileBytes + 1), LogoPictureProblem::None};
}

DecodedLogo decodeLogoPicture(const QByteArray& bytes) {
    if (bytes.size() > LogoLimits::kMaxFileBytes) return {{}, LogoPictureProblem::FileTooLarge};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);  // EXIF orientation
    const QSize size = reader.size();
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > LogoLimits::kMaxPixels) {
        return {{}, LogoPictureProblem::TooManyPixels};
    }
    // Formats whose header does not tell the size are still bounded by Qt's allocation limit.
    QImage image = reader.read();
    if (image.isNull()) return {{}, LogoPictureProblem::Unreadable};
    return {std::move(image), LogoPictureProblem::None};
}

QByteArray encodeLogoCrop(const QImage& image, const CropPixels& cut) {
    const QImage square = image.copy(cut.x, cut.y, cut.width, cut.height);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    return png;
}

// --- Crop view -----------------------------------------------------------------------------------

LogoCropView::LogoCropView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logo_crop_view"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(240, 240);
    setCursor(Qt::OpenHandCursor);
}

void LogoCropView::setImage(QImage image) {
    _image = std::move(image);
    _geometry = std::make_unique<LogoCropGeometry>(_image.width(), _image.height(), width(), height());
    update();
}

void LogoCropView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_geometry) _geometry->setArea(width(), height());
}

void LogoCropView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(0, 0, 0, 31));
    if (!_geometry) return;  // nothing while decoding
    const CropRect image = _geometry->imageRect();
    painter.drawImage(QRectF(image.x, image.y, image.width, image.height), _image);
    const CropRect frame = _geometry->frame();
    const QRectF frameRect(frame.x, frame.y, frame.width, frame.height);
    QPainterPath dim;
    dim.addRect(QRectF(rect()));
    QPainterPath hole;
    hole.addRect(frameRect);
    painter.fillPath(dim.subtracted(hole), QColor(0, 0, 0, 153));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRect(frameRect);
}

void LogoCropView::wheelEvent(QWheelEvent* event) {
    if (!_geometry) return;
    _wheelRemainder += event->angleDelta().y();
    const int notches = _wheelRemainder / 120;
    _wheelRemainder -= notches * 120;
    const QPointF at = event->position();
    for (int i = 0; i < std::abs(notches); ++i) _geometry->wheel(notches > 0 ? 1 : -1, {at.x(), at.y()});
    update();
    event->accept();
}

void LogoCropView::mousePressEvent(QMouseEvent* event) {
    _dragFrom = event->position();
    setFocus();
}

void LogoCropView::mouseMoveEvent(QMouseEvent* event) {
    if (!_geometry || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF delta = event->position() - _dragFrom;
    _dragFrom = event->position();
    _geometry->dragBy(delta.x(), delta.y());
    update();
}

void LogoCropView::keyPressEvent(QKeyEvent* event) {
    if (!_geometry) return QWidget::keyPressEvent(event);
    const CropPoint centre{width() / 2.0, height() / 2.0};
    switch (event->key()) {
        case Qt::Key_Left: _geometry->dragBy(-10, 0); break;
        case Qt::Key_Right: _geometry->dragBy(10, 0); break;
        case Qt::Key_Up: _geometry->dragBy(0, -10); break;
        case Qt::Key_Down: _geometry->dragBy(0, 10); break;
        case Qt::Key_Plus:
        case Qt::Key_Equal: _geometry->wheel(1, centre); break;
        case Qt::Key_Minus: _geometry->wheel(-1, centre); break;
        default: return QWidget::keyPressEvent(event);
    }
    update();
}

// --- Dialog --------------------------------------------------------------------------------------

LogoAdjustDialog::LogoAdjustDialog(QByteArray imageBytes, QWidget* parent, QString title, QString subtitle)
    : QDialog(parent) {
    setObjectName(QStringLiteral("logo_adjust_dialog"));
    setModal(true);
    const SetupWizardTexts& t = LocalizationScope::current().setupWizard();
    if (title.isEmpty()) title = LocalizationScope::text(t.logoAdjustTitle);
    if (subtitle.isEmpty()) subtitle = LocalizationScope::text(t.logoAdjustSubtitle);
    setWindowTitle(title);
    const QSize room = parent ? parent->window()->size() : QSize(800, 800);
    resize(std::min(600, room.width() * 9 / 10), std::min(750, room.height() - 48));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    auto* header = new QHBoxLayout;
    auto* heading = new QLabel(title, this);
    AppTheme::setTextRole(heading, TextRole::HeadlineSmall);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("logo_adjust_close"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(LocalizationScope::text(t.close));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(heading, 1);
    header->addWidget(close);
    auto* explanation = new QLabel(subtitle, this);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    _view = new LogoCropView(this);
    _save = AppDesignTokens::tealGradientButton(LocalizationScope::text(t.saveAndApply), [this] { saveAndApply(); },
                                                {.height = 50, .width = 240, .key = QStringLiteral("logo_save_and_apply")},
                                                this);
    column->addLayout(header);
    column->addSpacing(16);
    column->addWidget(explanation);
    column->addSpacing(24);
    column->addWidget(_view, 1);
    column->addSpacing(24);
    column->addWidget(_save, 0, Qt::AlignHCenter);

    runInBackground(
        this, [bytes = std::move(imageBytes)] { return decodeLogoPicture(bytes); },
        [this](DecodedLogo decoded) {
            if (decoded.problem == LogoPictureProblem::None) _view->setImage(std::move(decoded.image));
        });
}

void LogoAdjustDialog::saveAndApply() {
    if (_saving || !_view->hasImage()) return;
    _saving = true;
    _save->setOnTap(nullptr);
    runInBackground(
        this, [image = _view->image(), cut = _view->geometryState()->cropPixels()] { return encodeLogoCrop(image, cut); },
        [this](QByteArray png) {
            _result = std::move(png);
            accept();
        });
}

}  // namespace shelvora

#include "moc_logo_adjust_dialog.cpp"
