#include "features/collection_manager/presentation/entry_forms/entry_dialog_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/reading_side.h"

namespace shelvora {
namespace {

QFrame* entryFrameDivider() {
    auto* line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

EntryDialogFrame::EntryDialogFrame(QWidget* parent) : QDialog(parent) { setModal(true); }

QVBoxLayout* EntryDialogFrame::buildFrame(const FrameSetup& setup) {
    setWindowTitle(setup.title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 12, 12, 12);
    header->setSpacing(12);
    auto* icon = new QLabel();
    icon->setObjectName(QStringLiteral("entryDialogIcon"));
    icon->setFixedSize(42, 42);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(style()->standardIcon(setup.icon).pixmap(21, 21));
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;")
                            .arg(AppColors::withOpacity(AppColors::brandTeal, 0.16).name(QColor::HexArgb)));
    header->addWidget(icon);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    _title = new QLabel(setup.title);
    _title->setObjectName(setup.objectPrefix + QStringLiteral("Title"));
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(readingSideAlignment());
    QFont heavy = _title->font();
    heavy.setWeight(QFont::Black);
    _title->setFont(AppFonts::scaled(heavy, 1.3));
    _subtitle = new QLabel(setup.subtitle);
    _subtitle->setObjectName(setup.objectPrefix + QStringLiteral("Subtitle"));
    _subtitle->setTextFormat(Qt::PlainText);
    _subtitle->setAlignment(readingSideAlignment());
    _subtitle->setVisible(!setup.subtitle.isEmpty());
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    header->addLayout(titles, 1);
    _close = new QToolButton();
    _close->setObjectName(setup.objectPrefix + QStringLiteral("Close"));
    _close->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText))));
    _close->setAccessibleName(windowTitle());
    connect(_close, &QToolButton::clicked, this, [this, onClose = setup.onClose] {
        if (onClose) {
            onClose();
        } else {
            reject();
        }
    });
    header->addWidget(_close, 0, Qt::AlignTop);
    outer->addLayout(header);
    outer->addWidget(entryFrameDivider());

    auto* body = new QVBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);
    outer->addWidget(entryFrameDivider());

    _footer = new QBoxLayout(QBoxLayout::LeftToRight);
    _footer->setContentsMargins(16, 10, 16, 12);
    _footer->setSpacing(10);
    _messages = new QVBoxLayout();
    _messages->setSpacing(4);
    _footer->addLayout(_messages, 1);
    _buttons = new QHBoxLayout();
    _buttons->setSpacing(10);
    _buttons->addStretch(1);
    _footer->addLayout(_buttons);
    outer->addLayout(_footer);
    return body;
}

void EntryDialogFrame::addFooterButton(QWidget* button) { _buttons->addWidget(button); }

bool EntryDialogFrame::footerStacked() const { return _footer && _footer->direction() == QBoxLayout::TopToBottom; }

void EntryDialogFrame::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!_footer) return;
    _footer->setDirection(event->size().width() >= kFooterRowWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void EntryDialogFrame::showMessage(QLabel* label, const QString& text, Tone tone) {
    if (!label) return;
    label->setText(text);
    label->setVisible(!text.isEmpty());
    label->setProperty("tone", tone == Tone::Error     ? QStringLiteral("error")
                               : tone == Tone::Success ? QStringLiteral("success")
                               : tone == Tone::Warning ? QStringLiteral("warning")
                               : tone == Tone::Notice  ? QStringLiteral("notice")
                                                       : QString());
    QColor colour = label->parentWidget() ? label->parentWidget()->palette().color(QPalette::WindowText)
                                          : label->palette().color(QPalette::WindowText);
    if (tone == Tone::Notice) colour = QColor::fromRgba(AppColors::brandTeal);
    if (tone == Tone::Error) colour = QColor(0xC6, 0x28, 0x28);
    if (tone == Tone::Success) colour = QColor(0x2E, 0x7D, 0x32);
    if (tone == Tone::Warning) colour = QColor(0xB2, 0x6A, 0x00);
    const bool bold = tone == Tone::Error || tone == Tone::Notice;
    label->setStyleSheet(QStringLiteral("color:%1;%2").arg(colour.name(), bold ? QStringLiteral("font-weight:700;") : QString()));
}

}  // namespace shelvora

#include "moc_entry_dialog_frame.cpp"
