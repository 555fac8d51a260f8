#include "host/thumbnails.hpp"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfDocument>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace vorrel::host {

namespace fs = std::filesystem;

namespace {

constexpr std::array<ThumbnailSize, 4> sizes{
    {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}}};

// Where failures are kept: each program has its own folder, since another may succeed where this one failed.
constexpr char fail_folder[] = "fail/project-vorrel";

// A picture inside an archive larger than this is no thumbnail; reading it would only cost memory.
constexpr zip_uint64_t largest_embedded_picture = 32 * 1024 * 1024;

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// `size` shrunk to fit inside a square of `box`, keeping its shape; a smaller size stays as it is.
QSize fitted(QSize size, int box) {
    if (size.width() <= box && size.height() <= box)
        return size;
    return size.scaled(box, box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

Picture broken() {
    return Picture{Picture::Outcome::Broken, {}};
}

Picture made(QImage image) {
    if (image.isNull())
        return broken();
    return Picture{Picture::Outcome::Made, std::move(image)};
}

// Qt's JPEG reader decodes at a reduced scale (the decoder's 1/2, 1/4 or 1/8) only when asked for a quality
// under this; at its default it decodes the whole picture and shrinks it afterwards.
constexpr int jpeg_reduced_scale_quality = 49;

// A thumbnail's PNG: zlib at a light level (Qt counts quality down from 100, where nothing is packed).
constexpr int png_quality = 70;

// An image decoded straight at the size it is shown at: a JPEG by the decoder's own reduced scale, the
// nearest at least as large as the picture wanted, then smoothed down to it, so a 12-megapixel photo never
// exists in memory whole.
Picture read_image(QIODevice& device, int box) {
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    QSize const size = reader.size();
    // The square box is the same either way a quarter turn puts the picture, so the stored size will do.
    QSize const target = size.isValid() ? fitted(size, box) : QSize();
    if (size.isValid() && target != size) {
        QSize decoded = target;
        if (reader.format() == "jpeg") {
            int factor = 8;
            while (factor > 1 &&
                   (size.width() / factor < target.width() || size.height() / factor < target.height()))
                factor /= 2;
            decoded = QSize(size.width() / factor, size.height() / factor);
            reader.setQuality(jpeg_reduced_scale_quality);
        }
        reader.setScaledSize(decoded);
    }
    QImage image = reader.read();
    if (image.isNull())
        return broken();
    // Turned by its orientation, the picture may stand the other way round than the stored size.
    QSize wanted = target.isValid() ? target : fitted(image.size(), box);
    if ((image.width() > image.height()) != (wanted.width() > wanted.height()))
        wanted.transpose();
    if (image.size() != wanted)
        image = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return made(std::move(image));
}

Picture read_pdf(QIODevice& device, int box) {
    QPdfDocument document;
    document.load(&device);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return broken();
    QSizeF const points = document.pagePointSize(0);
    if (points.isEmpty())
        return broken();
    // A page has no pixels of its own: it is drawn to fill the box.
    QSize const target = points.scaled(box, box, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    QImage const page = document.render(0, target);
    if (page.isNull())
        return broken();
    // The page's unpainted parts are transparent; paper is white.
    QImage paper(page.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, page);
    return made(std::move(paper));
}

// One entry of an archive, whole; nothing when it is missing, too large or unreadable.
std::optional<QByteArray> entry(zip_t* archive, std::string const& name) {
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat(archive, name.c_str(), 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE) ||
        info.size > largest_embedded_picture)
        return std::nullopt;
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (!file)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(info.size), Qt::Uninitialized);
    zip_int64_t const read = zip_fread(file, bytes.data(), info.size);
    zip_fclose(file);
    if (read < 0 || static_cast<zip_uint64_t>(read) != info.size)
        return std::nullopt;
    return bytes;
}

// The thumbnail a 3MF package's relationships name, as a name inside the archive.
std::optional<std::string> package_thumbnail(QByteArray const& relationships) {
    QXmlStreamReader xml(relationships);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            continue;
        auto const attributes = xml.attributes();
        if (!attributes.value(QLatin1String("Type")).endsWith(QLatin1String("/metadata/thumbnail")))
            continue;
        // A target is a part's address: absolute within the package, escaped as an address is.
        QString target = QUrl::fromPercentEncoding(attributes.value(QLatin1String("Target")).toUtf8());
        while (target.startsWith(QLatin1Char('/')))
            target.remove(0, 1);
        if (target.isEmpty())
            return std::nullopt;
        return target.toStdString();
    }
    return std::nullopt;
}

enum class Archive { FreeCad, ThreeMf };

Picture read_embedded(QIODevice& device, Archive kind, int box) {
    auto* file = qobject_cast<QFile*>(&device);
    int const descriptor = file ? ::dup(file->handle()) : -1;
    if (descriptor < 0)
        return broken();
    int error = 0;
    zip_t* archive = zip_fdopen(descriptor, ZIP_RDONLY, &error);
    if (!archive) {
        ::close(descriptor);
        return broken();
    }
    std::optional<std::string> name;
    if (kind == Archive::FreeCad) {
        name = "thumbnails/Thumbnail.png";
    } else if (auto const relationships = entry(archive, "_rels/.rels")) {
        name = package_thumbnail(*relationships);
    }
    auto const bytes = name ? entry(archive, *name) : std::nullopt;
    zip_discard(archive);
    if (!bytes)
        return broken();
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    return read_image(buffer, box);
}

std::string md5_hex(std::string_view text) {
    return QCryptographicHash::hash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                                    QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

// Makes `folder` and the folders above it that are missing, each readable by its owner alone.
bool make_private_folders(fs::path const& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error))
        return true;
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !make_private_folders(folder.parent_path()))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Writes `bytes` as `folder`/`name`: whole, by a rename from a temporary file beside it, mode 600. A failure
// leaves no file; the thumbnail is then made again next time, which is all a cache owes.
void store(fs::path const& folder, std::string const& name, QByteArray const& bytes) {
    if (!make_private_folders(folder))
        return;
    std::string temporary = (folder / ("." + name + ".XXXXXX")).string();
    int const descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return;
    bool written = ::fchmod(descriptor, 0600) == 0;
    for (qsizetype done = 0; written && done < bytes.size();) {
        ssize_t const count =
            ::write(descriptor, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        done += count > 0 ? count : 0;
    }
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(temporary.c_str(), (folder / name).c_str()) != 0)
        ::unlink(temporary.c_str());
}

// The file's state as the cache records it.
struct Stamp {
    std::string uri;
    std::string mtime;
    std::string size;
};

QByteArray png_with_stamp(QImage image, Stamp const& stamp) {
    image.setText(QStringLiteral("Thumb::URI"), QString::fromStdString(stamp.uri));
    image.setText(QStringLiteral("Thumb::MTime"), QString::fromStdString(stamp.mtime));
    image.setText(QStringLiteral("Thumb::Size"), QString::fromStdString(stamp.size));
    image.setText(QStringLiteral("Software"), QStringLiteral("project-vorrel"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's default packs hardest: a quarter of the making's time for a tenth off the file.
    writer.setQuality(png_quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

// zlib's stream, unpacked; Qt's unpacker wants the length first, which it takes as a first guess only.
std::optional<QByteArray> inflated(QByteArray const& stream) {
    QByteArray const unpacked = qUncompress(QByteArray("\0\0\x04\0", 4) + stream);
    if (unpacked.isEmpty() && !stream.isEmpty())
        return std::nullopt;
    return unpacked;
}

// The text of one chunk after its keyword: plain (tEXt), packed (zTXt: a method, then zlib's stream), or
// international (iTXt: a packed flag and a method, a language and a translated keyword each ended by a
// zero, then the text, packed or not).
std::optional<std::string> text_value(QByteArray const& type, QByteArray value) {
    if (type == "zTXt") {
        if (value.isEmpty() || value[0] != 0)
            return std::nullopt;
        auto unpacked = inflated(value.mid(1));
        return unpacked ? std::optional(unpacked->toStdString()) : std::nullopt;
    }
    if (type == "iTXt") {
        qsizetype const language = value.indexOf('\0', 2);
        qsizetype const translated = language < 0 ? -1 : value.indexOf('\0', language + 1);
        if (value.size() < 2 || translated < 0)
            return std::nullopt;
        bool const packed = value[0] != 0;
        value = value.mid(translated + 1);
        if (packed) {
            auto unpacked = inflated(value);
            return unpacked ? std::optional(unpacked->toStdString()) : std::nullopt;
        }
    }
    return value.toStdString();
}

// The text chunks of a PNG ahead of its pixels, read without decoding them. (Qt's reader, asked before it
// decodes, splits each keyword at its first colon, and every key here has two.) Qt itself packs a long text.
std::map<std::string, std::string> png_text(QByteArray const& bytes) {
    std::map<std::string, std::string> text;
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    if (!bytes.startsWith(QByteArray(signature, 8)))
        return text;
    auto const be32 = [&](qsizetype at) {
        auto const* p = reinterpret_cast<unsigned char const*>(bytes.constData() + at);
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    };
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        quint32 const length = be32(at);
        QByteArray const type = bytes.mid(at + 4, 4);
        if (length > quint32(bytes.size() - at - 12) || type == "IDAT" || type == "IEND")
            break;
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            QByteArray const data = bytes.mid(at + 8, length);
            qsizetype const end = data.indexOf('\0');
            if (end > 0)
                if (auto value = text_value(type, data.mid(end + 1)))
                    text.emplace(data.left(end).toStdString(), std::move(*value));
        }
        at += 12 + qsizetype(length);
    }
    return text;
}

// The PNG at `file` when it was made from the file as it is now: its recorded address and time, and its size
// where it records one, are the file's. Nothing otherwise.
std::optional<QByteArray> stamped_png(fs::path const& file, Stamp const& stamp) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    auto const text = png_text(bytes);
    auto const value = [&](char const* key) {
        auto const found = text.find(key);
        return found == text.end() ? std::string() : found->second;
    };
    if (value("Thumb::URI") != stamp.uri || value("Thumb::MTime") != stamp.mtime)
        return std::nullopt;
    if (auto const size = value("Thumb::Size"); !size.empty() && size != stamp.size)
        return std::nullopt;
    return bytes;
}

// Closes a descriptor it was given, whatever way the function that holds it ends.
struct Descriptor {
    int value;
    ~Descriptor() {
        if (value >= 0)
            ::close(value);
    }
};

} // namespace

std::optional<ThumbnailSize> thumbnail_size_for(int pixels) {
    for (auto const& size : sizes)
        if (pixels <= size.pixels)
            return size;
    return std::nullopt;
}

std::string file_uri(fs::path const& absolute) {
    static constexpr std::string_view kept = "-_.!~*'()/:@&=+$,";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char const c : absolute.string()) {
        if (std::isalnum(c) && c < 0x80) {
            out += char(c);
        } else if (kept.find(char(c)) != std::string_view::npos) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string thumbnail_file_name(std::string_view uri) {
    return md5_hex(uri) + ".png";
}

Picture make_picture(QIODevice& file, std::string_view extension, int box) {
    std::string const kind = lower(extension);
    if (kind == "png" || kind == "jpg" || kind == "jpeg" || kind == "gif" || kind == "webp" || kind == "bmp")
        return read_image(file, box);
    if (kind == "pdf")
        return read_pdf(file, box);
    if (kind == "fcstd")
        return read_embedded(file, Archive::FreeCad, box);
    if (kind == "3mf")
        return read_embedded(file, Archive::ThreeMf, box);
    return Picture{Picture::Outcome::NoPreview, {}};
}

ThumbnailCache::ThumbnailCache(fs::path folder) : m_folder(std::move(folder)) {}

std::optional<Rendition> ThumbnailCache::rendition(int descriptor, fs::path const& real_path,
                                                   int pixels) const {
    Descriptor const owned{descriptor};
    struct stat info {};
    if (pixels < 1 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    Stamp const stamp{file_uri(real_path), std::to_string(info.st_mtime), std::to_string(info.st_size)};
    std::string const name = thumbnail_file_name(stamp.uri);
    auto const size = thumbnail_size_for(pixels);
    bool const keep = !m_folder.empty();

    // A failure stands while the file is as it was; the record's own time says so.
    if (keep && stamped_png(m_folder / fail_folder / name, stamp))
        return std::nullopt;
    if (keep && size) {
        if (auto cached = stamped_png(m_folder / size->folder / name, stamp))
            return Rendition{std::move(*cached), "image/png"};
    }

    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    std::string const extension = real_path.extension().string();
    Picture picture = make_picture(file, extension.empty() ? "" : std::string_view(extension).substr(1),
                                   size ? size->pixels : pixels);
    if (picture.outcome == Picture::Outcome::NoPreview)
        return std::nullopt;
    if (picture.outcome == Picture::Outcome::Broken) {
        if (keep) {
            QImage mark(1, 1, QImage::Format_ARGB32);
            mark.fill(Qt::transparent);
            store(m_folder / fail_folder, name, png_with_stamp(mark, stamp));
        }
        return std::nullopt;
    }
    if (size) {
        QByteArray png = png_with_stamp(std::move(picture.image), stamp);
        if (png.isEmpty())
            return std::nullopt;
        if (keep)
            store(m_folder / size->folder, name, png);
        return Rendition{std::move(png), "image/png"};
    }
    // Larger than any cached size: a view's rendition, made for this showing only. A photo encodes faster
    // and smaller as JPEG; a picture with transparency keeps it as PNG.
    bool const opaque = !picture.image.hasAlphaChannel();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, opaque ? "jpeg" : "png");
    if (opaque)
        writer.setQuality(90);
    if (!writer.write(picture.image))
        return std::nullopt;
    return Rendition{std::move(bytes), opaque ? "image/jpeg" : "image/png"};
}

} // namespace vorrel::host
