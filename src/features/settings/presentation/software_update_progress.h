#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;

namespace shelvora {

// How far an update's download has come: a bar and a small line under it. Without a fraction the
// bar runs without end and the line says the update is being prepared.
class SoftwareUpdateProgress : public QWidget {
    Q_OBJECT
public:
    explicit SoftwareUpdateProgress(std::optional<double> progress = std::nullopt, QWidget* parent = nullptr);

    void setProgress(std::optional<double> progress);
    std::optional<double> progress() const { return _progress; }

    // The line under the bar for `progress` in the active language.
    static QString progressText(std::optional<double> progress);
    // The fraction as shown: limited to 0 to 1 (nothing that is not a number counts as 0).
    static double clampFraction(double fraction);

    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::optional<double> _progress;
    QProgressBar* _bar = nullptr;
    QLabel* _label = nullptr;
};

}  // namespace shelvora
