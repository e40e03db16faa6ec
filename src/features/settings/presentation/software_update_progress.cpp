#include "features/settings/presentation/software_update_progress.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

namespace {

// The bar's steps: fine enough that every whole percent moves it.
constexpr int kBarSteps = 1000;

}  // namespace

SoftwareUpdateProgress::SoftwareUpdateProgress(std::optional<double> progress, QWidget* parent)
    : QWidget(parent), _progress(progress) {
    setObjectName(QStringLiteral("softwareUpdateProgress"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    _bar = new QProgressBar(this);
    _bar->setObjectName(QStringLiteral("progressBar"));
    _bar->setTextVisible(false);
    layout->addWidget(_bar);
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("progressText"));
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    AppTheme::setTextRole(_label, TextRole::LabelSmall);
    layout->addWidget(_label);
    refresh();
}

double SoftwareUpdateProgress::clampFraction(double fraction) {
    if (std::isnan(fraction)) return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

QString SoftwareUpdateProgress::progressText(std::optional<double> progress) {
    const AppLocalizations& l = LocalizationScope::current();
    if (!progress) return LocalizationScope::text(l.softwareUpdate_preparing());
    const int percent = static_cast<int>(std::floor(clampFraction(*progress) * 100));
    if (percent >= 100) {
        return LocalizationScope::text(l.softwareUpdate_downloadedAll()) + QStringLiteral(" · ") +
               LocalizationScope::text(l.softwareUpdate_downloadComplete());
    }
    return QString::fromStdString(l.softwareUpdate_downloading(percent));
}

void SoftwareUpdateProgress::setProgress(std::optional<double> progress) {
    _progress = progress;
    refresh();
}

QString SoftwareUpdateProgress::text() const { return _label->text(); }

void SoftwareUpdateProgress::refresh() {
    if (_progress) {
        _bar->setRange(0, kBarSteps);
        _bar->setValue(static_cast<int>(std::lround(clampFraction(*_progress) * kBarSteps)));
    } else {
        _bar->setRange(0, 0);  // no known end: the bar runs on its own
    }
    _label->setText(progressText(_progress));
}

void SoftwareUpdateProgress::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();
}

}  // namespace shelvora

#include "moc_software_update_progress.cpp"
