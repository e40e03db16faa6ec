#pragma once

#include <QLabel>
#include <QScrollArea>

#include <vector>

#include "core/models/software_release_info.h"

namespace shelvora {

// The version line above a release's notes. Assistive technology announces it as a heading.
class ReleaseNoteHeading : public QLabel {
    Q_OBJECT
public:
    explicit ReleaseNoteHeading(const QString& version, QWidget* parent = nullptr);
};

// The notes of every release the update brings, newest as the release service orders them, each
// under its version, separated by dividers. It grows with its entries up to 360 high and scrolls
// beyond that.
class SoftwareReleaseNotesList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 360;

    explicit SoftwareReleaseNotesList(SoftwareReleaseInfo release, QWidget* parent = nullptr);

    // The pending releases, or, when the service listed none, one entry of the latest version with
    // the release's notes.
    static std::vector<SoftwareReleaseNote> entriesFor(const SoftwareReleaseInfo& release);

    const SoftwareReleaseInfo& release() const { return _release; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    int contentHeight(int width) const;
    int layoutWidth() const;

    SoftwareReleaseInfo _release;
};

}  // namespace shelvora
