#include "features/circulation_manager/presentation/desk_code_scanner_dialog.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/localization/circulation_desk_texts.h"
#include "core/services/barcode_decoder.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {
namespace {

constexpr const char* kScannerLogSource = "CirculationCameraScanner";

QString deskScannerText(std::string_view text) { return LocalizationScope::text(text); }
const CirculationDeskTexts& deskScannerTexts() { return circulationDeskTexts(LocalizationScope::current()); }

}  // namespace

std::optional<GreyImage> deskGreyPicture(const QByteArray& bytes) {
    QImage image;
    if (!image.loadFromData(bytes)) return std::nullopt;
    image = image.convertToFormat(QImage::Format_RGBA8888);
    GreyImage grey;
    grey.width = image.width();
    grey.height = image.height();
    grey.pixels.resize(static_cast<std::size_t>(grey.width) * static_cast<std::size_t>(grey.height));
    for (int y = 0; y < grey.height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < grey.width; ++x) {
            const uchar* pixel = row + 4 * x;
            grey.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(grey.width) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>((pixel[0] + 2 * pixel[1] + pixel[2]) / 4);
        }
    }
    return grey;
}

DeskCodeScannerDialog::DeskCodeScannerDialog(CameraProvider& provider, const std::vector<CameraDescription>& cameras,
                                             std::shared_ptr<BarcodeDecoder> decoder, QWidget* parent)
    : QDialog(parent), _decoder(std::move(decoder)) {
    setObjectName(QStringLiteral("desk-code-scanner"));
    setModal(true);
    setWindowTitle(deskScannerText(deskScannerTexts().scanTitle));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle());
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 18px; font-weight: 800; }"));
    layout->addWidget(title);
    auto* box = new QWidget;
    box->setFixedSize(640, 360);
    box->setStyleSheet(QStringLiteral("background: black; border-radius: 16px;"));
    _area = new QStackedLayout(box);
    _status = new QLabel(QStringLiteral("\u231B"));
    _status->setAlignment(Qt::AlignCenter);
    _status->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 28px; }"));
    _area->addWidget(_status);
    layout->addWidget(box);
    _message = new QLabel;
    _message->setObjectName(QStringLiteral("desk-code-scanner-error"));
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("QLabel { color: #D32F2F; font-weight: 700; }"));
    layout->addWidget(_message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(deskScannerText(deskScannerTexts().cancel));
    _cancel->setObjectName(QStringLiteral("desk-code-scanner-cancel"));
    _scan = new QPushButton;
    _scan->setObjectName(QStringLiteral("desk-code-scanner-scan"));
    _cancel->setAutoDefault(false);
    buttons->addWidget(_cancel);
    buttons->addWidget(_scan);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_scan, &QPushButton::clicked, this, &DeskCodeScannerDialog::captureAndDecode);

    if (!cameras.empty()) {
        _controller = provider.createController(cameras.front(), CameraResolutionPreset::High);
    }
    if (_controller) {
        QPointer<DeskCodeScannerDialog> self(this);
        _controller->initialize([self](const QString& error) {
            if (!self || !self->_controller) return;
            self->_busy = false;
            if (error.isEmpty()) {
                self->_preview = self->_controller->createPreview(self);
                self->_area->addWidget(self->_preview);
                self->_area->setCurrentWidget(self->_preview);
            } else {
                SupportLogger::error(kScannerLogSource, "initialize", error.toStdString());
                self->releaseCamera();
                self->_error = deskScannerText(deskScannerTexts().unableToOpenCamera);
            }
            self->refresh();
        });
    } else {
        _busy = false;
        _error = deskScannerText(deskScannerTexts().unableToOpenCamera);
    }
    refresh();
}

DeskCodeScannerDialog::~DeskCodeScannerDialog() { releaseCamera(); }

void DeskCodeScannerDialog::releaseCamera() {
    if (auto controller = std::move(_controller)) controller->dispose();
}

void DeskCodeScannerDialog::done(int result) {
    releaseCamera();
    QDialog::done(result);
}

void DeskCodeScannerDialog::refresh() {
    _scan->setEnabled(!_busy);
    _cancel->setEnabled(!_busy);
    _scan->setText(_busy && _controller ? deskScannerText(deskScannerTexts().scanning)
                                        : QStringLiteral("\u2B1A ") + deskScannerText(deskScannerTexts().scanCode));
    _message->setText(_error);
    _message->setVisible(!_error.isEmpty());
}

void DeskCodeScannerDialog::captureAndDecode() {
    if (!_controller || !_controller->isInitialized() || _busy) return;
    _busy = true;
    _error.clear();
    refresh();
    QPointer<DeskCodeScannerDialog> self(this);
    const auto failed = [self](const std::string& what) {
        SupportLogger::error(kScannerLogSource, "capture and decode", what);
        if (!self) return;
        self->_busy = false;
        self->_error = deskScannerText(deskScannerTexts().unableToReadCode);
        self->refresh();
    };
    _controller->takePicture([self, failed](const QByteArray& jpeg, const QString& error) {
        if (!self) return;
        if (jpeg.isEmpty()) {
            failed(error.toStdString());
            return;
        }
        auto decoder = self->_decoder;
        runInBackground(
            self.data(),
            [decoder, jpeg]() -> std::optional<std::string> {
                const auto grey = deskGreyPicture(jpeg);
                if (!grey || !decoder) return std::nullopt;
                return decoder->decode(*grey);
            },
            [self](std::optional<std::string> text) {
                if (!self) return;
                const std::string code = text ? trim(*text) : std::string();
                if (code.empty()) {
                    self->_busy = false;
                    self->_error = deskScannerText(deskScannerTexts().noCodeDetected);
                    self->refresh();
                    return;
                }
                self->_code = code;
                self->accept();
            },
            [failed](std::exception_ptr failure) { failed(describeFailure(failure)); });
    });
}

}  // namespace shelvora

#include "moc_desk_code_scanner_dialog.cpp"
