// How fast the host makes large (256 px) thumbnails of 12-megapixel JPEGs on its pool of two threads, beside
// the floor: Qt's image reader decoding the same files at the same reduced scale on two threads, with nothing
// written. Then the same files again, served from the cache. Not a test: it prints figures.
//
//   vorrel-bench-thumbnails --photos N --runs R --scratch DIR
//   vorrel-bench-thumbnails --write-photo FILE     (one 4000 × 3000 JPEG, for the gallery benchmark)

#include "host/thumbnails.hpp"
#include "host/thumbnail_maker.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vorrel::host::ThumbnailCache;
using vorrel::host::ThumbnailMaker;

namespace {

// A phone-photo-like picture: a gradient with grain, so the JPEG carries as much detail as a real one
// (about 3 MB) and its decoder has as much to do.
QByteArray photo_jpeg() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor(70, 120, 180));
    gradient.setColorAt(1, QColor(190, 150, 90));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int const grain = int(random->bounded(48)) - 24;
            QRgb const p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 90);
    return bytes;
}

double seconds_of(QElapsedTimer const& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

// The processor time of the whole program (every thread) so far: on a machine that others share, what two
// cores of its own would take is half of it.
double cpu_seconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

struct Timing {
    double wall;
    double cpu;
};

// The floor: each file decoded at the thumbnail's size by Qt's reader, as fast as it goes, on two threads.
Timing floor_run(std::vector<fs::path> const& files) {
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::atomic<int> made{0};
    double const cpu = cpu_seconds();
    QElapsedTimer timer;
    timer.start();
    for (auto const& file : files)
        pool.start([&made, file] {
            QImageReader reader(QString::fromStdString(file.string()));
            reader.setAutoTransform(true);
            // Under 50 the reader lets the decoder work at a reduced scale; at its default it decodes the
            // whole picture and shrinks it (about 6 a second here).
            reader.setQuality(49);
            reader.setScaledSize(reader.size().scaled(256, 256, Qt::KeepAspectRatio));
            if (!reader.read().isNull())
                ++made;
        });
    pool.waitForDone();
    Timing const seconds{seconds_of(timer), cpu_seconds() - cpu};
    if (made != int(files.size()))
        std::fprintf(stderr, "floor: %d of %zu decoded\n", made.load(), files.size());
    return seconds;
}

// The host's way: asked through the maker's two threads, answered on this thread.
Timing maker_run(ThumbnailMaker& maker, std::vector<fs::path> const& files) {
    QObject owner;
    QEventLoop loop;
    int answered = 0;
    int made = 0;
    double const cpu = cpu_seconds();
    QElapsedTimer timer;
    timer.start();
    for (auto const& file : files)
        maker.ask(&owner, ::open(file.c_str(), O_RDONLY | O_CLOEXEC), file, 256,
                  [&](std::optional<vorrel::host::Rendition> rendition) {
                      made += rendition ? 1 : 0;
                      if (++answered == int(files.size()))
                          loop.quit();
                  });
    // Asleep until the last answer, as the program's own thread is.
    loop.exec();
    Timing const seconds{seconds_of(timer), cpu_seconds() - cpu};
    if (made != int(files.size()))
        std::fprintf(stderr, "maker: %d of %zu made\n", made, files.size());
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    int photos = 40;
    int runs = 3;
    fs::path scratch;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string const option = argv[i];
        if (option == "--write-photo") {
            QFile out(argv[i + 1]);
            return out.open(QIODevice::WriteOnly) && out.write(photo_jpeg()) > 0 ? 0 : 1;
        }
        if (option == "--photos")
            photos = std::stoi(argv[i + 1]);
        else if (option == "--runs")
            runs = std::stoi(argv[i + 1]);
        else if (option == "--scratch")
            scratch = argv[i + 1];
    }
    if (scratch.empty()) {
        std::fprintf(stderr, "usage: vorrel-bench-thumbnails --photos N --runs R --scratch DIR\n");
        return 2;
    }
    fs::path const folder = fs::absolute(scratch) / "thumbnail-photos";
    fs::create_directories(folder);
    QByteArray const jpeg = photo_jpeg();
    std::vector<fs::path> files;
    for (int i = 0; i < photos; ++i) {
        files.push_back(folder / ("photo-" + std::to_string(i) + ".jpg"));
        QFile out(QString::fromStdString(files.back().string()));
        if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size())
            return 1;
    }
    std::printf("  %d photos of 4000 x 3000 (%.1f MB each as JPEG), %d runs, two threads each way\n", photos,
                double(jpeg.size()) / 1e6, runs);

    std::vector<Timing> floor, cold, warm;
    for (int run = 0; run < runs; ++run) {
        fs::path const cache = fs::absolute(scratch) / ("thumbnail-cache-" + std::to_string(run));
        fs::remove_all(cache);
        ThumbnailMaker maker(ThumbnailCache(cache / "thumbnails"));
        floor.push_back(floor_run(files));
        cold.push_back(maker_run(maker, files));
        warm.push_back(maker_run(maker, files));
        fs::remove_all(cache);
    }
    auto const report = [&](char const* what, std::vector<Timing> const& timings,
                            std::vector<Timing> const* base) {
        std::vector<double> wall, cpu;
        for (auto const& t : timings) {
            wall.push_back(t.wall);
            cpu.push_back(t.cpu);
        }
        double const w = median(wall), c = median(cpu);
        std::printf(
            "  %-38s median %.3f s (%.1f a second); processor %.3f s (%.1f a second on two free cores)", what,
            w, photos / w, c, 2 * photos / c);
        if (base) {
            std::vector<double> base_cpu;
            for (auto const& t : *base)
                base_cpu.push_back(t.cpu);
            std::printf("  %.2fx the floor's processor time", c / median(base_cpu));
        }
        std::printf("\n");
    };
    report("floor: Qt's reader, scaled decode", floor, nullptr);
    report("made and kept (large, cold cache)", cold, &floor);
    report("served from the cache (warm)", warm, &floor);
    return 0;
}
