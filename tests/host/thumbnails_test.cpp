/*
 * Builds small media files in a temporary folder and checks what the thumbnail cache and the
 * thumbnail maker make of them. The files include a JPEG with an EXIF turn, PNG, WebP, a one-page
 * PDF, and zip packages with embedded pictures. Each test makes its own Fixture, asks for a
 * rendition through an open descriptor and the canonical path, then checks the picture's size and
 * colours at probe points. It also rebuilds the cached file's path the way the cache names it, to
 * inspect what was kept, its stamp keys, its permissions and any recorded failure.
 */
#include "host/thumbnail_maker.hpp"
#include "host/thumbnails.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/qt_application.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace vorrel::host {

namespace fs = std::filesystem;
using testing::TempFolder;

namespace {

// Fails the current test, without stopping it, if Qt has no writer for the format, and then
// returns whatever bytes were written.
QByteArray encoded(QImage const& image, char const* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

// A picture split in two halves, left and right, so a turn shows in where each colour ends up.
QImage halves(int width, int height, QColor left, QColor right) {
    // The right colour fills the whole image first, then the left colour covers the first width /
    // 2 columns; with an odd width the right half gets the extra column.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(right);
    QPainter(&image).fillRect(0, 0, width / 2, height, left);
    return image;
}

// A JPEG carrying an EXIF orientation: an APP1 segment with one tag, right after the start marker.
QByteArray with_orientation(QByteArray jpeg, int orientation) {
    // The header and the single directory entry are written high byte first.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, count 1
    // The orientation value is written high byte first, matching the header's byte order, and two
    // zero bytes fill out the entry's four-byte value field.
    tiff += QByteArray("\0", 1) + char(orientation) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    QByteArray const payload = QByteArray("Exif\0\0", 6) + tiff;
    // The JPEG segment length counts its own two length bytes but not the marker: the directory
    // here is 26 bytes, the payload 32, so the length is 34, written high byte first.
    int const length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Truncates any earlier content, so a rewrite in a test fully replaces the file.
void write(fs::path const& file, QByteArray const& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.constData(), bytes.size());
}

// A zip archive holding each named entry.
void write_zip(fs::path const& file, std::vector<std::pair<std::string, QByteArray>> const& entries) {
    // A failed assertion in this void helper only returns from it, so the calling test keeps
    // running with a partial or missing archive.
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (auto const& [name, bytes] : entries) {
        // With the last argument 0, libzip does not take ownership of the bytes, so they must stay
        // valid until zip_close; the caller's entries outlive the call.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    // libzip writes the archive to disk only here, at close.
    ASSERT_EQ(zip_close(archive), 0);
}

// One A4 page: its upper half black, the rest white paper.
void write_pdf(fs::path const& file) {
    // The PDF is finished when the painter, then the writer, go out of scope at the end of the
    // function.
    QPdfWriter writer(QString::fromStdString(file.string()));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 2), Qt::black);
}

// Builds a package relationships file naming the model and a thumbnail at the given target. This
// lets a test point at a preview other than Metadata/thumbnail.png, or at one that does not exist.
QByteArray package_relationships(std::string const& thumbnail) {
    return QByteArray::fromStdString(
        R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Target="/3D/3dmodel.model" Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/>
  <Relationship Target=")" +
        thumbnail +
        R"(" Id="rel1" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"/>
</Relationships>)");
}

// Sets both access and modification time to whole seconds, following symlinks, so tests control
// the stamp the cache compares.
void set_mtime(fs::path const& file, std::int64_t seconds) {
    timespec const times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Whole seconds only, as the cache's stamp records them.
std::int64_t mtime_of(fs::path const& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mtime;
}

// A cache folder and a folder of media files beside it, as the program has them.
struct Fixture {
    TempFolder temp;
    // Canonical paths matter because the cache names files by the URI of the canonical path, and
    // the temporary folder may sit behind a symlink.
    fs::path media = fs::canonical(temp.path()) / "media";
    fs::path cache_folder = fs::canonical(temp.path()) / "cache" / "thumbnails";
    ThumbnailCache cache{cache_folder};

    Fixture() {
        testing::application();
        fs::create_directories(media);
    }
    // The descriptor is opened close-on-exec and the path made canonical, matching how the cache
    // is asked from the program.
    std::optional<Rendition> ask(fs::path const& file, int pixels) const {
        int const descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(descriptor, 0) << file;
        return cache.rendition(descriptor, fs::canonical(file), pixels);
    }
    // Rebuilds where the cache keeps a thumbnail: the size folder, then a name derived from the
    // file's URI.
    fs::path cached(std::string_view size, fs::path const& file) const {
        return cache_folder / size / thumbnail_file_name(file_uri(fs::canonical(file)));
    }
    // Failures are recorded under the cache folder in fail/project-vorrel, named like a kept
    // thumbnail.
    fs::path failure(fs::path const& file) const { return cached("fail/project-vorrel", file); }
};

// Reads one text key from a PNG's metadata; empty if the file or key is missing.
QString key(fs::path const& png, char const* name) {
    return QImage(QString::fromStdString(png.string()), "png").text(QString::fromLatin1(name));
}

// Allows up to 39 per channel, which absorbs JPEG loss and colour blending from scaling.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

} // namespace

TEST(ThumbnailNames, AddressesAreEscapedAsTheSharedCacheNamesThem) {
    struct Case {
        char const* path;
        char const* uri;
    } const cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/a b/c#d%e?f;g.png", "file:///a%20b/c%23d%25e%3Ff%3Bg.png"},
        {"/k/!~*'()-_.@&=+$,:x.jpg", "file:///k/!~*'()-_.@&=+$,:x.jpg"},
        {"/p/[x]{y}<z>\"|\\^`.png", "file:///p/%5Bx%5D%7By%7D%3Cz%3E%22%7C%5C%5E%60.png"},
        {"/fotos/caf\xc3\xa9.jpg", "file:///fotos/caf%C3%A9.jpg"},
    };
    // Reserved characters and non-ASCII bytes are percent-escaped in upper-case hex, while the
    // characters in the third case pass through unchanged.
    for (auto const& c : cases)
        EXPECT_EQ(file_uri(c.path), c.uri) << c.path;
    // The worked example every implementation of the cache agrees on.
    EXPECT_EQ(thumbnail_file_name("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
}

// Cases sit on each side of every limit, so the kept sizes are 128, 256, 512 and 1024 pixels, and
// anything above 1024 has no kept size.
TEST(ThumbnailNames, APixelCountGetsTheSmallestSizeThatHoldsIt) {
    struct Case {
        int pixels;
        char const* folder; // nullptr: larger than any kept size
    } const cases[] = {{1, "normal"},    {128, "normal"},  {129, "large"},    {256, "large"},
                       {257, "x-large"}, {512, "x-large"}, {513, "xx-large"}, {1024, "xx-large"},
                       {1025, nullptr},  {4000, nullptr}};
    for (auto const& c : cases) {
        auto const size = thumbnail_size_for(c.pixels);
        if (!c.folder) {
            EXPECT_FALSE(size) << c.pixels;
            continue;
        }
        ASSERT_TRUE(size) << c.pixels;
        EXPECT_EQ(size->folder, c.folder) << c.pixels;
        // The chosen size must never be smaller than what was asked for.
        EXPECT_GE(size->pixels, c.pixels);
    }
}

TEST(Thumbnails, EachKindGivesItsPictureFittedAndKept) {
    Fixture f;
    QColor const red(220, 30, 30), blue(30, 30, 220), green(30, 200, 60);
    // Turned a quarter to the right when shown: the stored left half (red) becomes the top.
    write(f.media / "upright.jpg", with_orientation(encoded(halves(4000, 3000, red, blue), "jpeg"), 6));
    write(f.media / "plain.png", encoded(halves(400, 200, red, blue), "png"));
    write(f.media / "plain.webp", encoded(halves(300, 300, red, blue), "webp"));
    write_pdf(f.media / "drawing.pdf");
    write_zip(f.media / "bracket.FCStd",
              {{"Document.xml", "<Document/>"},
               {"thumbnails/Thumbnail.png", encoded(halves(128, 64, green, green), "png")}});
    write_zip(f.media / "plate.3mf", {{"_rels/.rels", package_relationships("/Metadata/preview.png")},
                                      {"3D/3dmodel.model", "<model/>"},
                                      {"Metadata/thumbnail.png", encoded(halves(64, 64, red, red), "png")},
                                      {"Metadata/preview.png", encoded(halves(80, 40, blue, blue), "png")}});

    struct Case {
        char const* name;
        int pixels;
        char const* folder;
        QSize size;
        QPoint top_probe;
        QColor top;
        QPoint bottom_probe;
        QColor bottom;
    } const cases[] = {
        {"upright.jpg", 256, "large", {192, 256}, {96, 30}, red, {96, 226}, blue},
        {"upright.jpg", 100, "normal", {96, 128}, {48, 10}, red, {48, 118}, blue},
        {"plain.png", 256, "large", {256, 128}, {20, 64}, red, {236, 64}, blue},
        {"plain.webp", 128, "normal", {128, 128}, {20, 64}, red, {108, 64}, blue},
        // A4 is 595 × 842 points, drawn to fill the box; the upper half is black, the lower white paper.
        {"drawing.pdf", 256, "large", {181, 256}, {90, 40}, Qt::black, {90, 220}, Qt::white},
        // Embedded pictures smaller than the box stay their size.
        {"bracket.FCStd", 256, "large", {128, 64}, {10, 10}, green, {118, 54}, green},
        // The package's relationships name the preview, not the usual name.
        {"plate.3mf", 512, "x-large", {80, 40}, {10, 10}, blue, {70, 30}, blue},
    };
    // The last check reads the kept file from disk, showing the rendition returned and the one
    // stored have the same size.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const rendition = f.ask(f.media / c.name, c.pixels);
        ASSERT_TRUE(rendition);
        EXPECT_EQ(rendition->type, "image/png");
        QImage const image = QImage::fromData(rendition->bytes, "png");
        EXPECT_EQ(image.size(), c.size);
        EXPECT_TRUE(near(image.pixelColor(c.top_probe), c.top))
            << image.pixelColor(c.top_probe).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(c.bottom_probe), c.bottom))
            << image.pixelColor(c.bottom_probe).name().toStdString();
        // For the PDF: 595 × 256 / 842 ≈ 180.9, rounded to 181.
        EXPECT_EQ(QImage(QString::fromStdString(f.cached(c.folder, f.media / c.name).string())).size(),
                  c.size);
    }
}

TEST(Thumbnails, APictureIsKeptWithItsStampInPrivateFiles) {
    Fixture f;
    fs::path const photo = f.media / "a photo.jpg";
    write(photo, encoded(halves(1200, 900, Qt::red, Qt::blue), "jpeg"));
    // A fixed time, so the stamp key can be compared as text.
    set_mtime(photo, 1700000000);
    ASSERT_TRUE(f.ask(photo, 256));

    fs::path const kept = f.cached("large", photo);
    // The space in the file name appears escaped as %20 in the stored URI.
    EXPECT_EQ(key(kept, "Thumb::URI").toStdString(), "file://" + f.media.string() + "/a%20photo.jpg");
    EXPECT_EQ(key(kept, "Thumb::MTime"), "1700000000");
    // Thumb::Size must equal the source file's byte count.
    EXPECT_EQ(key(kept, "Thumb::Size").toStdString(), std::to_string(fs::file_size(photo)));

    auto const mode = [](fs::path const& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    };
    EXPECT_EQ(mode(kept), 0600u);
    EXPECT_EQ(mode(f.cache_folder), 0700u);
    EXPECT_EQ(mode(f.cache_folder / "large"), 0700u);
    // Written by a rename: nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.cache_folder / "large"), fs::directory_iterator()), 1);
}

TEST(Thumbnails, AKeptThumbnailIsServedUntilTheFileChanges) {
    Fixture f;
    fs::path const photo = f.media / "part.png";
    write(photo, encoded(halves(600, 600, Qt::red, Qt::red), "png"));
    set_mtime(photo, 1700000000);
    ASSERT_TRUE(f.ask(photo, 128));

    // A kept thumbnail with the file's stamp is served as it is, not made again.
    fs::path const kept = f.cached("normal", photo);
    QImage stand_in(8, 8, QImage::Format_RGB32);
    stand_in.fill(Qt::yellow);
    stand_in.setText("Thumb::URI", key(kept, "Thumb::URI"));
    stand_in.setText("Thumb::MTime", key(kept, "Thumb::MTime"));
    // Overwriting the kept file with an 8 × 8 picture shows whether the cache re-read it or made a
    // new one.
    write(kept, encoded(stand_in, "png"));
    auto const served = f.ask(photo, 128);
    ASSERT_TRUE(served);
    EXPECT_EQ(QImage::fromData(served->bytes).size(), QSize(8, 8));

    // The file changes: its thumbnail is made again and stamped with the new time.
    write(photo, encoded(halves(600, 300, Qt::blue, Qt::blue), "png"));
    set_mtime(photo, 1700000100);
    auto const remade = f.ask(photo, 128);
    ASSERT_TRUE(remade);
    QImage const image = QImage::fromData(remade->bytes);
    EXPECT_EQ(image.size(), QSize(128, 64));
    EXPECT_TRUE(near(image.pixelColor(64, 32), Qt::blue));
    // The kept file itself now carries the new time.
    EXPECT_EQ(key(kept, "Thumb::MTime"), "1700000100");
}

TEST(Thumbnails, AFileWithoutAPreviewIsAnsweredWithNothing) {
    Fixture f;
    QByteArray const picture = encoded(halves(64, 64, Qt::red, Qt::red), "png");
    // Starts with a JPEG start marker and a segment marker, so it passes as a JPEG by its first
    // bytes but cannot be decoded.
    write(f.media / "broken.jpg", QByteArray("\xFF\xD8\xFF\xE0 not a photo at all", 24));
    write(f.media / "empty.png", QByteArray());
    write_zip(f.media / "plain.FCStd", {{"Document.xml", "<Document/>"}});
    // The relationships name a preview that does not exist; the test expects a failure, so the
    // ordinary thumbnail.png beside it is not used in its place.
    write_zip(f.media / "bare.3mf", {{"_rels/.rels", package_relationships("/Metadata/missing.png")},
                                     {"Metadata/thumbnail.png", picture}});
    // Begins like a zip but holds no archive.
    write(f.media / "not-a-zip.3mf", QByteArray("PK but no archive"));
    write(f.media / "bracket.stl", QByteArray("solid bracket\nendsolid bracket\n"));
    write(f.media / "notes.txt", QByteArray("text"));

    struct Case {
        char const* name;
        // A failure record is written only for kinds that can have a preview; STL and text files
        // give no answer and leave no record.
        bool recorded; // a broken file is recorded; a kind without previews is not
    } const cases[] = {
        {"broken.jpg", true},    {"empty.png", true},    {"plain.FCStd", true}, {"bare.3mf", true},
        {"not-a-zip.3mf", true}, {"bracket.stl", false}, {"notes.txt", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path const file = f.media / c.name;
        EXPECT_FALSE(f.ask(file, 256));
        // A failure never leaves a thumbnail in the size folder.
        EXPECT_FALSE(fs::exists(f.cached("large", file)));
        EXPECT_EQ(fs::exists(f.failure(file)), c.recorded);
        if (c.recorded) {
            EXPECT_EQ(key(f.failure(file), "Thumb::URI").toStdString(), file_uri(file));
            // The failure record carries the same URI and time keys as a kept thumbnail, so it can
            // be checked against the file later.
            EXPECT_EQ(key(f.failure(file), "Thumb::MTime").toStdString(), std::to_string(mtime_of(file)));
        }
    }
}

TEST(Thumbnails, ARecordedFailureStandsUntilTheFileChanges) {
    Fixture f;
    fs::path const photo = f.media / "broken.jpg";
    QByteArray const good = encoded(halves(300, 300, Qt::red, Qt::red), "jpeg");
    QByteArray damaged = good;
    // Overwrites the first 64 bytes, so the header cannot be read while the length stays the same.
    damaged.replace(0, 64, QByteArray(64, 'x'));
    write(photo, damaged);
    set_mtime(photo, 1700000000);
    EXPECT_FALSE(f.ask(photo, 256));
    ASSERT_TRUE(fs::exists(f.failure(photo)));

    // Good bytes of the same size behind the same time: the record says broken, and the file is not read.
    write(photo, good);
    set_mtime(photo, 1700000000);
    // Still no answer: with matching time and size, the record alone decides, even though the
    // bytes are now good.
    EXPECT_FALSE(f.ask(photo, 256));
    // A new time: tried again, and made.
    set_mtime(photo, 1700000200);
    auto const made = f.ask(photo, 256);
    ASSERT_TRUE(made);
    // 300 × 300 into a 256 box gives 256 × 256.
    EXPECT_EQ(QImage::fromData(made->bytes).size(), QSize(256, 256));
}

TEST(Thumbnails, AViewLargerThanTheKeptSizesGetsARenditionOfItsOwnNeverLargerThanTheOriginal) {
    Fixture f;
    fs::path const photo = f.media / "upright.jpg";
    write(photo, with_orientation(encoded(halves(4000, 3000, Qt::red, Qt::blue), "jpeg"), 6));
    struct Case {
        int pixels;
        QSize size;
    } const cases[] = {{1600, {1200, 1600}}, {3999, {2999, 3999}}, {9000, {3000, 4000}}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.pixels);
        auto const rendition = f.ask(photo, c.pixels);
        ASSERT_TRUE(rendition);
        // Above the kept sizes an opaque picture comes back as JPEG, not PNG.
        EXPECT_EQ(rendition->type, "image/jpeg");
        QImage const image = QImage::fromData(rendition->bytes, "jpeg");
        EXPECT_EQ(image.size(), c.size);
        EXPECT_TRUE(near(image.pixelColor(c.size.width() / 2, 10), Qt::red));
    }
    // Made for the view only: nothing is kept.
    EXPECT_FALSE(fs::exists(f.cache_folder));

    // A picture with transparency keeps it.
    fs::path const clear = f.media / "clear.png";
    QImage alpha(3000, 1500, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    write(clear, encoded(alpha, "png"));
    // 3000 × 1500 fitted into 2000 gives 2000 × 1000, returned as PNG so the transparency
    // survives.
    auto const rendition = f.ask(clear, 2000);
    ASSERT_TRUE(rendition);
    EXPECT_EQ(rendition->type, "image/png");
    EXPECT_EQ(QImage::fromData(rendition->bytes, "png").size(), QSize(2000, 1000));
}

TEST(Thumbnails, WithoutACacheFolderEachRenditionIsMadeAndNothingKept) {
    Fixture f;
    // An empty folder path turns keeping off.
    ThumbnailCache const uncached{fs::path()};
    fs::path const photo = f.media / "p.png";
    write(photo, encoded(halves(500, 500, Qt::red, Qt::red), "png"));
    auto const rendition = uncached.rendition(::open(photo.c_str(), O_RDONLY), photo, 256);
    ASSERT_TRUE(rendition);
    EXPECT_EQ(QImage::fromData(rendition->bytes).size(), QSize(256, 256));
    // Nothing is created under the fixture's cache folder either.
    EXPECT_FALSE(fs::exists(f.cache_folder));
}

TEST(ThumbnailMaker, AnswersOnItsOwnThreadAndNotForAnOwnerThatHasGone) {
    Fixture f;
    fs::path const photo = f.media / "p.jpg";
    write(photo, encoded(halves(2000, 1500, Qt::red, Qt::blue), "jpeg"));
    // Each ask is answered through a callback tied to an owner object.
    ThumbnailMaker maker(ThumbnailCache(f.cache_folder));

    QObject owner;
    std::optional<Rendition> answer;
    QThread* answered_on = nullptr;
    // Fitting 2000 × 1500 into the 128 box gives 128 × 96.
    maker.ask(&owner, ::open(photo.c_str(), O_RDONLY), photo, 128, [&](std::optional<Rendition> rendition) {
        answer = std::move(rendition);
        answered_on = QThread::currentThread();
    });
    // The answer must not arrive inside ask; it comes only once this thread runs its events.
    EXPECT_FALSE(answer) << "answered before the events ran: made on the asking thread";
    ASSERT_TRUE(testing::events_until([&] { return answered_on != nullptr; }));
    // The callback runs on the asking thread, even though the work is done elsewhere.
    EXPECT_EQ(answered_on, QThread::currentThread());
    ASSERT_TRUE(answer);
    EXPECT_EQ(QImage::fromData(answer->bytes).size(), QSize(128, 96));

    // Many asks whose owners go at once: none is answered, and the maker is still whole afterwards.
    int calls = 0;
    for (int i = 0; i < 20; ++i) {
        auto* gone = new QObject;
        // Each owner is deleted right after asking, while its work may still be running.
        maker.ask(gone, ::open(photo.c_str(), O_RDONLY), photo, 512, [&](auto) { ++calls; });
        delete gone;
    }
    bool last = false;
    // The test relies on the earlier asks having been handled by the time this one is answered, so
    // that calls staying zero means they were dropped, not late.
    maker.ask(&owner, ::open(photo.c_str(), O_RDONLY), photo, 256, [&](auto) { last = true; });
    ASSERT_TRUE(testing::events_until([&] { return last; }));
    EXPECT_EQ(calls, 0);
}

} // namespace vorrel::host
