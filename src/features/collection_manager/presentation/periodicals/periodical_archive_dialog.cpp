#include "features/collection_manager/presentation/periodicals/periodical_archive_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/periodical_issue_archive.h"
#include "features/collection_manager/domain/periodical_receiving_texts.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

const PeriodicalReceivingTexts& archiveTexts() { return periodicalReceivingTexts(LocalizationScope::current()); }
QString archiveText(std::string_view text) { return LocalizationScope::text(text); }

// One line of the list: a click anywhere on it toggles its check box.
class IssueLine : public QFrame {
public:
    IssueLine(QCheckBox* box, QWidget* parent) : QFrame(parent), _box(box) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) _box->toggle();
        QFrame::mouseReleaseEvent(event);
    }

private:
    QCheckBox* _box;
};

// The headline and the fact chips of one copy.
QWidget* issueCopySummary(const Json& copy, std::size_t index, const std::string& libraryText, QWidget* parent) {
    auto* summary = new QWidget(parent);
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* headline = new QLabel(QString::fromStdString(periodicals::issueCopyLabel(copy, index)), summary);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    headline->setWordWrap(true);
    headline->setMaximumHeight(headline->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(headline);
    auto* chips = new QWidget(summary);
    auto* flow = new FlowLayout(chips, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& [label, value] : periodicals::issueCopyFacts(copy, libraryText)) {
        auto* chip = new QLabel(QString::fromStdString(label + ": " + value), chips);
        chip->setObjectName(QStringLiteral("PeriodicalIssueFact"));
        chip->setStyleSheet(QStringLiteral("QLabel#PeriodicalIssueFact{border:1px solid palette(mid);border-radius:10px;"
                                           "padding:2px 8px;font-size:11px;}"));
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return summary;
}

}  // namespace

PeriodicalArchiveDialog::PeriodicalArchiveDialog(const SessionCollectionRow& row, const Json& copyRows, QWidget* parent)
    : PeriodicalDialogFrame(archiveText(archiveTexts().archiveIssues), QString::fromStdString(row.title), 880, parent) {
    setObjectName(QStringLiteral("PeriodicalArchiveDialog"));
    const auto& t = archiveTexts();
    const auto available = periodicals::archivableIssueCopyIndexes(copyRows);
    if (available.empty()) {
        body()->addWidget(periodicalDialogNotice(archiveText(t.noTitles), this));
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setMaximumHeight(380);
        auto* list = new QWidget(scroll);
        auto* lines = new QVBoxLayout(list);
        lines->setContentsMargins(8, 4, 8, 4);
        lines->setSpacing(0);
        for (std::size_t n = 0; n < available.size(); ++n) {
            const std::size_t index = available[n];
            const Json& copy = copyRows[index];
            const std::string key = periodicals::periodicalCopyKey(copy, index);
            auto* box = new QCheckBox(list);
            auto* line = new IssueLine(box, list);
            if (n > 0) line->setFrameShape(QFrame::NoFrame);
            auto* layout = new QHBoxLayout(line);
            layout->setContentsMargins(4, 8, 4, 8);
            layout->addWidget(box, 0, Qt::AlignTop);
            layout->addWidget(issueCopySummary(copy, index, row.libraryAccess, line), 1);
            if (n > 0) {
                auto* divider = new QFrame(list);
                divider->setFrameShape(QFrame::HLine);
                divider->setFrameShadow(QFrame::Sunken);
                lines->addWidget(divider);
            }
            lines->addWidget(line);
            _selected.insert(key);
            box->setChecked(true);
            connect(box, &QCheckBox::toggled, this, [this, key](bool on) { setSelected(key, on); });
            _lines.emplace_back(key, box);
        }
        lines->addStretch(1);
        scroll->setWidget(list);
        body()->addWidget(scroll);
    }
    auto* fields = new QWidget(this);
    auto* flow = new FlowLayout(fields, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    _location = new PeriodicalDialogField(archiveText(t.currentShelfLocation), 300, false, fields);
    _remarks = new PeriodicalDialogField(archiveText(t.remarks), 420, false, fields);
    flow->addWidget(_location);
    flow->addWidget(_remarks);
    body()->addWidget(fields);

    auto* cancel = new QPushButton(archiveText(t.cancel), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _archive = new QPushButton(this);
    _archive->setObjectName(QStringLiteral("PeriodicalArchiveSubmit"));
    connect(_archive, &QPushButton::clicked, this, &PeriodicalArchiveDialog::submit);
    actions()->addWidget(cancel);
    actions()->addWidget(_archive);
    refresh();
}

void PeriodicalArchiveDialog::setSelected(const std::string& key, bool selected) {
    if (selected) {
        _selected.insert(key);
    } else {
        _selected.erase(key);
    }
    for (const auto& [lineKey, box] : _lines) {
        if (lineKey == key && box->isChecked() != selected) box->setChecked(selected);
    }
    refresh();
}

void PeriodicalArchiveDialog::refresh() {
    const QString label = archiveText(archiveTexts().archive);
    _archive->setText(_selected.empty() ? label : label + QStringLiteral(" %1").arg(_selected.size()));
    _archive->setEnabled(!_selected.empty());
}

void PeriodicalArchiveDialog::submit() {
    if (_selected.empty()) return;
    Json ids = Json::array();
    for (const auto& key : _selected) ids.push_back(key);
    _request = Json{{"copyIds", ids}, {"archiveLocation", _location->text().toStdString()}, {"remarks", _remarks->text().toStdString()}};
    accept();
}

}  // namespace shelvora

#include "moc_periodical_archive_dialog.cpp"
