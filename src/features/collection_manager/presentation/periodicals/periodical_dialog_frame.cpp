#include "features/collection_manager/presentation/periodicals/periodical_dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/dialog_fit.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/required_field_label.h"
#include "features/collection_manager/domain/periodical_receiving_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

PeriodicalDialogFrame::PeriodicalDialogFrame(const QString& title, const QString& subtitle, int maxWidth, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PeriodicalDialogFrame"));
    setWindowTitle(title);
    setModal(true);
    setMaximumWidth(maxWidth);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 20);
    root->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(periodicalIconTile(this), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("PeriodicalDialogTitle"));
    QFont font = heading->font();
    // Themes may size the font in pixels, which leaves no point size to scale.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * 1.35);
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(qRound(font.pixelSize() * 1.35));
    }
    font.setWeight(QFont::Black);
    heading->setFont(font);
    // A periodical's Latin title would otherwise pull its line to the left of an Arabic dialog.
    keepOnReadingSide(heading);
    titles->addWidget(heading);
    if (!subtitle.trimmed().isEmpty()) {
        auto* sub = new QLabel(this);
        sub->setObjectName(QStringLiteral("PeriodicalDialogSubtitle"));
        sub->setText(sub->fontMetrics().elidedText(subtitle, Qt::ElideRight, maxWidth - 140));
        sub->setToolTip(subtitle);
        keepOnReadingSide(sub);
        titles->addWidget(sub);
    }
    header->addLayout(titles, 1);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("PeriodicalDialogClose"));
    _close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    _close->setAutoRaise(true);
    _close->setToolTip(LocalizationScope::text(periodicalReceivingTexts(LocalizationScope::current()).close));
    connect(_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(_close, 0, Qt::AlignTop);
    root->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    _body = new QVBoxLayout(content);
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(12);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    _actions = new QHBoxLayout;
    _actions->addStretch(1);
    root->addLayout(_actions);
}

void PeriodicalDialogFrame::showEvent(QShowEvent* event) {
    if (_sized) return QDialog::showEvent(event);
    _sized = true;
    _body->addStretch(1);  // the fields keep together at the top
    // As wide as allowed and as tall as the body needs, within the window's height.
    const QWidget* content = _body->parentWidget();
    // Margins (20 + 20), two gaps of 16, the header and the actions around the body.
    const int chrome = 72 + layout()->itemAt(0)->sizeHint().height() + _actions->sizeHint().height();
    const int width = maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : sizeHint().width();
    // Wrapping rows of fields are as tall as the width makes them.
    const int bodyWidth = width - 48 - 16;
    int body = 0;
    if (content) body = content->hasHeightForWidth() ? content->heightForWidth(bodyWidth) : content->sizeHint().height();
    int height = body + chrome;
    // Sized within the window's screen before the base class places it, so it never grows
    // downward past the screen's edge; a taller body scrolls.
    fitAndPlaceDialog(this, parentWidget(), QSize(width, height));
    QDialog::showEvent(event);
}

PeriodicalDialogField::PeriodicalDialogField(const QString& label, int width, bool required, QWidget* parent)
    : QWidget(parent) {
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new RequiredFieldLabel(label, required, this));
    _input = new QLineEdit(this);
    field_limits::limitField(_input, field_bounds::TextKind::Name);
    _input->setAccessibleName(label);
    layout->addWidget(_input);
}

QString PeriodicalDialogField::text() const { return _input->text().trimmed(); }

QLabel* periodicalIconTile(QWidget* parent) {
    auto* tile = new QLabel(parent);
    tile->setObjectName(QStringLiteral("PeriodicalIconTile"));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(ControlIcons::bookmark(22, QColor::fromRgba(AppColors::brandTeal)));
    tile->setStyleSheet(QStringLiteral("QLabel#PeriodicalIconTile{border-radius:16px;background:%1;}")
                            .arg(AppColors::withOpacity(AppColors::brandTeal, 0.10).name(QColor::HexArgb)));
    return tile;
}

QLabel* periodicalMetricPill(const QString& text, QWidget* parent) {
    auto* pill = new QLabel(parent);
    pill->setFixedHeight(32);
    pill->setAlignment(Qt::AlignCenter);
    QFont font = pill->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Black);
    pill->setFont(font);
    pill->setStyleSheet(QStringLiteral("QLabel{border-radius:16px;padding:0 12px;background:%1;color:%2;}")
                            .arg(AppColors::withOpacity(AppColors::brandTeal, 0.10).name(QColor::HexArgb),
                                 QColor::fromRgba(AppColors::brandTeal).name()));
    setPeriodicalMetricText(pill, text);
    return pill;
}

void setPeriodicalMetricText(QLabel* pill, const QString& text) {
    pill->setText(text);
    pill->setObjectName(QStringLiteral("periodicals-header-metric-") + text);
}

QLabel* periodicalDialogNotice(const QString& text, QWidget* parent) {
    auto* notice = new QLabel(text, parent);
    notice->setObjectName(QStringLiteral("PeriodicalDialogNotice"));
    notice->setWordWrap(true);
    QFont font = notice->font();
    font.setBold(true);
    notice->setFont(font);
    notice->setStyleSheet(QStringLiteral("QLabel#PeriodicalDialogNotice{border-radius:14px;padding:12px;"
                                         "background:palette(alternate-base);color:palette(mid);}"));
    return notice;
}

}  // namespace shelvora

#include "moc_periodical_dialog_frame.cpp"
