#pragma once

#include <QFrame>

#include "features/collection_manager/domain/collection_import_progress.h"

class QLabel;
class QProgressBar;

namespace shelvora {

class FlowLayout;

// The progress of a file step, a validation or an import run inside the import dialog: the
// phase's title with the overall percentage (or processed/total once completed), a bar and the
// counts, time and last speed.
class CollectionImportProgressPanel : public QFrame {
    Q_OBJECT
public:
    explicit CollectionImportProgressPanel(QWidget* parent = nullptr);

    void setProgress(const CollectionImportProgress& progress);
    const CollectionImportProgress& progress() const { return _progress; }

    QString titleText() const;
    QString headlineText() const;
    // The metrics as shown, "Label value" each.
    QStringList metricTexts() const;
    // The bar's fill in thousandths.
    int barValue() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    CollectionImportProgress _progress;
    QLabel* _title = nullptr;
    QLabel* _headline = nullptr;
    QProgressBar* _bar = nullptr;
    QWidget* _metricsHost = nullptr;
    FlowLayout* _metrics = nullptr;
};

}  // namespace shelvora
