#include "features/library_cards/presentation/print_setup/card_page_layout_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>

#include "core/localization/library_card_setup_texts.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/app_select_field.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/library_cards/domain/card_print_setup.h"
#include "features/library_cards/presentation/print_setup/card_print_fields.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using library_cards::CardMediaSettings;
using library_cards::CardPrintEditorMode;
using library_cards::CardPrintSettings;
using library_cards::Json;


template <typename Enum>
AppSelectItem<std::string> layoutSelectItem(Enum value, std::string_view label) {
    return {std::string(library_cards::storedWord(value)), LocalizationScope::text(label)};
}

const char* layoutPageSizeLabel(library_cards::CardPrintPageSize size) {
    static const char* labels[] = {"A3", "A4", "A5", "A6", "B5", "Letter", "Legal", "Executive", "Tabloid", "Custom"};
    return labels[static_cast<int>(size)];
}

QString layoutEditorTitle(const LibraryCardSetupTexts& t, CardPrintEditorMode mode) {
    switch (mode) {
        case CardPrintEditorMode::Edit: return LocalizationScope::text(t.editPageLayout);
        case CardPrintEditorMode::Copy: return LocalizationScope::text(t.copyPageLayout);
        default: return LocalizationScope::text(t.createPageLayout);
    }
}

// "label-suffix-shown": a new identity rewrites the field from the stored value.
std::string layoutLengthIdentity(const QString& label, std::string_view suffix, double shown) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", shown);
    return label.toStdString() + "-" + std::string(suffix) + "-" + buffer;
}

}  // namespace

CardPageLayoutEditorCard::CardPageLayoutEditorCard(AppLanguage language, CardPrintEditorMode mode,
                                                   CardPrintSettings settings,
                                                   const std::optional<library_cards::CardPrintSetupRow>& source,
                                                   QWidget* parent)
    : CardPrintEditorCard(QStringLiteral("▦"), layoutEditorTitle(libraryCardSetupTexts(language), mode), language, mode,
                          std::move(settings),
                          QString::fromStdString(library_cards::editorStartName(
                              mode, source ? std::optional(source->name) : std::nullopt, "A4 Standard")),
                          parent) {
    setObjectName(QStringLiteral("card-page-layout-editor"));
    const auto& t = texts();
    QVBoxLayout* first = addPrintEditorPanel(panels(), LocalizationScope::text(t.pageLayout), this, QStringLiteral("page-layout-panel"));
    addNameField(first, LocalizationScope::text(t.pageLayoutName));
    auto* media = new ResponsiveFieldGrid({{640, 2}}, this);
    using namespace library_cards;
    const std::vector<std::pair<std::string, std::pair<QString, std::vector<AppSelectItem<std::string>>>>> selects = {
        {"media_type",
         {LocalizationScope::text(t.mediaType), {layoutSelectItem(CardPrintMediaType::Finite, t.sheet), layoutSelectItem(CardPrintMediaType::Continuous, t.roll)}}},
        {"page_size", {LocalizationScope::text(t.pageSize), [] {
             std::vector<AppSelectItem<std::string>> sizes;
             for (int s = 0; s <= static_cast<int>(CardPrintPageSize::Custom); ++s) {
                 const auto size = static_cast<CardPrintPageSize>(s);
                 sizes.push_back(layoutSelectItem(size, layoutPageSizeLabel(size)));
             }
             return sizes;
         }()}},
        {"unit",
         {LocalizationScope::text(t.unit),
          {layoutSelectItem(CardMeasurementUnit::Mm, "mm"), layoutSelectItem(CardMeasurementUnit::Cm, "cm"), layoutSelectItem(CardMeasurementUnit::Inch, "inch")}}},
        {"orientation",
         {LocalizationScope::text(t.orientation),
          {layoutSelectItem(CardPrintOrientation::Portrait, t.portrait), layoutSelectItem(CardPrintOrientation::Landscape, t.landscape)}}},
        {"start_position",
         {LocalizationScope::text(t.startPosition),
          {layoutSelectItem(CardStartPosition::TopLeft, t.topLeft), layoutSelectItem(CardStartPosition::TopRight, t.topRight),
           layoutSelectItem(CardStartPosition::BottomLeft, t.bottomLeft), layoutSelectItem(CardStartPosition::BottomRight, t.bottomRight)}}},
    };
    for (const auto& [key, spec] : selects) {
        AppSelectFieldOptions options;
        options.label = spec.first;
        options.labelAbove = true;
        auto* field = new AppSelectField<std::string>(options, spec.second, std::nullopt,
                                                      [this, key](std::optional<std::string> value) {
                                                          if (value) chooseSelect(key, *value);
                                                      },
                                                      media);
        field->setObjectName(QString::fromStdString("page-layout-" + key));
        _selects[key] = field;
        media->addField(field);
    }
    _width = new PrintNumberField(LocalizationScope::text(t.mediaWidth), std::nullopt, QString(), [this](double value) {
        CardPrintSettings next = _settings;
        next.media.paperWidthMm = storeMeasure(value, _settings.media.dimensionUnit);
        update(next);
    }, media);
    _height = new PrintNumberField(LocalizationScope::text(t.mediaHeight), std::nullopt, QString(), [this](double value) {
        CardPrintSettings next = _settings;
        next.media.paperHeightMm = storeMeasure(value, _settings.media.dimensionUnit);
        update(next);
    }, media);
    media->addField(_width);
    media->addField(_height);
    first->addWidget(media);

    QVBoxLayout* second = addPrintEditorPanel(panels(), LocalizationScope::text(t.layout), this, QStringLiteral("layout-panel"));
    auto* grid = new ResponsiveFieldGrid({{720, 4}, {420, 2}}, this);
    addCountField(grid, LocalizationScope::text(t.columnsPerRow), &CardMediaSettings::columnsPerRow, 1);
    addCountField(grid, LocalizationScope::text(t.rowsPerPage), &CardMediaSettings::rowsPerPage, 0);
    addLengthField(grid, LocalizationScope::text(t.horizontalGap), &CardMediaSettings::horizontalGapMm);
    addLengthField(grid, LocalizationScope::text(t.verticalGap), &CardMediaSettings::verticalGapMm);
    addLengthField(grid, LocalizationScope::text(t.leftMargin), &CardMediaSettings::marginLeftMm);
    addLengthField(grid, LocalizationScope::text(t.topMargin), &CardMediaSettings::marginTopMm);
    addLengthField(grid, LocalizationScope::text(t.rightMargin), &CardMediaSettings::marginRightMm);
    addLengthField(grid, LocalizationScope::text(t.bottomMargin), &CardMediaSettings::marginBottomMm);
    second->addWidget(grid);
    panels()->addStretch(1);

    summary()->addWidget(print_labels_style::titleLabel(LocalizationScope::text(t.pageLayout), 16, this));
    for (const char* key : {"size", "grid", "gap", "margin"}) {
        _summary[key] = addPrintSummaryLine(summary(), this, QStringLiteral("page-layout-summary-%1").arg(key));
    }
    finishFrame(mode == CardPrintEditorMode::Edit ? LocalizationScope::text(t.save) : LocalizationScope::text(t.createPageLayout),
                QStringLiteral("page-layout-save"));
}

AppSelectField<std::string>* CardPageLayoutEditorCard::select(const std::string& key) const {
    const auto found = _selects.find(key);
    return found == _selects.end() ? nullptr : found->second;
}

QLineEdit* CardPageLayoutEditorCard::gridField(const QString& label) const {
    const auto found = _grid.find(label);
    return found == _grid.end() ? nullptr : found->second;
}

QString CardPageLayoutEditorCard::summaryLine(const std::string& key) const {
    const auto found = _summary.find(key);
    return found == _summary.end() ? QString() : found->second->text();
}

void CardPageLayoutEditorCard::chooseSelect(const std::string& key, const std::string& value) {
    using namespace library_cards;
    CardPrintSettings next = _settings;
    const Json word(value);
    if (key == "media_type") {
        next.media = withMediaType(next.media, mediaTypeFromStorage(word));
    } else if (key == "page_size") {
        next.media = withPageSize(next.media, printPageSizeFromStorage(word));
    } else if (key == "unit") {
        next.media.dimensionUnit = measurementUnitFromStorage(word);
    } else if (key == "orientation") {
        next.media.orientation = orientationFromStorage(word);
    } else if (key == "start_position") {
        next.media.startPosition = startPositionFromStorage(word);
    }
    update(next);
}

void CardPageLayoutEditorCard::addCountField(ResponsiveFieldGrid* grid, const QString& label,
                                             int CardMediaSettings::*setting, int minimum) {
    auto* edit = new QLineEdit(QString::number(_settings.media.*setting), this);
    field_limits::limitField(edit, field_bounds::TextKind::Number);
    edit->setAccessibleName(label);
    edit->setMinimumHeight(36);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(edit, &QLineEdit::textEdited, this, [this, edit, setting, minimum](const QString& text) {
        // Text that is no whole number counts as the count the field showed.
        const int shown = edit->property("shownCount").toInt();
        CardPrintSettings next = _settings;
        next.media.*setting = library_cards::printCountFromText(text.toStdString(), shown, minimum);
        update(next);
    });
    edit->setProperty("shownCount", _settings.media.*setting);
    _grid[label] = edit;
    _counts[label] = setting;
    grid->addField(print_labels_style::captioned(label, edit, grid));
}

void CardPageLayoutEditorCard::addLengthField(ResponsiveFieldGrid* grid, const QString& label,
                                              double CardMediaSettings::*setting) {
    auto* edit = new QLineEdit(this);
    field_limits::limitField(edit, field_bounds::TextKind::Number);
    edit->setAccessibleName(label);
    edit->setMinimumHeight(36);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(edit, &QLineEdit::textEdited, this, [this, edit, setting](const QString& text) {
        // Text that is no finite number counts as the number the field was built with.
        const double built = edit->property("builtNumber").toDouble();
        const double typed = library_cards::printNumberFromText(text.toStdString()).value_or(built);
        CardPrintSettings next = _settings;
        next.media.*setting = library_cards::storeMeasure(typed, _settings.media.dimensionUnit);
        update(next);
    });
    _grid[label] = edit;
    _lengths[label] = {edit, setting, {}};
    auto* host = new QWidget(grid);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(edit, 1);
    auto* suffix = print_labels_style::mutedLabel(QString(), host);
    suffix->setObjectName(QStringLiteral("length-suffix"));
    row->addWidget(suffix);
    grid->addField(print_labels_style::captioned(label, host, grid));
}

void CardPageLayoutEditorCard::refresh() {
    using namespace library_cards;
    const CardMediaSettings& media = _settings.media;
    const std::string_view suffix = measurementSuffix(media.dimensionUnit);
    const QString suffixText = QString::fromUtf8(suffix.data(), static_cast<qsizetype>(suffix.size()));
    _selects["media_type"]->setValue(std::string(storedWord(media.mediaType)));
    _selects["page_size"]->setValue(std::string(storedWord(media.pageSize)));
    _selects["unit"]->setValue(std::string(storedWord(media.dimensionUnit)));
    _selects["orientation"]->setValue(std::string(storedWord(media.orientation)));
    _selects["start_position"]->setValue(std::string(storedWord(media.startPosition)));
    const CardPageDimensions page = media.pageDimensionsMm();
    _width->setSuffix(suffixText);
    _height->setSuffix(suffixText);
    _width->setValue(displayMeasure(media.paperWidthMm, page.widthMm, media.dimensionUnit));
    _height->setValue(displayMeasure(media.paperHeightMm, page.heightMm, media.dimensionUnit));
    _height->setVisible(!media.isRoll());
    for (auto& [label, setting] : _counts) {
        QLineEdit* edit = _grid[label];
        const int count = media.*setting;
        // The field follows the count (a switch to a roll sets the rows) unless it is being typed in.
        if (!edit->hasFocus() && edit->text() != QString::number(count)) edit->setText(QString::number(count));
        edit->setProperty("shownCount", count);
    }
    for (auto& [label, field] : _lengths) {
        const double shown = displayMeasure(media.*(field.setting), std::nullopt, media.dimensionUnit);
        const std::string identity = layoutLengthIdentity(label, suffix, shown);
        if (identity != field.identity) {
            field.identity = identity;
            const QString text = QString::fromStdString(printLengthFieldText(shown));
            field.edit->setProperty("builtNumber", shown);
            // A change from outside (the unit) rewrites the text; the user's own typing stays.
            if (!field.edit->hasFocus()) field.edit->setText(text);
        }
        if (auto* suffixLabel = field.edit->parentWidget()->findChild<QLabel*>(QStringLiteral("length-suffix"))) {
            suffixLabel->setText(suffixText);
        }
    }
    const auto& t = texts();
    const QString unitSpace = QStringLiteral(" ") + suffixText;
    _summary["size"]->setText(QString::fromUtf8(layoutPageSizeLabel(media.pageSize)) + QStringLiteral(" - ") +
                              QString::fromUtf8(storedWord(media.orientation).data()));
    _summary["grid"]->setText(QString::number(media.columnsPerRow) + QStringLiteral(" x ") +
                              (media.isRoll() ? QStringLiteral("continuous") : QString::number(media.rowsPerPage)));
    _summary["gap"]->setText(LocalizationScope::text(t.horizontalGap) + QStringLiteral(": ") +
                             QString::fromStdString(printSetupNumber(displayMeasure(media.horizontalGapMm, std::nullopt, media.dimensionUnit))) +
                             unitSpace);
    _summary["margin"]->setText(LocalizationScope::text(t.topMargin) + QStringLiteral(": ") +
                                QString::fromStdString(printSetupNumber(displayMeasure(media.marginTopMm, std::nullopt, media.dimensionUnit))) +
                                unitSpace);
}

std::optional<library_cards::CardPrintEditorResult> openCardPageLayoutEditor(
    QWidget* context, AppLanguage language, CardPrintEditorMode mode, const CardPrintSettings& settings,
    const std::optional<library_cards::CardPrintSetupRow>& source) {
    auto* card = new CardPageLayoutEditorCard(language, mode, settings, source);
    std::optional<library_cards::CardPrintEditorResult> result;
    runPrintLabelDialogCard(context, card, QSize(1120, 820), [&] { result = card->result(); }, false);
    return result;
}

}  // namespace shelvora

#include "moc_card_page_layout_editor.cpp"
