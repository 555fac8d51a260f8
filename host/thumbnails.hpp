#pragma once

// Small renditions of media files, made by the host and kept in the desktop's shared thumbnail cache
// (~/.cache/thumbnails), so the page never decodes a 12-megapixel photo to draw a 250-pixel tile, and the
// file managers and this program make each thumbnail once between them.

#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class QIODevice;

namespace vorrel::host {

// One of the cache's sizes: its folder and the side of the square a thumbnail fits in.
struct ThumbnailSize {
    std::string_view folder;
    int pixels;
};

// The smallest cached size whose square holds `pixels`; nothing above the largest (1024), which is made on
// the fly and kept nowhere.
std::optional<ThumbnailSize> thumbnail_size_for(int pixels);

// The file:// address of an absolute path, escaped as the cache's names are computed everywhere: every byte
// but the letters, digits, "-_.!~*'()" and "/:@&=+$," as %XX.
std::string file_uri(std::filesystem::path const& absolute);

// The cache's file name for an address: the MD5 of the address in lower-case hex, then ".png".
std::string thumbnail_file_name(std::string_view uri);

// What a file shows, fitted inside a square: a picture, nothing because the file is broken (worth recording,
// so it is not tried again until it changes), or nothing because files of its kind have no preview.
struct Picture {
    enum class Outcome { Made, Broken, NoPreview };
    Outcome outcome = Outcome::NoPreview;
    QImage image;
};

// Reads the picture of the file open in `file` (random access), by the kind its name's extension says:
// an image (JPEG decoded at reduced scale, turned upright by its orientation; the first frame of a GIF), a
// PDF's first page, or the PNG a FreeCAD document or a 3MF package carries. The picture fits inside
// `box` × `box` and is never larger than the original image.
Picture make_picture(QIODevice& file, std::string_view extension, int box);

// An answer to the page: the encoded picture and its type.
struct Rendition {
    QByteArray bytes;
    QByteArray type;
};

// The cache under one folder (…/thumbnails). Its methods may run on any thread at once: all they share is
// the file system, where every file appears whole by a rename.
class ThumbnailCache {
  public:
    // With an empty folder nothing is kept: every rendition is made when asked for.
    explicit ThumbnailCache(std::filesystem::path folder);

    // The rendition of the file open at `descriptor` (taken over and closed), whose real location is
    // `real_path`, fitted to `pixels`: the cached thumbnail while its recorded time and size are the file's,
    // else a new one, stored for the next time. Nothing when the file has no preview, and at once when it
    // failed before and has not changed since.
    std::optional<Rendition> rendition(int descriptor, std::filesystem::path const& real_path,
                                       int pixels) const;

    std::filesystem::path const& folder() const { return m_folder; }

  private:
    std::filesystem::path m_folder;
};

} // namespace vorrel::host
