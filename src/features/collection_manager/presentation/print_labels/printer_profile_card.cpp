#include "features/collection_manager/presentation/print_labels/printer_profile_card.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/print_labels/label_manager_texts.h"
#include "features/collection_manager/presentation/print_labels/label_form_grid.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using print_labels::Json;

QString dialogTitle(const Json* profile, bool copy) {
    const auto& m = managerTexts();
    if (!profile) return printLabelsText(m.newProfileTitle);
    return printLabelsText(copy ? m.copyProfileTitle : m.editProfileTitle);
}

QFrame* section(QWidget* parent, const QString& name, const QString& glyph, const QString& title, QVBoxLayout*& column) {
    auto* card = print_labels_style::outlinedCard(parent, name);
    column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(glyph, card);
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; border: none;").arg(QColor::fromRgb(print_labels_style::kAccent).name()));
    head->addWidget(icon);
    head->addWidget(print_labels_style::titleLabel(title, 15, card), 1);
    column->addLayout(head);
    return card;
}

// A row of equal shares from 620 px, stacked below that.
QWidget* fieldRow(std::initializer_list<QWidget*> widgets) {
    auto* row = new LabelFormGrid(static_cast<int>(widgets.size()));
    for (QWidget* widget : widgets) row->addControl(widget);
    return row;
}

}  // namespace

PrinterProfileCard::PrinterProfileCard(const Json* profile, bool copy, QWidget* parent)
    : PrintLabelDialogCard(QStringLiteral("⎙"), QColor::fromRgb(print_labels_style::kAccent), dialogTitle(profile, copy),
                           printLabelsText(printLabelsTexts().close), parent),
      _profile(profile ? std::optional<Json>(*profile) : std::nullopt),
      _copy(copy),
      _form(print_labels::printerProfileFormOpening(profile, copy)) {
    setObjectName(QStringLiteral("print-label-printer-profile"));
    const auto& m = managerTexts();
    const auto& t = printLabelsTexts();
    auto* form = new QWidget(this);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(14);
    AppSelectFieldOptions dense;
    dense.dense = true;
    dense.hideLabel = true;
    auto select = [&](const std::string& key, std::vector<AppSelectItem<std::string>> items, const std::string& value, QWidget* host) {
        auto* field = new AppSelectField<std::string>(dense, std::move(items), value, [this, key](std::optional<std::string> chosen) {
            // A cleared choice keeps the value.
            if (chosen) choose(key, *chosen);
        }, host);
        _selects[key] = field;
        return field;
    };

    QVBoxLayout* first = nullptr;
    formColumn->addWidget(section(form, QStringLiteral("profileSection"), QStringLiteral("⎙"), printLabelsText(m.sectionProfile), first));
    first->addWidget(print_labels_style::captioned(printLabelsText(m.profileName), addField("name", _form.name, true), form));
    const auto papers = print_labels_style::labelPaperItems();
    first->addWidget(fieldRow({print_labels_style::captioned(printLabelsText(m.paper), select("paper", papers, _form.paper, form), form),
                               print_labels_style::captioned(printLabelsText(m.media), select("media", {{"sheet", printLabelsText(m.sheet)}, {"roll", printLabelsText(m.roll)}}, _form.mediaType, form), form)}));
    first->addWidget(fieldRow({print_labels_style::captioned(printLabelsText(m.orientation),
                                         select("orientation", {{"portrait", printLabelsText(m.portrait)}, {"landscape", printLabelsText(m.landscape)}}, _form.orientation, form), form),
                               print_labels_style::captioned(printLabelsText(m.mediaDetection),
                                         select("detection", {{"continuous", printLabelsText(m.continuous)}, {"gap_sensor", printLabelsText(m.gapSensor)},
                                                              {"black_mark_sensor", printLabelsText(m.blackMark)}}, _form.mediaDetection, form), form)}));

    QVBoxLayout* manual = nullptr;
    formColumn->addWidget(section(form, QStringLiteral("manualSection"), QStringLiteral("⚙"), printLabelsText(m.sectionManual), manual));
    manual->addWidget(fieldRow({print_labels_style::captioned(printLabelsText(m.dpi), addField("dpi", _form.dpi, false), form),
                                print_labels_style::captioned(printLabelsText(m.xOffset), addField("x_offset", _form.xOffset, false), form),
                                print_labels_style::captioned(printLabelsText(m.yOffset), addField("y_offset", _form.yOffset, false), form)}));
    manual->addWidget(fieldRow({print_labels_style::captioned(printLabelsText(m.scaleX), addField("scale_x", _form.scaleX, false), form),
                                print_labels_style::captioned(printLabelsText(m.scaleY), addField("scale_y", _form.scaleY, false), form),
                                print_labels_style::captioned(printLabelsText(m.density), addField("density", _form.density, false), form)}));
    std::vector<AppSelectItem<std::string>> rotations;
    for (const char* degrees : {"-180", "-90", "0", "90", "180"}) rotations.push_back({degrees, QString::fromUtf8(degrees)});
    manual->addWidget(print_labels_style::captioned(printLabelsText(m.rotation), select("rotation", rotations, std::to_string(_form.rotation), form), form));
    const std::pair<const char*, std::string_view> switches[] = {
        {"mirror", m.mirrorPrint}, {"guides", m.cuttingGuides}, {"default", m.setDefaultProfile}};
    const bool values[] = {_form.mirrorPrint, _form.showCuttingGuides, _form.isDefault};
    for (int i = 0; i < 3; ++i) {
        // The label at the start, the switch at the end of a bordered strip.
        auto* tile = print_labels_style::outlinedCard(form, QStringLiteral("profileSwitchTile"));
        auto* line = new QHBoxLayout(tile);
        line->setContentsMargins(14, 8, 14, 8);
        auto* label = new QLabel(printLabelsText(switches[i].second), tile);
        label->setStyleSheet(QStringLiteral("border: none;"));
        line->addWidget(label, 1);
        auto* toggle = new QCheckBox(tile);
        toggle->setObjectName(QStringLiteral("profile-switch-%1").arg(QString::fromUtf8(switches[i].first)));
        toggle->setAccessibleName(label->text());
        toggle->setChecked(values[i]);
        label->setBuddy(toggle);
        line->addWidget(toggle);
        connect(toggle, &QCheckBox::toggled, this, [this](bool) { refresh(); });
        _switches[switches[i].first] = toggle;
        manual->addWidget(tile);
    }

    QVBoxLayout* calibration = nullptr;
    formColumn->addWidget(section(form, QStringLiteral("calibrationSection"), QStringLiteral("⌖"), printLabelsText(m.calibrationTitle), calibration));
    calibration->addWidget(print_labels_style::mutedLabel(printLabelsText(m.calibrationHint), form));
    auto withUnit = [&](const QString& caption, QLineEdit* field) {
        field->setPlaceholderText(printLabelsText(m.mm));
        return print_labels_style::captioned(caption + QStringLiteral(" (") + printLabelsText(m.mm) + QStringLiteral(")"), field, form);
    };
    calibration->addWidget(fieldRow({withUnit(printLabelsText(m.expectedRuler), addField("expected", _form.expectedRuler, true)),
                                     withUnit(printLabelsText(m.measuredHorizontal), addField("horizontal", _form.measuredHorizontal, true)),
                                     withUnit(printLabelsText(m.measuredVertical), addField("vertical", _form.measuredVertical, true))}));
    _status = new QLabel(form);
    _status->setObjectName(QStringLiteral("print-label-calibration-status"));
    _status->setWordWrap(true);
    calibration->addWidget(_status);
    formColumn->addStretch(1);

    auto* summary = print_labels_style::outlinedCard(this, QStringLiteral("profileSummary"));
    summary->setMinimumWidth(260);
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(16, 16, 16, 16);
    summaryColumn->setSpacing(8);
    auto* title = print_labels_style::titleLabel(QString(), 15, summary);
    title->setWordWrap(true);
    _summary["title"] = title;
    summaryColumn->addWidget(title);
    const std::pair<const char*, std::string_view> lines[] = {{"media", m.media},     {"paper", m.paper},     {"orientation", m.orientation},
                                                              {"x_offset", m.xOffset}, {"y_offset", m.yOffset}, {"scale_x", m.scaleX},
                                                              {"scale_y", m.scaleY},  {"dpi", m.dpi},         {"density", m.density}};
    for (const auto& [key, caption] : lines) {
        auto* line = new QHBoxLayout;
        line->addWidget(print_labels_style::mutedLabel(printLabelsText(caption), summary), 1);
        auto* value = new QLabel(summary);
        value->setTextFormat(Qt::PlainText);
        value->setStyleSheet(QStringLiteral("font-weight: 700; border: none;"));
        _summary[key] = value;
        line->addWidget(value);
        summaryColumn->addLayout(line);
    }
    _summaryStatus = new QLabel(summary);
    _summaryStatus->setWordWrap(true);
    summaryColumn->addWidget(_summaryStatus);
    for (const char* key : {"guides", "mirror", "default"}) {
        auto* mark = new QLabel(summary);
        mark->setTextFormat(Qt::PlainText);
        _summary[std::string("mark_") + key] = mark;
        summaryColumn->addWidget(mark);
    }
    summaryColumn->addStretch(1);

    placeFormAndSummary(form, summary);
    _save = addCancelAndPrimary(printLabelsText(t.save), QStringLiteral("print-label-profile-save"), [this] { save(); });
    refresh();
}

QLineEdit* PrinterProfileCard::addField(const std::string& key, const std::string& text, bool redraws) {
    auto* field = new QLineEdit(QString::fromStdString(text), this);
    field_limits::limitField(field, "Profile value", field_bounds::TextKind::Name);
    field->setObjectName(QStringLiteral("profile-field-%1").arg(QString::fromStdString(key)));
    // The name, offsets, scales, DPI and density are read at Save; the rulers redraw the status.
    if (redraws) connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
    _fields[key] = field;
    return field;
}

QLineEdit* PrinterProfileCard::field(const std::string& key) const {
    const auto it = _fields.find(key);
    return it == _fields.end() ? nullptr : it->second;
}

QCheckBox* PrinterProfileCard::switchBox(const std::string& key) const {
    const auto it = _switches.find(key);
    return it == _switches.end() ? nullptr : it->second;
}

QLabel* PrinterProfileCard::summaryValue(const std::string& key) const {
    const auto it = _summary.find(key);
    return it == _summary.end() ? nullptr : it->second;
}

print_labels::PrinterProfileForm PrinterProfileCard::form() const {
    print_labels::PrinterProfileForm form = _form;
    auto text = [this](const char* key) { return _fields.at(key)->text().toStdString(); };
    form.name = text("name");
    form.dpi = text("dpi");
    form.xOffset = text("x_offset");
    form.yOffset = text("y_offset");
    form.scaleX = text("scale_x");
    form.scaleY = text("scale_y");
    form.density = text("density");
    form.expectedRuler = text("expected");
    form.measuredHorizontal = text("horizontal");
    form.measuredVertical = text("vertical");
    form.mirrorPrint = _switches.at("mirror")->isChecked();
    form.showCuttingGuides = _switches.at("guides")->isChecked();
    form.isDefault = _switches.at("default")->isChecked();
    return form;
}

void PrinterProfileCard::choose(const std::string& select, const std::string& value) {
    if (select == "paper") _form.paper = value;
    if (select == "media") _form.mediaType = value;
    if (select == "orientation") _form.orientation = value;
    if (select == "detection") _form.mediaDetection = value;
    if (select == "rotation") {
        try {
            _form.rotation = std::stoi(value);
        } catch (const std::exception&) {
            _form.rotation = 0;
        }
    }
    if (auto* field = dynamic_cast<AppSelectField<std::string>*>(_selects[select])) field->setValue(value);
    refresh();
}

void PrinterProfileCard::refresh() {
    const auto& m = managerTexts();
    const print_labels::PrinterProfileForm now = form();
    const QString name = QString::fromStdString(now.name).trimmed();
    _summary["title"]->setText(name.isEmpty() ? printLabelsText(m.profileName) : name);
    auto shown = [](const std::string& text) { return text.empty() ? QStringLiteral("-") : QString::fromStdString(text); };
    auto trimmed = [](const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); };
    _summary["media"]->setText(printLabelsText(now.mediaType == "roll" ? m.roll : m.sheet));
    _summary["paper"]->setText(shown(now.paper));
    _summary["orientation"]->setText(shown(now.orientation));
    _summary["x_offset"]->setText(QString::fromStdString(trimmed(now.xOffset) + " mm"));
    _summary["y_offset"]->setText(QString::fromStdString(trimmed(now.yOffset) + " mm"));
    _summary["scale_x"]->setText(QString::fromStdString(trimmed(now.scaleX) + "%"));
    _summary["scale_y"]->setText(QString::fromStdString(trimmed(now.scaleY) + "%"));
    _summary["dpi"]->setText(shown(trimmed(now.dpi)));
    _summary["density"]->setText(shown(trimmed(now.density)));
    const bool validated = print_labels::isCalibrationValidated(now);
    const QString status = printLabelsText(validated ? m.calibrationOk : m.calibrationPending);
    const QColor tone = validated ? QColor::fromRgb(print_labels_style::kAccent) : QColor::fromRgb(0xFFD97706);
    for (QLabel* label : {_status, _summaryStatus}) {
        label->setText((validated ? QStringLiteral("✔  ") : QStringLiteral("⚠  ")) + status);
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 8px 10px; font-weight: 700; }")
                                 .arg(tone.name(), AppColors::withOpacity(tone.rgba(), 0.10).name(QColor::HexArgb)));
    }
    const std::pair<const char*, std::pair<bool, std::string_view>> marks[] = {
        {"guides", {now.showCuttingGuides, m.cuttingGuides}}, {"mirror", {now.mirrorPrint, m.mirrorPrint}},
        {"default", {now.isDefault, m.setDefaultProfile}}};
    const QColor muted = QColor::fromRgb(AppColors::forTheme(AppTheme::isDarkActive()).mutedText);
    for (const auto& [key, mark] : marks) {
        QLabel* label = _summary[std::string("mark_") + key];
        label->setText((mark.first ? QStringLiteral("●  ") : QStringLiteral("○  ")) + printLabelsText(mark.second));
        label->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(mark.first ? QColor::fromRgb(print_labels_style::kAccent).name() : muted.name()));
    }
}

void PrinterProfileCard::save() {
    _result = print_labels::printerProfileSaveMap(form(), _profile ? &*_profile : nullptr, _copy);
    if (_result && finish) finish(true);
}

std::optional<Json> openPrinterProfileEditor(QWidget* context, const Json* profile, bool copy) {
    auto* card = new PrinterProfileCard(profile, copy);
    std::optional<Json> result;
    runPrintLabelDialogCard(context, card, QSize(1080, 760), [&] { result = card->result(); });
    return result;
}

}  // namespace shelvora

#include "moc_printer_profile_card.cpp"
