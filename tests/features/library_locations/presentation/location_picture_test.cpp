#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <filesystem>
#include <fstream>

#include "core/widgets/hover_image_preview.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/library_locations/presentation/location_dialogs.h"
#include "features/library_locations/presentation/location_image_viewer.h"
#include "features/library_locations/presentation/location_picture.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using testing::TemporaryDirectory;
using Json = nlohmann::ordered_json;
using State = LocationPictureCache::State;

QByteArray pngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x14, 0xB8, 0xA6));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Pictures read from a data folder of the test's own and from a fake web, never the real one.
class LocationPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataFolder = folder.path() / "data";
        std::filesystem::create_directories(dataFolder / "locations");
        CoverPreviewFrame::setDataFolder(dataFolder);
        CoverPreviewFrame::setRemoteLoader([this](QObject*, const QString& url, std::function<void(QByteArray)> done) {
            fetched.push_back(url);
            done(web.value(url));
        });
    }
    void TearDown() override {
        CoverPreviewFrame::setDataFolder({});
        CoverPreviewFrame::setRemoteLoader(
            [](QObject*, const QString&, std::function<void(QByteArray)> done) { done(QByteArray()); });
    }
    QString writeFile(const std::filesystem::path& path, const QByteArray& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return QString::fromStdString(path.string());
    }
    State settled(LocationPictureCache& cache, const QString& source) {
        cache.request(source);
        EXPECT_TRUE(processEventsUntil([&] { return cache.state(source) != State::Loading; })) << source.toStdString();
        return cache.state(source);
    }

    TemporaryDirectory folder;
    std::filesystem::path dataFolder;
    QHash<QString, QByteArray> web;
    std::vector<QString> fetched;
};

}  // namespace

TEST_F(LocationPictureTest, OnlyDataUrlsFilesInsideTheDataFolderAndHttpsAreRead) {
    const QByteArray png = pngBytes(40, 30);
    const QString inside = writeFile(dataFolder / "locations" / "t" / "L1" / "a.png", png);
    const QString outside = writeFile(folder.path() / "elsewhere" / "a.png", png);
    const QString broken = writeFile(dataFolder / "locations" / "broken.png", QByteArray("not a picture"));
    web.insert(QStringLiteral("https://pictures.test/shelf.png"), png);
    web.insert(QStringLiteral("https://pictures.test/garbage.png"), QByteArray("<html>"));
    const struct {
        QString source;
        State expected;
    } cases[] = {
        {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), State::Ready},
        {inside, State::Ready},
        {QStringLiteral("locations/t/L1/a.png"), State::Ready},  // relative to the data folder
        {QStringLiteral("https://pictures.test/shelf.png"), State::Ready},
        {outside, State::Failed},  // a stored path pointing anywhere else is not read
        {QString::fromStdString((dataFolder / "locations" / ".." / ".." / "elsewhere" / "a.png").string()), State::Failed},
        {QStringLiteral("http://pictures.test/shelf.png"), State::Failed},  // plain web: never fetched
        {QStringLiteral("data:image/png;base64,AAAA"), State::Failed},      // decodes to no picture
        {broken, State::Failed},
        {QStringLiteral("https://pictures.test/garbage.png"), State::Failed},
        {QString::fromStdString((dataFolder / "locations" / "missing.png").string()), State::Failed},
    };
    LocationPictureCache cache;
    for (const auto& c : cases) {
        EXPECT_EQ(settled(cache, c.source), c.expected) << c.source.toStdString();
        EXPECT_EQ(cache.picture(c.source).isNull(), c.expected == State::Failed) << c.source.toStdString();
    }
    EXPECT_EQ(fetched, (std::vector<QString>{QStringLiteral("https://pictures.test/shelf.png"),
                                             QStringLiteral("https://pictures.test/garbage.png")}));
}

TEST_F(LocationPictureTest, APictureIsReadOnceAndShrunkToThePagesLargestUse) {
    web.insert(QStringLiteral("https://pictures.test/wide.png"), pngBytes(1600, 800));
    LocationPictureCache cache;
    ASSERT_EQ(settled(cache, QStringLiteral("https://pictures.test/wide.png")), State::Ready);
    EXPECT_EQ(cache.picture(QStringLiteral("https://pictures.test/wide.png")).size(), QSize(400, 200));
    // Another view of the same picture (the grid after the table) takes it from the cache.
    LocationPictureView again(QStringLiteral("https://pictures.test/wide.png"), LocationPictureView::Fit::Cover, &cache, 8);
    EXPECT_EQ(again.shown(), LocationPictureView::Shown::Picture);
    EXPECT_EQ(fetched.size(), 1u);
}

TEST_F(LocationPictureTest, ThumbnailOffersPreviewAndViewerOnlyOnceAPictureHasLoaded) {
    const QString good = writeFile(dataFolder / "locations" / "good.png", pngBytes(80, 60));
    const QString bad = writeFile(dataFolder / "locations" / "bad.png", QByteArray("nope"));
    LocationPictureCache cache;
    int opened = 0;
    std::unique_ptr<HoverImagePreview> loaded(makeLocationThumbnail(good, &cache, 10, [&] { ++opened; }));
    std::unique_ptr<HoverImagePreview> failed(makeLocationThumbnail(bad, &cache, 10, [&] { ++opened; }));
    EXPECT_FALSE(loaded->hasImage());  // read off the UI thread: nothing yet
    ASSERT_TRUE(processEventsUntil([&] { return cache.state(good) != State::Loading && cache.state(bad) != State::Loading; }));
    EXPECT_TRUE(loaded->hasImage());
    EXPECT_EQ(loaded->focusPolicy(), Qt::StrongFocus);
    loaded->activate();
    EXPECT_EQ(opened, 1);  // the page's viewer, not the preview's own pinned dialog
    EXPECT_EQ(loaded->pinnedDialog(), nullptr);

    EXPECT_FALSE(failed->hasImage());
    EXPECT_EQ(failed->focusPolicy(), Qt::NoFocus);
    auto* view = failed->findChild<LocationPictureView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->shown(), LocationPictureView::Shown::Placeholder);
}

TEST_F(LocationPictureTest, ViewerTitleAndPicture) {
    const QString good = writeFile(dataFolder / "locations" / "big.png", pngBytes(2400, 1200));
    LocationImageViewer named(Json{{"code", "A-1"}, {"name", "East wall"}, {"imageUrl", good.toStdString()}});
    EXPECT_EQ(named.titleLabel()->text(), "A-1 - East wall");
    EXPECT_LE(named.width(), LocationImageViewer::kMaxWidth);
    EXPECT_LE(named.height(), LocationImageViewer::kMaxHeight);
    ASSERT_TRUE(processEventsUntil([&] { return named.pictureView()->shown() != LocationPictureView::Shown::Loading; }));
    EXPECT_EQ(named.pictureView()->shown(), LocationPictureView::Shown::Picture);
    EXPECT_EQ(named.pictureView()->picture().size(), QSize(1700, 850));  // twice the viewer, not the whole file

    LocationImageViewer unnamed(Json{{"code", "B-2"}, {"name", "  "}, {"imageUrl", "/etc/hostname"}});
    EXPECT_EQ(unnamed.titleLabel()->text(), "B-2");
    ASSERT_TRUE(processEventsUntil([&] { return unnamed.pictureView()->shown() != LocationPictureView::Shown::Loading; }));
    EXPECT_EQ(unnamed.pictureView()->shown(), LocationPictureView::Shown::Placeholder);
    unnamed.show();
    unnamed.closeButton()->click();
    EXPECT_FALSE(unnamed.isVisible());
    EXPECT_EQ(unnamed.result(), QDialog::Rejected);
}

TEST_F(LocationPictureTest, TheFormPreviewZoomsBetweenOneAndFourTimesAndKeepsItWhileTyping) {
    // A file chosen outside the data folder is still shown: the librarian picked it.
    const QString chosen = writeFile(folder.path() / "Pictures" / "shelf.png", pngBytes(800, 400));
    LocationFormDialog form(Json{{"id", "l1"}, {"code", "A-1"}, {"imageUrl", ""}},
                            [&](QWidget*) { return std::optional<QString>(chosen); });
    form.resize(560, 600);
    form.show();
    EXPECT_EQ(form.preview(), nullptr);
    form.choosePicture();
    LocationPictureView* view = form.preview();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return view->shown() != LocationPictureView::Shown::Loading; }));
    ASSERT_EQ(view->shown(), LocationPictureView::Shown::Picture);
    ASSERT_EQ(view->height(), 220);

    const auto wheel = [&](int notches, QPointF at) {
        QWheelEvent event(at, view->mapToGlobal(at), {}, {0, notches * 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    const QPointF centre = QRectF(view->rect()).center();
    wheel(-3, centre);
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
    wheel(2, centre);
    EXPECT_NEAR(view->zoom(), 1.44, 1e-9);
    EXPECT_EQ(view->pan(), QPointF());
    wheel(20, centre);
    EXPECT_DOUBLE_EQ(view->zoom(), LocationPictureView::kMaxZoom);

    // Doubling at a point near the corner keeps the picture point under it; dragging far stops
    // at the picture's edge (440 wide at rest, so 1760 at 4x).
    view->zoomBy(0.5, centre);
    view->zoomBy(2.0, QPointF(100, 60));
    EXPECT_NEAR(view->pan().x(), centre.x() - 100, 1e-6);
    EXPECT_NEAR(view->pan().y(), centre.y() - 60, 1e-6);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(view, QPoint(2000, 10));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(2000, 10));
    const qreal spare = (440 * view->zoom() - view->width()) / 2;
    EXPECT_NEAR(view->pan().x(), spare, 1e-6);

    // Typing keeps the picture and its zoom; removing it drops the preview.
    form.nameField()->setText(QStringLiteral("East"));
    EXPECT_EQ(form.preview(), view);
    EXPECT_DOUBLE_EQ(view->zoom(), LocationPictureView::kMaxZoom);
    form.removePicture();
    EXPECT_EQ(form.preview(), nullptr);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
