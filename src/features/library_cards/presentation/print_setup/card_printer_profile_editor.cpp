#include "features/library_cards/presentation/print_setup/card_printer_profile_editor.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/localization/library_card_setup_texts.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/app_select_field.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/library_cards/domain/card_print_setup.h"
#include "features/library_cards/presentation/print_setup/card_print_fields.h"

namespace shelvora {
namespace {

using library_cards::CardCalibrationSettings;
using library_cards::CardPrintEditorMode;
using library_cards::CardPrintSettings;


QString profileEditorTitle(const LibraryCardSetupTexts& t, CardPrintEditorMode mode) {
    switch (mode) {
        case CardPrintEditorMode::Edit: return LocalizationScope::text(t.editPrinterProfile);
        case CardPrintEditorMode::Copy: return LocalizationScope::text(t.copyPrinterProfile);
        default: return LocalizationScope::text(t.createPrinterProfile);
    }
}

}  // namespace

CardPrinterProfileEditorCard::CardPrinterProfileEditorCard(AppLanguage language, CardPrintEditorMode mode,
                                                           CardPrintSettings settings,
                                                           const std::optional<library_cards::CardPrintSetupRow>& source,
                                                           QWidget* parent)
    : CardPrintEditorCard(QStringLiteral("⎙"), profileEditorTitle(libraryCardSetupTexts(language), mode), language, mode,
                          std::move(settings),
                          QString::fromStdString(library_cards::editorStartName(
                              mode, source ? std::optional(source->name) : std::nullopt, "Printer Profile")),
                          parent) {
    setObjectName(QStringLiteral("card-printer-profile-editor"));
    using namespace library_cards;
    const auto& t = texts();
    QVBoxLayout* first = addPrintEditorPanel(panels(), LocalizationScope::text(t.printerProfile), this, QStringLiteral("printer-profile-panel"));
    addNameField(first, LocalizationScope::text(t.profileName));
    auto* choices = new ResponsiveFieldGrid({{640, 2}}, this);
    const std::vector<std::pair<std::string, std::pair<QString, std::vector<AppSelectItem<std::string>>>>> selects = {
        {"duplex_mode",
         {LocalizationScope::text(t.duplexMode),
          {{std::string(storedWord(CardDuplexMode::SingleSided)), LocalizationScope::text(t.singleSided)},
           {std::string(storedWord(CardDuplexMode::DoubleSided)), LocalizationScope::text(t.doubleSided)}}}},
        {"flip_direction",
         {LocalizationScope::text(t.flipDirection),
          {{std::string(storedWord(CardFlipDirection::Horizontal)), LocalizationScope::text(t.horizontalFlip)},
           {std::string(storedWord(CardFlipDirection::Vertical)), LocalizationScope::text(t.verticalFlip)}}}},
        // The words the presets and stored profiles use.
        {"media_detection",
         {LocalizationScope::text(t.mediaDetection),
          {{"continuous", LocalizationScope::text(t.continuous)},
           {"gap_sensor", LocalizationScope::text(t.gapSensor)},
           {"black_mark_sensor", LocalizationScope::text(t.blackMarkSensor)}}}},
    };
    for (const auto& [key, spec] : selects) {
        AppSelectFieldOptions options;
        options.label = spec.first;
        options.labelAbove = true;
        auto* field = new AppSelectField<std::string>(
            options, spec.second, std::nullopt,
            [this, key](std::optional<std::string> value) {
                if (!value) return;
                CardPrintSettings next = _settings;
                if (key == "duplex_mode") {
                    next.calibration.duplexMode = duplexModeFromStorage(Json(*value));
                } else if (key == "flip_direction") {
                    next.calibration.flipDirection = flipDirectionFromStorage(Json(*value));
                } else {
                    next.calibration.mediaDetection = *value;
                }
                update(next);
            },
            choices);
        field->setObjectName(QString::fromStdString("printer-profile-" + key));
        _selects[key] = field;
        choices->addField(field);
    }
    first->addWidget(choices);

    const auto whole = [](int Calibration::*setting) {
        return std::pair<std::function<std::optional<double>(const Calibration&)>, std::function<void(Calibration&, double)>>(
            [setting](const Calibration& c) { return std::optional<double>(c.*setting); },
            [setting](Calibration& c, double value) { c.*setting = roundedPrintWhole(value); });
    };
    const auto real = [](double Calibration::*setting) {
        return std::pair<std::function<std::optional<double>(const Calibration&)>, std::function<void(Calibration&, double)>>(
            [setting](const Calibration& c) { return std::optional<double>(c.*setting); },
            [setting](Calibration& c, double value) { c.*setting = value; });
    };
    const auto measured = [](std::optional<double> Calibration::*setting) {
        return std::pair<std::function<std::optional<double>(const Calibration&)>, std::function<void(Calibration&, double)>>(
            [setting](const Calibration& c) { return c.*setting; },
            [setting](Calibration& c, double value) { c.*setting = value; });
    };
    QVBoxLayout* manual = addPrintEditorPanel(panels(), LocalizationScope::text(t.manualSettings), this, QStringLiteral("manual-settings-panel"));
    auto* grid = new ResponsiveFieldGrid({{720, 4}, {420, 2}}, this);
    const QString mm = QStringLiteral("mm");
    const QString deg = QStringLiteral("deg");
    const QString percent = QStringLiteral("%");
    const std::vector<std::tuple<QString, QString, decltype(real(nullptr))>> fields = {
        {LocalizationScope::text(t.horizontalOffset), mm, real(&Calibration::horizontalOffsetMm)},
        {LocalizationScope::text(t.verticalOffset), mm, real(&Calibration::verticalOffsetMm)},
        {LocalizationScope::text(t.backRotation), deg, whole(&Calibration::backRotationDegrees)},
        {LocalizationScope::text(t.printerRotation), deg, whole(&Calibration::printerRotationDegrees)},
        {LocalizationScope::text(t.scaleX), percent, real(&Calibration::scaleXPercent)},
        {LocalizationScope::text(t.scaleY), percent, real(&Calibration::scaleYPercent)},
        {QStringLiteral("DPI"), QString(), whole(&Calibration::dpi)},
        {LocalizationScope::text(t.printDensity), QString(), whole(&Calibration::printDensity)},
    };
    for (const auto& [label, suffix, access] : fields) addNumber(grid, label, suffix, access.first, access.second);
    manual->addWidget(grid);
    QVBoxLayout* wizard =
        addPrintEditorPanel(panels(), LocalizationScope::text(t.calibrationWizard), this, QStringLiteral("calibration-wizard-panel"));
    auto* rulers = new ResponsiveFieldGrid({{720, 3}, {420, 2}}, this);
    const auto expected = real(&Calibration::calibrationExpectedRulerMm);
    addNumber(rulers, LocalizationScope::text(t.expectedRuler), mm, expected.first, expected.second);
    const auto horizontal = measured(&Calibration::measuredHorizontalRulerMm);
    addNumber(rulers, LocalizationScope::text(t.measuredHorizontalRuler), mm, horizontal.first, horizontal.second);
    const auto vertical = measured(&Calibration::measuredVerticalRulerMm);
    addNumber(rulers, LocalizationScope::text(t.measuredVerticalRuler), mm, vertical.first, vertical.second);
    wizard->addWidget(rulers);
    panels()->addStretch(1);

    summary()->addWidget(print_labels_style::titleLabel(LocalizationScope::text(t.printerProfile), 16, this));
    for (const char* key : {"sides", "horizontal", "vertical", "dpi"}) {
        _summary[key] = addPrintSummaryLine(summary(), this, QStringLiteral("printer-profile-summary-%1").arg(key));
    }
    _guides = new AlignedSummaryCheckbox(LocalizationScope::text(t.cuttingGuides), _settings.calibration.showCuttingGuides, [this](bool on) {
        CardPrintSettings next = _settings;
        next.calibration.showCuttingGuides = on;
        update(next);
    }, this);
    _mirror = new AlignedSummaryCheckbox(LocalizationScope::text(t.mirrorPrint), _settings.calibration.mirrorPrint, [this](bool on) {
        CardPrintSettings next = _settings;
        next.calibration.mirrorPrint = on;
        update(next);
    }, this);
    summary()->addWidget(_guides);
    summary()->addWidget(_mirror);
    finishFrame(mode == CardPrintEditorMode::Edit ? LocalizationScope::text(t.save) : LocalizationScope::text(t.createPrinterProfile),
                QStringLiteral("printer-profile-save"));
}

void CardPrinterProfileEditorCard::addNumber(ResponsiveFieldGrid* grid, const QString& label, const QString& suffix,
                                             std::function<std::optional<double>(const Calibration&)> read,
                                             std::function<void(Calibration&, double)> write) {
    auto* field = new PrintNumberField(label, read(_settings.calibration), suffix, [this, write](double value) {
        CardPrintSettings next = _settings;
        write(next.calibration, value);
        update(next);
    }, grid);
    _numbers[label] = {field, std::move(read)};
    grid->addField(field);
}

AppSelectField<std::string>* CardPrinterProfileEditorCard::select(const std::string& key) const {
    const auto found = _selects.find(key);
    return found == _selects.end() ? nullptr : found->second;
}

PrintNumberField* CardPrinterProfileEditorCard::numberField(const QString& label) const {
    const auto found = _numbers.find(label);
    return found == _numbers.end() ? nullptr : found->second.field;
}

QString CardPrinterProfileEditorCard::summaryLine(const std::string& key) const {
    const auto found = _summary.find(key);
    return found == _summary.end() ? QString() : found->second->text();
}

void CardPrinterProfileEditorCard::refresh() {
    using namespace library_cards;
    const CardCalibrationSettings& c = _settings.calibration;
    _selects["duplex_mode"]->setValue(std::string(storedWord(c.duplexMode)));
    _selects["flip_direction"]->setValue(std::string(storedWord(c.flipDirection)));
    // A word the editor does not offer shows no choice and is kept until one is chosen.
    _selects["media_detection"]->setValue(mediaDetectionChoice(c.mediaDetection));
    for (auto& [label, number] : _numbers) number.field->setValue(number.read(c));
    const auto& t = texts();
    _summary["sides"]->setText(LocalizationScope::text(c.duplexMode == CardDuplexMode::DoubleSided ? t.doubleSided : t.singleSided));
    _summary["horizontal"]->setText(LocalizationScope::text(t.horizontalOffset) + QStringLiteral(": ") +
                                    QString::fromStdString(printSetupNumber(c.horizontalOffsetMm)) + QStringLiteral(" mm"));
    _summary["vertical"]->setText(LocalizationScope::text(t.verticalOffset) + QStringLiteral(": ") +
                                  QString::fromStdString(printSetupNumber(c.verticalOffsetMm)) + QStringLiteral(" mm"));
    _summary["dpi"]->setText(QStringLiteral("DPI: ") + QString::number(c.dpi));
    _guides->setValue(c.showCuttingGuides);
    _mirror->setValue(c.mirrorPrint);
}

std::optional<library_cards::CardPrintEditorResult> openCardPrinterProfileEditor(
    QWidget* context, AppLanguage language, CardPrintEditorMode mode, const CardPrintSettings& settings,
    const std::optional<library_cards::CardPrintSetupRow>& source) {
    auto* card = new CardPrinterProfileEditorCard(language, mode, settings, source);
    std::optional<library_cards::CardPrintEditorResult> result;
    runPrintLabelDialogCard(context, card, QSize(1120, 820), [&] { result = card->result(); }, false);
    return result;
}

}  // namespace shelvora

#include "moc_card_printer_profile_editor.cpp"
