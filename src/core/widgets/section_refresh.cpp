#include "core/widgets/section_refresh.h"

#include <QBoxLayout>
#include <QResizeEvent>

#include "core/theme/app_colors.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"

namespace shelvora {

SectionRefreshButton::SectionRefreshButton(const QString& label, std::function<void()> onPressed, bool loading,
                                           QWidget* parent)
    : QPushButton(label, parent), _onPressed(std::move(onPressed)), _loading(loading) {
    setObjectName(QStringLiteral("sectionRefreshButton"));
    setIconSize(QSize(16, 16));
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    const QString teal = QColor::fromRgba(AppColors::brandTeal).name();
    setStyleSheet(QStringLiteral("QPushButton#sectionRefreshButton { color: %1; background: transparent; border: 1px solid %1; "
                                 "border-radius: 10px; padding: 0 12px; min-width: 0; min-height: 30px; max-height: 30px; "
                                 "font-size: 13px; font-weight: 700; } "
                                 "QPushButton#sectionRefreshButton:hover { background-color: rgba(20, 184, 166, 20); } "
                                 "QPushButton#sectionRefreshButton:focus { border-width: 2px; padding: 0 11px; min-height: 28px; "
                                 "max-height: 28px; } "
                                 "QPushButton#sectionRefreshButton:disabled { color: rgba(20, 184, 166, 150); "
                                 "border-color: rgba(20, 184, 166, 110); }")
                      .arg(teal));
    connect(this, &QPushButton::clicked, this, [this] {
        if (!_loading && _onPressed) _onPressed();
    });
    refresh();
}

void SectionRefreshButton::setLoading(bool loading) {
    _loading = loading;
    refresh();
}

void SectionRefreshButton::setOnPressed(std::function<void()> onPressed) {
    _onPressed = std::move(onPressed);
    refresh();
}

void SectionRefreshButton::refresh() {
    setEnabled(!_loading && _onPressed);
    delete _spinner;
    _spinner = nullptr;
    setIcon(ControlIcons::icon(ControlIcons::refresh(16, QColor::fromRgba(AppColors::brandTeal))));
    if (_loading) _spinner = new ButtonIconSpinner(this, QColor::fromRgba(AppColors::brandTeal));
}

SectionRefreshLayout::SectionRefreshLayout(QWidget* content, SectionRefreshButton* refreshButton, QWidget* parent)
    : QWidget(parent), _content(content), _button(refreshButton) {
    setObjectName(QStringLiteral("sectionRefreshLayout"));
    content->setParent(this);
    refreshButton->setParent(this);
    arrange(false);
}

void SectionRefreshLayout::arrange(bool stacked) {
    _stacked = stacked;
    delete _layout;
    if (stacked) {
        _layout = new QVBoxLayout(this);
        _layout->setSpacing(8);
        _layout->addWidget(_content);
        _layout->addWidget(_button, 0, Qt::AlignTrailing);
    } else {
        _layout = new QHBoxLayout(this);
        _layout->setSpacing(12);
        _layout->addWidget(_content, 1);
        _layout->addWidget(_button, 0, Qt::AlignVCenter);
    }
    _layout->setContentsMargins(0, 0, 0, 0);
}

void SectionRefreshLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool stacked = event->size().width() < kBreakpoint;
    if (stacked != _stacked) arrange(stacked);
}

}  // namespace shelvora

#include "moc_section_refresh.cpp"
