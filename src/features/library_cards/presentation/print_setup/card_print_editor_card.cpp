#include "features/library_cards/presentation/print_setup/card_print_editor_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/library_card_setup_texts.h"
#include "core/widgets/localization_scope.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/library_cards/presentation/print_setup/card_print_fields.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
CardPrintEditorCard::CardPrintEditorCard(const QString& glyph, const QString& title, AppLanguage language,
                                         library_cards::CardPrintEditorMode mode,
                                         library_cards::CardPrintSettings settings, const QString& startName,
                                         QWidget* parent)
    : PrintLabelDialogCard(glyph, QColor::fromRgb(print_labels_style::kAccent), title,
                           LocalizationScope::text(libraryCardSetupTexts(language).close), parent),
      _language(language),
      _settings(std::move(settings)),
      _mode(mode),
      _startName(startName),
      _setDefault(library_cards::editorStartsAsDefault(mode)) {
    setLayoutDirection(language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("card-print-editor-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    _split = new QBoxLayout(QBoxLayout::LeftToRight, content);
    _split->setContentsMargins(0, 0, 6, 0);
    _split->setSpacing(18);
    auto* panelsHost = new QWidget(content);
    _panels = new QVBoxLayout(panelsHost);
    _panels->setContentsMargins(0, 0, 0, 0);
    _panels->setSpacing(16);
    _split->addWidget(panelsHost, 1, Qt::AlignTop);
    auto* summaryCard = new QFrame(content);
    summaryCard->setObjectName(QStringLiteral("card-print-editor-summary"));
    const QColor fill = QColor::fromRgb(AppColors::forTheme(AppTheme::isDarkActive()).surface);
    summaryCard->setStyleSheet(QStringLiteral("QFrame#card-print-editor-summary { background: %1; border: 1px solid %2; "
                                              "border-radius: 18px; }")
                                   .arg(fill.name(), print_labels_style::softBorderColor().name(QColor::HexArgb)));
    _summaryColumn = new QVBoxLayout(summaryCard);
    _summaryColumn->setContentsMargins(16, 14, 16, 14);
    _summaryColumn->setSpacing(8);
    _summaryCard = summaryCard;
    _split->addWidget(summaryCard, 0, Qt::AlignTop);
    scroll->setWidget(content);
    body()->addWidget(scroll, 1);
}

const LibraryCardSetupTexts& CardPrintEditorCard::texts() const { return libraryCardSetupTexts(_language); }

QLineEdit* CardPrintEditorCard::addNameField(QVBoxLayout* into, const QString& label) {
    _name = new QLineEdit(_startName, this);
    field_limits::limitField(_name, "Setup name", field_bounds::TextKind::Name);
    _name->setObjectName(QStringLiteral("card-print-editor-name"));
    _name->setMinimumHeight(38);
    into->addWidget(print_labels_style::captioned(label, _name, this));
    return _name;
}

void CardPrintEditorCard::finishFrame(const QString& primaryLabel, const QString& primaryName) {
    _defaultBox = new AlignedSummaryCheckbox(LocalizationScope::text(texts().setDefault), _setDefault, [this](bool value) {
        _setDefault = value;
        _defaultBox->setValue(value);
    }, this);
    _defaultBox->setObjectName(QStringLiteral("card-print-editor-set-default"));
    _summaryColumn->addWidget(_defaultBox);
    auto* cancel = new QPushButton(LocalizationScope::text(texts().cancel), this);
    cancel->setObjectName(QStringLiteral("card-print-editor-cancel"));
    print_labels_style::styleOutlinedButton(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (finish) finish(false);
    });
    _save = new QPushButton(QStringLiteral("✓  ") + primaryLabel, this);
    _save->setObjectName(primaryName);
    print_labels_style::styleFilledButton(_save);
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    foot()->addWidget(cancel);
    foot()->addWidget(_save);
    refresh();
}

void CardPrintEditorCard::save() {
    const std::string name = trim(_name->text().toStdString());
    if (name.empty()) return;
    _result = library_cards::CardPrintEditorResult{name, _settings, _setDefault};
    if (finish) finish(true);
}

void CardPrintEditorCard::update(const library_cards::CardPrintSettings& settings) {
    _settings = settings;
    refresh();
}

void CardPrintEditorCard::resizeEvent(QResizeEvent* event) {
    PrintLabelDialogCard::resizeEvent(event);
    // The body is the card less its 20 px margins on both sides.
    const bool wide = event->size().width() - 40 >= 900;
    _split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        _summaryCard->setFixedWidth(320);
    } else {
        _summaryCard->setMinimumWidth(0);
        _summaryCard->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

QLabel* addPrintSummaryLine(QVBoxLayout* into, QWidget* parent, const QString& objectName) {
    auto* line = print_labels_style::mutedLabel(QString(), parent);
    line->setObjectName(objectName);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    into->addWidget(line);
    return line;
}

}  // namespace shelvora

#include "moc_card_print_editor_card.cpp"
