#include "features/members/presentation/member_batch_progress_panel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "features/members/presentation/members_page_texts.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {

MemberBatchProgressPanel::MemberBatchProgressPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("member-batch-progress");
    setFixedWidth(260);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    _label = new QLabel(this);
    _label->setObjectName("member-batch-progress-label");
    _count = new QLabel(this);
    _count->setObjectName("member-batch-progress-count");
    _count->setStyleSheet(QStringLiteral("font-weight:800;"));
    row->addWidget(_label, 1);
    row->addWidget(_count);
    column->addLayout(row);
    _bar = new QProgressBar(this);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    column->addWidget(_bar);
    _heartbeat = new QTimer(this);
    _heartbeat->setInterval(250);
    connect(_heartbeat, &QTimer::timeout, this, [this] {
        if (!_running) return;
        ++_state.tick;
        render();
    });
    hide();
}

void MemberBatchProgressPanel::start(const QString& label, long long total) {
    _state = {};
    _state.label = label.toStdString();
    _state.total = total;
    _running = true;
    _heartbeat->start();
    show();
    render();
}

void MemberBatchProgressPanel::report(long long processed) {
    if (!_running) return;
    _state.processed = std::min(processed, _state.total);
    render();
}

void MemberBatchProgressPanel::stop() {
    _running = false;
    _heartbeat->stop();
    hide();
}

MemberBatchProgressPanel::Reporter MemberBatchProgressPanel::reporter() {
    QPointer<MemberBatchProgressPanel> panel(this);
    return [panel](long long processed, long long, long long, long long) {
        // Posted through the application, which outlives the panel; the panel is checked there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [panel, processed] {
                if (panel) panel->report(processed);
            },
            Qt::QueuedConnection);
    };
}

QString MemberBatchProgressPanel::countText() const {
    return QString::fromStdString(_state.countText(membersTexts().starting));
}

void MemberBatchProgressPanel::render() {
    const QString label = QString::fromStdString(_state.label);
    _label->setText(elidedInReadingOrder(_label->fontMetrics(), label, std::max(60, width() - 90)));
    _label->setToolTip(label);
    _count->setText(countText());
    if (_state.determinate()) {
        _bar->setRange(0, 1000);
        _bar->setValue(static_cast<int>(_state.fraction() * 1000));
    } else {
        _bar->setRange(0, 0);  // running, no amount known yet
    }
}

}  // namespace shelvora

#include "moc_member_batch_progress_panel.cpp"
