#include "features/setup_wizard/presentation/setup_step_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"

namespace shelvora {

SetupStepView::SetupStepView(SetupStepContext& context, QWidget* parent) : QWidget(parent), _context(context) {}

void SetupStepView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

const SetupWizardTexts& SetupStepView::texts() { return LocalizationScope::current().setupWizard(); }

void SetupStepView::addHeading(QVBoxLayout* layout) {
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("setup_step_title"));
    _title->setFont(AppTheme::textFont(22, QFont::Bold));
    _title->setWordWrap(true);
    _subtitle = new QLabel(this);
    _subtitle->setObjectName(QStringLiteral("setup_step_subtitle"));
    _subtitle->setFont(AppTheme::textFont(16));
    _subtitle->setWordWrap(true);
    layout->addWidget(_title);
    layout->addSpacing(8);
    layout->addWidget(_subtitle);
    layout->addSpacing(24);
}

SetupChoiceTile::SetupChoiceTile(const QString& objectName, std::function<void()> onChoose, QWidget* parent)
    : QFrame(parent), _onChoose(std::move(onChoose)) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    _radio = new QRadioButton(this);
    _radio->setAutoExclusive(false);
    // The radio is the tile's keyboard handle: Tab reaches it, Space chooses.
    connect(_radio, &QRadioButton::clicked, this, [this] {
        _radio->setChecked(true);
        if (_onChoose) _onChoose();
    });
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    _titleLabel = new QLabel(this);
    _titleLabel->setFont(AppTheme::textFont(16, QFont::Bold));
    _titleLabel->setWordWrap(true);
    // A language's own name ("English" in an Arabic wizard, "العربية" in an English one) starts
    // on the wizard's reading side like every other title.
    _titleLabel->setAlignment(readingSideAlignment());
    _description = new QLabel(this);
    _description->setWordWrap(true);
    _description->setFont(AppTheme::textFont(13));
    _description->hide();
    texts->addWidget(_titleLabel);
    texts->addWidget(_description);
    row->addWidget(_radio, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    setChosen(false);
}

void SetupChoiceTile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) _titleLabel->setAlignment(readingSideAlignment());
    QFrame::changeEvent(event);
}

void SetupChoiceTile::setChosen(bool chosen) {
    _radio->setChecked(chosen);
    const bool dark = AppTheme::isDarkActive();
    const QColor border = chosen ? QColor::fromRgba(AppColors::brandTeal)
                                 : QColor::fromRgba(AppColors::forTheme(dark).border);
    const QColor fill = chosen ? AppColors::withOpacity(AppColors::brandTeal, dark ? 0.16 : 0.08) : QColor(Qt::transparent);
    setStyleSheet(QStringLiteral("#%1 { border: %2px solid %3; border-radius: 12px; background: %4; }")
                      .arg(objectName())
                      .arg(chosen ? 2 : 1)
                      .arg(border.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
}

bool SetupChoiceTile::isChosen() const { return _radio->isChecked(); }

void SetupChoiceTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _radio->setChecked(true);
        if (_onChoose) _onChoose();
    }
    QFrame::mouseReleaseEvent(event);
}

SetupTextField makeSetupTextField(const QString& objectName, QWidget* parent) {
    SetupTextField field;
    field.box = new QWidget(parent);
    auto* column = new QVBoxLayout(field.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    field.label = new QLabel(field.box);
    field.label->setFont(AppTheme::textFont(13, QFont::DemiBold));
    field.edit = new QLineEdit(field.box);
    field.edit->setObjectName(objectName);
    field.label->setBuddy(field.edit);
    column->addWidget(field.label);
    column->addWidget(field.edit);
    return field;
}

void setTextQuietly(QLineEdit* edit, const QString& text) {
    const QSignalBlocker block(edit);
    edit->setText(text);
}

}  // namespace shelvora

#include "moc_setup_step_view.cpp"
