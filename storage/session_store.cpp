#include "storage/session_store.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "platform/walk.hpp"
#include "storage/direction.hpp"
#include "storage/media_metadata.hpp"
#include "storage/session_signal.hpp"
#include "storage/workspace.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <unordered_map>

namespace vorrel::storage {

namespace fs = std::filesystem;

namespace {

// How many names "<seconds>-<slug>-N.md" are tried before giving up; far beyond what one second can bring.
constexpr int max_name_attempts = 10000;

// The text after the last dot of a file name; a name whose only dot leads it has no extension.
bool has_md_extension(std::string_view name) {
    auto const dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "md";
}

Result<void> require_absolute_file_path(fs::path const& path) {
    if (!path.is_absolute())
        return Error{"Session path must be an absolute path."};
    return {};
}

// The display name an attachment is stored under when the user left it blank: the file's name without its
// extension.
std::string default_display_name(fs::path path) {
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    std::string const name = platform::utf8_of(path.filename());
    std::string const stem = platform::utf8_of(path.stem());
    if (name.empty() || name == "." || name == ".." || !text::is_valid_utf8(stem))
        return "Untitled media";
    return stem;
}

} // namespace

std::string_view listed_title(std::string_view document, std::string& scratch) {
    std::string_view line = document.empty() ? std::string_view("# Session: Untitled Session") : document;
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    constexpr std::string_view marker = "# Session:";
    if (line.starts_with(marker) && line.find(marker, marker.size()) == std::string_view::npos)
        return text::trim(line.substr(marker.size()));
    scratch.assign(line);
    for (auto at = scratch.find(marker); at != std::string::npos; at = scratch.find(marker, at))
        scratch.erase(at, marker.size());
    return text::trim(scratch);
}

std::uint64_t session_timestamp(std::string_view file_name) {
    std::string_view digits = file_name.substr(0, file_name.find('-'));
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    std::uint64_t value = 0;
    auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return 0;
    return value;
}

Result<std::string> create_session(platform::Clock const& clock, fs::path const& vorrel,
                                   NewSession const& session) {
    // Every path is checked before anything is written, so a bad attachment leaves the disk as it was.
    TRY(require_absolute_vorrel_path(vorrel));
    for (auto const& media : session.media)
        if (!platform::path_from_utf8(media.path).is_absolute())
            return Error{"Media path must be an absolute path."};
    // Metadata beside a file that is gone would be an orphan, and the document would cite nothing.
    for (auto const& media : session.media) {
        auto const status =
            platform::file_status(platform::path_from_utf8(media.path), platform::Links::Follow);
        if (!status || status->kind != platform::FileKind::Regular)
            return Error{"Attached media file not found: " + text::shown_path(media.path)};
    }

    fs::path const sessions = vorrel / "sessions";
    TRY(platform::create_folders(sessions));

    std::int64_t const seconds = clock.now_seconds();
    if (seconds < 0)
        return Error{"The system clock is set before 1970."};
    auto rendered =
        render_session(session.title, seconds, session.session_type, session.fields, session.media);
    // A long title would make a name the file system refuses; the slug gives way (the title in the document
    // stays whole), leaving room for the seconds and for the counter of a name already taken.
    std::size_t const fixed = session_file_name(seconds, "", max_name_attempts).size();
    std::size_t const room = platform::longest_file_name(sessions);
    rendered.slug = text::fit_slug(std::move(rendered.slug), room > fixed ? room - fixed : 0);

    for (auto const& media : session.media) {
        std::string display_name(text::trim(media.display_name));
        if (display_name.empty())
            display_name = default_display_name(media.path);
        TRY(write_media_metadata(media.path, {.display_name = display_name, .caption = media.caption}));
    }

    // Two sessions of one second with titles of one slug must both survive: the later one takes a counter.
    for (int counter = 1; counter <= max_name_attempts; ++counter) {
        fs::path const document = sessions / session_file_name(seconds, rendered.slug, counter);
        if (TRY(platform::create_file_exclusive(document, rendered.text)) == platform::CreateOutcome::Created)
            return path_text(document);
    }
    return Error{platform::errno_text(EEXIST)};
}

SessionDocuments::SessionDocuments() = default;
SessionDocuments::~SessionDocuments() = default;
SessionDocuments::SessionDocuments(SessionDocuments&&) noexcept = default;
SessionDocuments& SessionDocuments::operator=(SessionDocuments&&) noexcept = default;

Result<SessionDocuments> SessionDocuments::list(fs::path const& vorrel) {
    SessionDocuments out;
    if (!vorrel.is_absolute())
        return out;
    fs::path const sessions = vorrel / "sessions";
    if (!platform::can_examine(sessions))
        return out;

    // The order comes from the names alone, so the names are listed first and each document is read in its
    // turn: no document's text is kept past its visit.
    out.m_folder = TRY(platform::Folder::open(platform::utf8_of(sessions)));
    std::string_view raw_name;
    platform::EntryType listed = platform::EntryType::Unknown;
    while (TRY(out.m_folder->next(raw_name, listed))) {
        if (!has_md_extension(raw_name))
            continue;
        out.m_listed.push_back(Listed{
            .offset = out.m_names.size(),
            .length = static_cast<std::uint32_t>(raw_name.size()),
            .stored = static_cast<std::uint32_t>(out.m_listed.size()),
            .type = listed,
            .timestamp = session_timestamp(text::is_valid_utf8(raw_name) ? raw_name : "session.md"),
        });
        out.m_names.append(raw_name);
        out.m_names.push_back('\0');
    }
    std::stable_sort(out.m_listed.begin(), out.m_listed.end(),
                     [](Listed const& a, Listed const& b) { return a.timestamp > b.timestamp; });
    return out;
}

// What a document gives its entry. Views into the reader's buffers, valid until its next read.
struct SessionDocuments::Texts {
    std::string_view document; // empty when it could not be read or is not valid UTF-8
    std::string_view title;
    std::string_view session_type;
};

// Reads the documents one after another. One buffer serves every document and a few more every entry's
// texts, so reading ten thousand of them touches no new memory and allocates nothing after the first.
class SessionDocuments::Reader {
  public:
    explicit Reader(SessionDocuments const& documents)
        : m_documents(documents), m_valid_folder(text::is_valid_utf8(documents.m_folder->path())) {}

    std::string_view raw_name(Listed const& name) const {
        return {m_documents.m_names.data() + name.offset, name.length};
    }

    Texts read(Listed const& name) {
        // An unreadable document still lists; only its title and type fall back.
        return texts_of(m_documents.m_folder->read_file(
            raw_name(name).data(), platform::max_document_bytes, m_buffer,
            name.type == platform::EntryType::File ? platform::Folder::Look::Skip
                                                   : platform::Folder::Look::First));
    }

    // The same with the look at the file read, which `looked` receives.
    Texts read(Listed const& name, platform::EntryStatus& looked) {
        return texts_of(m_documents.m_folder->read_file(raw_name(name).data(), platform::max_document_bytes,
                                                        m_buffer, looked));
    }

    Texts texts_of(Result<std::string_view> const& read) {
        Texts out;
        if (read && text::is_valid_utf8(*read))
            out.document = *read;
        out.title = listed_title(out.document, m_title_scratch);
        out.session_type = read_section_view(out.document, m_type_heading, m_type_scratch);
        if (out.session_type.empty())
            out.session_type = "Other";
        return out;
    }

    // The entry of a document whose title and type are given; its path is built in the reader's buffer.
    SessionListView entry(Listed const& name, std::string_view title, std::string_view session_type) {
        std::string_view const raw = raw_name(name);
        bool const valid_name = text::is_valid_utf8(raw);
        m_path.clear();
        platform::append_joined_path(m_path, m_documents.m_folder->path(), raw);
        if (!(valid_name && m_valid_folder))
            m_path = text::to_valid_utf8(m_path);
        return SessionListView{
            .title = title,
            .file_name = valid_name ? raw : std::string_view("session.md"),
            .path = m_path,
            .timestamp = name.timestamp,
            .session_type = session_type,
        };
    }

  private:
    SessionDocuments const& m_documents;
    bool const m_valid_folder;
    std::string const m_type_heading = section_heading("Session Type");
    std::string m_buffer;
    std::string m_title_scratch;
    std::string m_type_scratch;
    std::string m_path;
};

void SessionDocuments::visit(SessionDocumentVisitor& visitor) const {
    visitor.count(m_listed.size());
    if (!m_folder)
        return;
    Reader reader(*this);
    for (auto const& name : m_listed) {
        Texts const texts = reader.read(name);
        visitor.document(reader.entry(name, texts.title, texts.session_type), texts.document);
    }
}

namespace {

// What listing a document gave, by the document's size and time.
struct Remembered {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::string title;
    std::string session_type;
};
using RememberedFolder = std::unordered_map<std::string, Remembered>;

// The entries of the sessions folders listed lately, by each folder's path: a window's dashboard lists them
// again at every change on disk and at every opening, and then reads only the documents whose size or time
// moved. A few folders are kept, the last listed first.
class ListedMemory {
  public:
    // The folder's entries, taken out while they are compared (empty when none are kept).
    RememberedFolder take(std::string const& folder) {
        std::lock_guard const held(m_lock);
        for (auto at = m_folders.begin(); at != m_folders.end(); ++at)
            if (at->first == folder) {
                RememberedFolder out = std::move(at->second);
                m_folders.erase(at);
                return out;
            }
        return {};
    }

    void keep(std::string folder, RememberedFolder entries) {
        std::lock_guard const held(m_lock);
        std::erase_if(m_folders, [&](auto const& kept) { return kept.first == folder; });
        m_folders.emplace(m_folders.begin(), std::move(folder), std::move(entries));
        if (m_folders.size() > kept_folders)
            m_folders.pop_back();
    }

  private:
    static constexpr std::size_t kept_folders = 8;
    std::mutex m_lock;
    std::vector<std::pair<std::string, RememberedFolder>> m_folders;
};

ListedMemory& listed_memory() {
    static ListedMemory memory;
    return memory;
}

} // namespace

void SessionDocuments::visit_entries(SessionEntryVisitor& visitor) const {
    if (!m_folder) {
        visitor.count(0, 0);
        return;
    }
    std::vector<std::uint32_t> in_stored_order(m_listed.size());
    for (std::uint32_t i = 0; i < m_listed.size(); ++i)
        in_stored_order[m_listed[i].stored] = i;
    // Where each entry's title and its type stand in `kept`, by the entry's place in the listing.
    struct Kept {
        std::size_t title_at = 0;
        std::uint32_t title_length = 0;
        std::uint32_t type_length = 0;
    };
    std::vector<Kept> places(m_listed.size());
    std::string kept;
    Reader reader(*this);
    // A document listed before and unchanged since (its size and time as then, and settled) is not read
    // again: one look instead of an opening and a read. The rest are read with a look, and remembered.
    RememberedFolder remembered = listed_memory().take(m_folder->path());
    RememberedFolder listed;
    listed.reserve(m_listed.size());
    // A document whose time has not settled is read at every listing until it has.
    std::int64_t const settled_before = platform::settled_before();
    auto const settled = [&](platform::EntryStatus const& status) {
        return status.type == platform::EntryType::File && status.modified_nanoseconds < settled_before;
    };
    for (auto const i : in_stored_order) {
        std::string_view const raw = reader.raw_name(m_listed[i]);
        auto const before = remembered.find(std::string(raw));
        if (before != remembered.end()) {
            auto const status = m_folder->status(raw.data());
            if (status && settled(*status) && status->size == before->second.size &&
                status->modified_nanoseconds == before->second.modified) {
                Remembered const& entry = before->second;
                places[i] = {kept.size(), static_cast<std::uint32_t>(entry.title.size()),
                             static_cast<std::uint32_t>(entry.session_type.size())};
                kept.append(entry.title);
                kept.append(entry.session_type);
                listed.insert(remembered.extract(before));
                continue;
            }
        }
        platform::EntryStatus looked;
        Texts const texts = reader.read(m_listed[i], looked);
        places[i] = {kept.size(), static_cast<std::uint32_t>(texts.title.size()),
                     static_cast<std::uint32_t>(texts.session_type.size())};
        kept.append(texts.title);
        kept.append(texts.session_type);
        // Only a whole read is remembered: a document that could not be read, or is not text, is tried again.
        if (settled(looked) && texts.document.size() == looked.size)
            listed.insert_or_assign(std::string(raw),
                                    Remembered{looked.size, looked.modified_nanoseconds,
                                               std::string(texts.title), std::string(texts.session_type)});
    }
    listed_memory().keep(m_folder->path(), std::move(listed));
    // Each name stands twice, as the file name and at the end of the path; names that are not text are
    // made valid, which can change their length a little.
    visitor.count(m_listed.size(),
                  kept.size() + 2 * m_names.size() + m_listed.size() * m_folder->path().size());
    std::string_view const all(kept);
    for (std::size_t i = 0; i < m_listed.size(); ++i) {
        Kept const& at = places[i];
        visitor.entry(reader.entry(m_listed[i], all.substr(at.title_at, at.title_length),
                                   all.substr(at.title_at + at.title_length, at.type_length)));
    }
}

Result<std::vector<SessionListEntry>> list_sessions(fs::path const& vorrel) {
    struct Collect final : SessionEntryVisitor {
        std::vector<SessionListEntry> entries;
        void count(std::size_t listed, std::size_t) override { entries.reserve(listed); }
        void entry(SessionListView const& entry) override { entries.push_back(entry.owned()); }
    } collect;
    TRY(SessionDocuments::list(vorrel)).visit_entries(collect);
    return std::move(collect.entries);
}

Result<std::vector<SessionTypeSummary>> summarize_sessions(fs::path const& vorrel) {
    struct Group final : SessionEntryVisitor {
        std::vector<SessionTypeSummary> groups;
        std::unordered_map<std::string, std::size_t> by_type;
        void count(std::size_t, std::size_t) override {}
        void entry(SessionListView const& entry) override {
            auto const [at, added] = by_type.try_emplace(std::string(entry.session_type), groups.size());
            if (added)
                groups.push_back({.session_type = at->first, .count = 0, .newest = entry.owned()});
            ++groups[at->second].count;
        }
    } group;
    TRY(SessionDocuments::list(vorrel)).visit_entries(group);
    return std::move(group.groups);
}

Result<std::vector<SessionDocument>> list_session_documents(fs::path const& vorrel) {
    struct Collect final : SessionDocumentVisitor {
        std::vector<SessionDocument> documents;
        void count(std::size_t documents_listed) override { documents.reserve(documents_listed); }
        void document(SessionListView const& entry, std::string_view text) override {
            documents.push_back(SessionDocument{entry.owned(), std::string(text)});
        }
    } collect;
    TRY(SessionDocuments::list(vorrel)).visit(collect);
    return std::move(collect.documents);
}

bool cites_media(std::string_view document, std::string_view media_path) {
    if (text::trim(media_path).empty())
        return false;
    bool in_evidence = false;
    TrimmedLines lines(document);
    for (std::string_view line; lines.next(line);) {
        if (line.starts_with("## ")) {
            in_evidence = text::trim(line.substr(3)) == "Evidence / Media";
            continue;
        }
        if (!in_evidence)
            continue;
        if (line.starts_with("- Path:")) {
            if (text::trim(line.substr(7)) == media_path)
                return true;
            continue;
        }
        // "- [name](path)", the name without "]" and the path without ")".
        if (!line.starts_with("- ["))
            continue;
        auto const name_end = line.find(']');
        if (name_end == std::string_view::npos || line.substr(name_end + 1, 1) != "(")
            continue;
        auto const path_end = line.find(')', name_end + 2);
        if (path_end != std::string_view::npos &&
            text::trim(line.substr(name_end + 2, path_end - name_end - 2)) == media_path)
            return true;
    }
    return false;
}

Result<std::vector<SessionListEntry>> sessions_citing_media(fs::path const& vorrel,
                                                            std::string_view media_path) {
    struct Collect final : SessionDocumentVisitor {
        std::string_view media;
        std::vector<SessionListEntry> citing;
        explicit Collect(std::string_view path) : media(path) {}
        void count(std::size_t) override {}
        void document(SessionListView const& entry, std::string_view text) override {
            if (cites_media(text, media))
                citing.push_back(entry.owned());
        }
    } collect(media_path);
    TRY(SessionDocuments::list(vorrel)).visit(collect);
    return std::move(collect.citing);
}

Result<std::string> read_session_file(fs::path const& path) {
    TRY(require_absolute_file_path(path));
    return platform::read_text_file(path);
}

Result<void> save_session_file(fs::path const& path, std::string_view content) {
    TRY(require_absolute_file_path(path));
    return platform::write_file_atomic(path, content);
}

Result<std::string> read_session_file(fs::path const& real_root, fs::path const& real_path) {
    TRY(require_absolute_file_path(real_path));
    return platform::read_text_file_beneath(real_root, real_path);
}

Result<void> save_session_file(fs::path const& real_root, fs::path const& real_path,
                               std::string_view content) {
    TRY(require_absolute_file_path(real_path));
    return platform::write_file_beneath(real_root, real_path, content);
}

Result<void> delete_session_file(fs::path const& path) {
    TRY(require_absolute_file_path(path));
    // A link to nowhere is still an entry of the folder, and removable.
    if (!platform::file_status(path, platform::Links::Keep))
        return {};
    if (!has_md_extension(platform::utf8_of(path.filename())))
        return Error{"Refusing to delete non-session file."};
    return platform::remove_file(path);
}

} // namespace vorrel::storage
