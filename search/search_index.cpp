#include "search/search_index.hpp"

#include "platform/folders.hpp"
#include "platform/fs.hpp"
#include "platform/scope.hpp"
#include "platform/text.hpp"
#include "platform/walk.hpp"
#include "platform/witness.hpp"
#include "search/sqlite.hpp"
#include "storage/direction.hpp"
#include "storage/media_metadata.hpp"
#include "storage/media_store.hpp"
#include "storage/session_format.hpp"
#include "storage/session_store.hpp"
#include "storage/workspace.hpp"

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace vorrel::search {

namespace fs = std::filesystem;

namespace {

// Raised whenever the tables change; an index of another version is built again from the files.
constexpr int schema_version = 3;

// `path` is the file's path relative to the vorrel, as bytes: a name need not be valid text. The second
// size and time are a media file's metadata file (-1 without one). The title is worth ten times the body.
constexpr char const* schema_sql = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value BLOB NOT NULL);
CREATE TABLE files(id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE, kind INTEGER NOT NULL,
                   size INTEGER NOT NULL, modified INTEGER NOT NULL, size2 INTEGER NOT NULL,
                   modified2 INTEGER NOT NULL, timestamp INTEGER NOT NULL, session_type TEXT NOT NULL);
CREATE INDEX files_kind ON files(kind);
CREATE VIRTUAL TABLE docs USING fts5(title, body, tokenize = 'porter unicode61 remove_diacritics 2');
PRAGMA user_version = 3;
)";

// Ordered by the full-text index's own rank (the same weights): it then makes the excerpts of the rows it
// returns only, where ordering by an expression made them for every match before sorting (a common word
// matches thousands of documents). Equal scores come in the index's order.
constexpr char const* query_sql =
    "SELECT files.kind, files.path, docs.title, files.timestamp, files.session_type, "
    "snippet(docs, 1, char(1), char(2), '…', 24), snippet(docs, 0, char(1), char(2), '…', 24) FROM docs JOIN "
    "files ON files.id = docs.rowid "
    "WHERE docs MATCH ?1 AND docs.rank MATCH 'bm25(10.0, 1.0)' ORDER BY docs.rank LIMIT ?2";

constexpr std::string_view metadata_suffix = ".vorrel-media.json";
constexpr std::string_view notes_suffix = "_NOTES.md";
constexpr std::string_view direction_title = "Project direction";

// One file as the folder shows it now.
struct Found {
    std::string key; // relative to the vorrel
    Kind kind = Kind::Session;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t size2 = -1;
    std::int64_t modified2 = -1;
};

// One file as the index holds it.
struct Indexed {
    std::int64_t id = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t size2 = 0;
    std::int64_t modified2 = 0;
};

// Which of the index's records one comparison covers: all of them, or the part one look at the folders found.
enum class Covered { All, Notes, AllButMedia, Media };

bool has_md_extension(std::string_view name) {
    auto const dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "md";
}

std::string_view file_name_of(std::string_view key) {
    auto const cut = key.find_last_of(std::string_view("/\\"));
    return cut == std::string_view::npos ? key : key.substr(cut + 1);
}

// What the folders hold now: the files the index covers, each with its size and modification time. Only
// folders are listed and entries examined; no document is read.
class Scan {
  public:
    explicit Scan(fs::path const& vorrel)
        : m_vorrel(vorrel), m_text(platform::utf8_of(vorrel)),
          m_prefix(platform::joined_path(m_text, "").size()) {}

    // The starting notes alone.
    Result<std::vector<Found>> notes_only() {
        TRY(notes());
        return std::move(m_found);
    }

    // The documents: sessions, the direction and the starting notes.
    Result<std::vector<Found>> documents() {
        TRY(sessions());
        TRY(direction());
        TRY(notes());
        return std::move(m_found);
    }

    // The media files alone, with their metadata files' sizes and times.
    Result<std::vector<Found>> media_only() {
        TRY(media(m_found));
        return std::move(m_found);
    }

  private:
    void add(std::string key, Kind kind, platform::EntryStatus const& status) {
        m_found.push_back(Found{.key = std::move(key),
                                .kind = kind,
                                .size = static_cast<std::int64_t>(status.size),
                                .modified = status.modified_nanoseconds});
    }

    std::string key_of(std::string const& full) const { return full.substr(m_prefix); }

    // Lists one folder of the vorrel, handing each regular file `wanted` picks to `take`. A folder that is
    // not there holds nothing.
    template <class Wanted, class Take>
    Result<void> list(std::string_view subfolder, Wanted wanted, Take take) {
        std::string const path = platform::joined_path(m_text, subfolder);
        if (!platform::can_examine(platform::path_from_utf8(path)))
            return {};
        auto folder = TRY(platform::Folder::open(path));
        std::string_view name;
        platform::EntryType listed = platform::EntryType::Unknown;
        while (TRY(folder.next(name, listed))) {
            if (!wanted(name))
                continue;
            // A file gone since the listing is simply not there.
            auto const status = folder.status(name.data());
            if (status && status->type == platform::EntryType::File)
                take(platform::joined_path(subfolder, name), *status);
        }
        return {};
    }

    Result<void> sessions() {
        return list("sessions", has_md_extension,
                    [&](std::string key, auto const& status) { add(std::move(key), Kind::Session, status); });
    }

    // The direction document, else the older one, as the direction is read.
    Result<void> direction() {
        for (auto const& path : {storage::direction_document_path(m_vorrel),
                                 storage::legacy_direction_document_path(m_vorrel)}) {
            auto const status = platform::file_status(path, platform::Links::Follow);
            if (!status)
                continue;
            if (status->kind == platform::FileKind::Regular)
                m_found.push_back(Found{.key = key_of(platform::utf8_of(path)),
                                        .kind = Kind::Direction,
                                        .size = static_cast<std::int64_t>(status->size),
                                        .modified = status->modified_nanoseconds});
            return {};
        }
        return {};
    }

    // The starting notes the folder openers write ("cad/CAD_NOTES.md"); the sessions folder has none.
    Result<void> notes() {
        for (auto const subfolder : storage::vorrel_subfolders) {
            if (subfolder == "sessions")
                continue;
            TRY(list(
                subfolder, [](std::string_view name) { return name.ends_with(notes_suffix); },
                [&](std::string key, auto const& status) { add(std::move(key), Kind::Note, status); }));
        }
        return {};
    }

    Result<void> media(std::vector<Found>& found) {
        struct Visitor final : platform::WalkVisitor {
            Scan const& scan;
            std::vector<Found>& found;
            std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> metadata;
            Visitor(Scan const& s, std::vector<Found>& f) : scan(s), found(f) {}
            bool wants(std::string_view name, platform::EntryType) override {
                return !platform::is_writer_temporary(name);
            }
            // What is indexed of a media file is its name and its metadata file: only the metadata files
            // need their size and time, and a check of thousands of media files looks at half of them.
            bool looks_at(std::string_view name) override {
                return name.ends_with(metadata_suffix) && text::is_valid_utf8(name);
            }
            Result<void> file(platform::WalkedFile const& file) override {
                if (file.status.type != platform::EntryType::File)
                    return {};
                std::string key = scan.key_of(platform::joined_path(file.folder.path(), file.name));
                if (file.name.ends_with(metadata_suffix) && text::is_valid_utf8(file.name)) {
                    key.resize(key.size() - metadata_suffix.size());
                    metadata[std::move(key)] = {static_cast<std::int64_t>(file.status.size),
                                                file.status.modified_nanoseconds};
                    return {};
                }
                // The media folder's own starting note is found as a note.
                if (!file.top && file.name.ends_with(notes_suffix))
                    return {};
                found.push_back(Found{.key = std::move(key), .kind = Kind::Media});
                return {};
            }
        } visitor(*this, found);
        fs::path const folder = m_vorrel / "media";
        // As the media listing walks: links may lead anywhere in the workspace, never out of it.
        auto const workspace =
            platform::real_location(folder.parent_path().parent_path(), platform::Missing::JudgeByParent);
        if (!workspace)
            return {};
        std::size_t const first = found.size();
        visitor.metadata.reserve(found.capacity());
        TRY(platform::walk_tree(platform::utf8_of(folder), visitor, *workspace));
        for (std::size_t i = first; i < found.size(); ++i) {
            auto const described = visitor.metadata.find(found[i].key);
            if (described != visitor.metadata.end())
                std::tie(found[i].size2, found[i].modified2) = described->second;
        }
        return {};
    }

    fs::path const& m_vorrel;
    std::string const m_text;
    std::size_t const m_prefix;
    std::vector<Found> m_found;
};

// What the index keeps of one file.
struct Content {
    std::string title;
    std::string body;
    std::string session_type;
    std::uint64_t timestamp = 0;
};

// What a session says, for the index: its sections' texts in order, without the title line, the headings,
// the timestamp and the no-media line, which would fill every excerpt with the document's scaffolding. The
// type's label goes last, so a search for it still finds the session.
std::string session_body(std::string_view document, std::string_view session_type) {
    std::string out;
    out.reserve(document.size());
    bool skipped = true; // the title line, then the sections that are the document's own bookkeeping
    bool first = true;
    for (std::size_t start = 0; start < document.size();) {
        auto end = document.find('\n', start);
        if (end == std::string_view::npos)
            end = document.size();
        std::string_view const line = document.substr(start, end - start);
        start = end + 1;
        if (first) {
            first = false;
            continue;
        }
        std::string_view const trimmed = text::trim(line);
        if (trimmed.starts_with("## ")) {
            std::string const heading = text::to_lower(text::trim(trimmed.substr(3)));
            skipped = heading == "timestamp" || heading == "session type";
            continue;
        }
        if (skipped || trimmed == storage::no_media_text)
            continue;
        out.append(line);
        out.push_back('\n');
    }
    out.append(session_type);
    return out;
}

Content read_content(Found const& found, fs::path const& vorrel) {
    fs::path const path =
        platform::path_from_utf8(platform::joined_path(platform::utf8_of(vorrel), found.key));
    std::string_view const name = file_name_of(found.key);
    Content out;
    if (found.kind == Kind::Media) {
        auto const metadata = storage::read_media_metadata(path);
        out.title = metadata ? metadata->display_name : storage::media_display_name(path);
        out.body =
            indexable_text((metadata ? metadata->caption : std::string()) + "\n" + text::to_valid_utf8(name));
        // Its time, as the media listing gives it, is read when the file is indexed.
        auto const status = platform::file_status(path, platform::Links::Follow);
        out.timestamp =
            status && status->modified_seconds > 0 ? static_cast<std::uint64_t>(status->modified_seconds) : 0;
        return out;
    }
    // A document that cannot be read, or is not text, is found by its name alone, as it lists.
    std::string document;
    if (auto read = platform::read_file(path); read && text::is_valid_utf8(*read))
        document = std::move(*read);
    switch (found.kind) {
    case Kind::Session: {
        std::string scratch;
        out.title = std::string(storage::listed_title(document, scratch));
        out.session_type = storage::read_section(document, "Session Type");
        if (out.session_type.empty())
            out.session_type = "Other";
        out.body = indexable_text(session_body(document, out.session_type));
        out.timestamp = storage::session_timestamp(text::is_valid_utf8(name) ? name : "session.md");
        break;
    }
    case Kind::Direction:
        out.title = std::string(direction_title);
        out.body = indexable_text(document);
        break;
    default:
        out.title = text::to_valid_utf8(name);
        out.body = indexable_text(document);
        break;
    }
    return out;
}

// Reads the documents of `files` in their order on a thread of its own, a few ahead of the caller, who
// writes them into the index: reading the files and the index's own work overlap. A handful are read in
// the caller's thread.
class Reader {
  public:
    Reader(std::vector<Found const*> files, fs::path const& vorrel)
        : m_files(std::move(files)), m_vorrel(vorrel) {
        if (m_files.size() >= threaded_from)
            m_thread = std::thread([this] { run(); });
    }
    Reader(Reader const&) = delete;
    Reader& operator=(Reader const&) = delete;
    ~Reader() {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard const held(m_lock);
            m_stop = true;
        }
        m_space.notify_all();
        m_thread.join();
    }

    // The next file's content, in the order of `files`. The caller takes all that is ready at once, and
    // the reader hands over batches: the two threads wake each other once a batch, not once a file.
    Content next() {
        if (!m_thread.joinable())
            return read_content(*m_files[m_next++], m_vorrel);
        if (m_taken.empty()) {
            std::unique_lock held(m_lock);
            m_ready.wait(held, [&] { return !m_queue.empty(); });
            std::swap(m_taken, m_queue);
            held.unlock();
            m_space.notify_one();
        }
        Content content = std::move(m_taken.front());
        m_taken.pop_front();
        return content;
    }

  private:
    static constexpr std::size_t threaded_from = 64;
    static constexpr std::size_t ahead = 256;
    static constexpr std::size_t batch = 32;

    void run() {
        std::deque<Content> read;
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            read.push_back(read_content(*m_files[i], m_vorrel));
            if (read.size() < batch && i + 1 < m_files.size())
                continue;
            std::unique_lock held(m_lock);
            m_space.wait(held, [&] { return m_stop || m_queue.size() < ahead; });
            if (m_stop)
                return;
            for (auto& content : read)
                m_queue.push_back(std::move(content));
            held.unlock();
            read.clear();
            m_ready.notify_one();
        }
    }

    std::vector<Found const*> const m_files;
    fs::path const& m_vorrel;
    std::size_t m_next = 0;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::condition_variable m_space;
    std::deque<Content> m_queue;
    std::deque<Content> m_taken;
    bool m_stop = false;
    std::thread m_thread;
};

// One lock per index file: the host answers reading commands on several threads.
struct IndexSlot {
    std::mutex lock;
};

IndexSlot& slot_of(fs::path const& file) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<IndexSlot>> slots;
    std::lock_guard const held(guard);
    auto& slot = slots[platform::utf8_of(file)];
    if (!slot)
        slot = std::make_unique<IndexSlot>();
    return *slot;
}

void remove_index_files(fs::path const& file) {
    for (char const* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::path path = file;
        path += suffix;
        (void)platform::remove_file(path);
    }
}

class Index {
  public:
    Index(Database& db, std::string const& owner) : m_db(db), m_owner(owner) {}

    // Makes the tables, or keeps them when they are this version's and this vorrel's; anything else is
    // emptied first. True when the tables were kept.
    Result<bool> prepare() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            TRY(m_db.execute("BEGIN IMMEDIATE"));
            auto const state = inspect();
            if (!state) {
                (void)m_db.execute("ROLLBACK");
                return Error{state.error()};
            }
            if (*state == State::Current) {
                TRY(m_db.execute("COMMIT"));
                return true;
            }
            if (*state == State::Empty) {
                auto created = create();
                if (!created) {
                    (void)m_db.execute("ROLLBACK");
                    return Error{created.error()};
                }
                TRY(m_db.execute("COMMIT"));
                return false;
            }
            TRY(m_db.execute("ROLLBACK"));
            TRY(reset());
        }
        return Error{"Search index could not be started again."};
    }

    // Where the witness stood when every file was last compared with the index, if one could say then.
    Result<std::optional<platform::ChangeMark>> compared_mark() {
        auto row = TRY(m_db.prepare("SELECT value FROM meta WHERE key = 'compared'"));
        if (!TRY(row.step()))
            return std::optional<platform::ChangeMark>{};
        return platform::mark_from_text(row.text(0));
    }

    // Kept in the index, not in this process: the command-line program, a new process for each search,
    // finds what the desktop program (or its own last run) compared.
    Result<void> keep_compared_mark(platform::ChangeMark mark) {
        auto row = TRY(m_db.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES ('compared', ?1)"));
        row.bind(1, platform::mark_text(mark));
        return row.run();
    }

    // What the index holds: each file's record by its path, of the kinds `covered` says.
    using Records = std::unordered_map<std::string, Indexed>;
    Result<Records> records(Covered covered) {
        Records indexed;
        constexpr std::string_view all = "SELECT path, id, size, modified, size2, modified2 FROM files";
        std::string sql(all);
        // The few starting notes through the index of kinds (a search that only compares them reads no
        // more); the thousands of media records by reading the table through, faster than a look-up each.
        if (covered == Covered::Notes)
            sql += " WHERE kind = ?1";
        else if (covered == Covered::Media)
            sql += " WHERE +kind = ?1";
        else if (covered == Covered::AllButMedia)
            sql += " WHERE kind <> ?1";
        auto rows = TRY(m_db.prepare(sql));
        if (covered != Covered::All)
            rows.bind(1, static_cast<std::int64_t>(covered == Covered::Notes ? Kind::Note : Kind::Media));
        while (TRY(rows.step()))
            indexed.emplace(
                std::string(rows.text(0)),
                Indexed{rows.integer(1), rows.integer(2), rows.integer(3), rows.integer(4), rows.integer(5)});
        return indexed;
    }

    // Brings the index up to date with the files found now, against the records read before. Only when
    // something changed does it take the write lock, and then it compares again: another process may have
    // done the work meanwhile.
    Result<void> refresh(std::vector<Found> const& found, Covered covered, fs::path const& vorrel) {
        auto work = compare(found, TRY(records(covered)));
        if (work.empty())
            return {};
        TRY(m_db.execute("BEGIN IMMEDIATE"));
        auto applied = apply(found, vorrel, covered);
        if (!applied) {
            (void)m_db.execute("ROLLBACK");
            return applied;
        }
        return m_db.execute("COMMIT");
    }

    Result<std::vector<Hit>> query(std::string const& expression, std::size_t limit, fs::path const& vorrel) {
        auto statement = TRY(m_db.prepare(query_sql));
        statement.bind(1, expression)
            .bind(2, static_cast<std::int64_t>(
                         std::min<std::size_t>(limit, std::numeric_limits<std::int64_t>::max())));
        std::string const vorrel_text = platform::utf8_of(vorrel);
        std::vector<Hit> out;
        while (TRY(statement.step())) {
            Hit& hit = out.emplace_back();
            auto const kind = statement.integer(0);
            hit.kind = kind >= 0 && kind <= 3 ? static_cast<Kind>(kind) : Kind::Session;
            hit.path = text::to_valid_utf8(platform::joined_path(vorrel_text, statement.text(1)));
            hit.title = std::string(statement.text(2));
            hit.timestamp = static_cast<std::uint64_t>(std::max<std::int64_t>(statement.integer(3), 0));
            hit.session_type = std::string(statement.text(4));
            // The body's best passage, unless only the title matched: then the title, marked.
            auto excerpt = excerpt_from_marked(statement.text(5));
            if (excerpt.marks.empty()) {
                auto title = excerpt_from_marked(statement.text(6));
                if (!title.marks.empty())
                    excerpt = std::move(title);
            }
            hit.excerpt = std::move(excerpt.text);
            hit.marks = std::move(excerpt.marks);
        }
        return out;
    }

  private:
    enum class State { Current, Empty, Other };

    Result<State> inspect() {
        auto version = TRY(m_db.prepare("PRAGMA user_version"));
        if (!TRY(version.step()))
            return State::Other;
        auto const number = version.integer(0);
        if (number == 0) {
            auto tables = TRY(m_db.prepare("SELECT count(*) FROM sqlite_master"));
            TRY(tables.step());
            return tables.integer(0) == 0 ? State::Empty : State::Other;
        }
        if (number != schema_version)
            return State::Other;
        auto owner = TRY(m_db.prepare("SELECT value FROM meta WHERE key = 'vorrel'"));
        if (!TRY(owner.step()) || owner.text(0) != m_owner)
            return State::Other;
        return State::Current;
    }

    Result<void> create() {
        TRY(m_db.execute(schema_sql));
        // The full-text index keeps 16 MB of new terms in memory before it writes them out as a segment, not
        // 1 MB: a first build of ten thousand documents writes a few segments instead of dozens, and merges
        // them less (a fifth less time for the index's own work on the benchmark corpus).
        TRY(m_db.execute("INSERT INTO docs(docs, rank) VALUES ('hashsize', 16777216)"));
        auto owner = TRY(m_db.prepare("INSERT INTO meta(key, value) VALUES ('vorrel', ?1)"));
        owner.bind_blob(1, m_owner);
        return owner.run();
    }

    // Empties the database in place, which works beside other connections to it and on a damaged file.
    Result<void> reset() {
        sqlite3_db_config(m_db.handle(), SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr);
        auto const vacuumed = m_db.execute("VACUUM");
        sqlite3_db_config(m_db.handle(), SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
        return vacuumed;
    }

    struct Work {
        std::vector<Found const*> added;
        std::vector<std::pair<Found const*, std::int64_t>> changed;
        std::vector<std::int64_t> removed;
        bool empty() const { return added.empty() && changed.empty() && removed.empty(); }
    };

    static Work compare(std::vector<Found> const& found, Records indexed) {
        Work work;
        for (auto const& file : found) {
            auto const held = indexed.find(file.key);
            if (held == indexed.end()) {
                work.added.push_back(&file);
                continue;
            }
            Indexed const& was = held->second;
            if (was.size != file.size || was.modified != file.modified || was.size2 != file.size2 ||
                was.modified2 != file.modified2)
                work.changed.emplace_back(&file, was.id);
            indexed.erase(held);
        }
        for (auto const& [key, gone] : indexed)
            work.removed.push_back(gone.id);
        return work;
    }

    Result<void> apply(std::vector<Found> const& found, fs::path const& vorrel, Covered covered) {
        auto const work = compare(found, TRY(records(covered)));
        auto remove_file = TRY(m_db.prepare("DELETE FROM files WHERE id = ?1"));
        auto remove_text = TRY(m_db.prepare("DELETE FROM docs WHERE rowid = ?1"));
        auto add_file = TRY(m_db.prepare("INSERT INTO files(path, kind, size, modified, size2, modified2, "
                                         "timestamp, session_type) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
        auto update_file =
            TRY(m_db.prepare("UPDATE files SET size = ?2, modified = ?3, size2 = ?4, "
                             "modified2 = ?5, timestamp = ?6, session_type = ?7 WHERE id = ?1"));
        auto add_text = TRY(m_db.prepare("INSERT INTO docs(rowid, title, body) VALUES (?1, ?2, ?3)"));

        for (auto const id : work.removed) {
            TRY(remove_text.bind(1, id).run());
            TRY(remove_file.bind(1, id).run());
        }
        // A file changed just now keeps an impossible time, so the next search reads it again, until its
        // time has settled.
        std::int64_t const settled_before = platform::settled_before();
        auto recorded = [&](std::int64_t modified) { return modified < settled_before ? modified : -1; };
        auto write_text = [&](std::int64_t id, Content const& content) -> Result<void> {
            return add_text.bind(1, id).bind(2, content.title).bind(3, content.body).run();
        };
        std::vector<Found const*> reads;
        reads.reserve(work.changed.size() + work.added.size());
        for (auto const& [file, id] : work.changed)
            reads.push_back(file);
        reads.insert(reads.end(), work.added.begin(), work.added.end());
        Reader reader(std::move(reads), vorrel);
        for (auto const& [file, id] : work.changed) {
            Content const content = reader.next();
            TRY(update_file.bind(1, id)
                    .bind(2, file->size)
                    .bind(3, recorded(file->modified))
                    .bind(4, file->size2)
                    .bind(5, recorded(file->modified2))
                    .bind(6, static_cast<std::int64_t>(content.timestamp))
                    .bind(7, content.session_type)
                    .run());
            TRY(remove_text.bind(1, id).run());
            TRY(write_text(id, content));
        }
        for (auto const* file : work.added) {
            Content const content = reader.next();
            TRY(add_file.bind_blob(1, file->key)
                    .bind(2, static_cast<std::int64_t>(file->kind))
                    .bind(3, file->size)
                    .bind(4, recorded(file->modified))
                    .bind(5, file->size2)
                    .bind(6, recorded(file->modified2))
                    .bind(7, static_cast<std::int64_t>(content.timestamp))
                    .bind(8, content.session_type)
                    .run());
            TRY(write_text(sqlite3_last_insert_rowid(m_db.handle()), content));
        }
        return {};
    }

    Database& m_db;
    std::string const& m_owner;
};

Result<std::vector<Hit>> query_or_plain(Index& index, Database& db, std::string const& expression,
                                        std::size_t limit, fs::path const& vorrel) {
    auto hits = index.query(expression, limit, vorrel);
    if (hits || db.damaged() || db.failure() != SQLITE_ERROR)
        return hits;
    // The expression is built to parse; should the search language still refuse it, the user's text is
    // searched again as plain words.
    std::string plain = expression;
    for (char& c : plain)
        if (c == '"' || c == '*')
            c = ' ';
    auto again = index.query(match_expression(plain + " "), limit, vorrel);
    return again ? std::move(again) : Result<std::vector<Hit>>(std::vector<Hit>{});
}

Result<std::vector<Hit>> search_once(Database& db, fs::path const& file, std::string const& owner,
                                     fs::path const& vorrel, std::string const& expression, std::size_t limit,
                                     platform::ChangeWitness const* changes) {
    db = TRY(Database::open(file));
    // Another process (the command-line program beside the desktop one) may hold the write lock a while.
    sqlite3_busy_timeout(db.handle(), 10'000);
    // A rollback journal: a first build then writes each page once, where a write-ahead log would write it
    // twice (into the log, then into the database). Readers wait for a writer only while it commits.
    // Pages of 16 kB for a new index (an existing one keeps its own): the full-text index stores its
    // segments in pages of about 4 kB, and a first build writes a fifth fewer bytes and far fewer pages.
    TRY(db.execute("PRAGMA page_size = 16384"));
    TRY(db.execute("PRAGMA journal_mode = TRUNCATE"));
    // Derived data, built again whenever it is found damaged: no write waits for the disk. (A first build
    // flushing its tens of megabytes took longer than building them on a busy disk.) A program that dies
    // mid-write is still safe with the journal; only a crash of the whole system may damage the file.
    TRY(db.execute("PRAGMA synchronous = OFF"));
    // A first build writes every page of tens of megabytes; with room for them in memory it writes each once
    // rather than spilling and rewriting them as the full-text index merges its segments.
    TRY(db.execute("PRAGMA cache_size = -65536"));
    // Pages are read from the file mapped into memory instead of copied: a warm search of a few milliseconds
    // otherwise spends a good part of them copying the pages it reads.
    TRY(db.execute("PRAGMA mmap_size = 268435456"));
    // Taken before anything is looked at: a change from now on moves it, and the next search looks again.
    auto const seen = changes ? changes->changes_seen(platform::path_from_utf8(owner)) : std::nullopt;
    Index index(db, owner);
    bool const kept = TRY(index.prepare());
    if (seen && kept && TRY(index.compared_mark()) == seen) {
        // Nothing changed under the watched folders since every file was compared: the starting notes,
        // in folders the watch leaves out, are the only ones to compare.
        auto const found = TRY(Scan(vorrel).notes_only());
        TRY(index.refresh(found, Covered::Notes, vorrel));
        return query_or_plain(index, db, expression, limit, vorrel);
    }
    // The media folders are walked on a thread of their own while the documents are compared and
    // written: on a first build the walk of thousands of folders no longer comes before the first document.
    Result<std::vector<Found>> walked = std::vector<Found>{};
    std::thread walker([&walked, &vorrel] { walked = Scan(vorrel).media_only(); });
    struct Joined {
        std::thread& thread;
        ~Joined() {
            if (thread.joinable())
                thread.join();
        }
    } const joined{walker};
    auto const documents = TRY(Scan(vorrel).documents());
    TRY(index.refresh(documents, Covered::AllButMedia, vorrel));
    walker.join();
    auto const media = TRY(std::move(walked));
    TRY(index.refresh(media, Covered::Media, vorrel));
    if (seen)
        TRY(index.keep_compared_mark(*seen));
    return query_or_plain(index, db, expression, limit, vorrel);
}

} // namespace

std::string_view kind_name(Kind kind) {
    switch (kind) {
    case Kind::Session:
        return "session";
    case Kind::Direction:
        return "direction";
    case Kind::Media:
        return "media";
    case Kind::Note:
        return "note";
    }
    return "session";
}

Result<fs::path> index_file(platform::Environment const& environment, fs::path const& real_vorrel) {
    auto folder = TRY(platform::cache_folder(environment));
    return folder / "project-vorrel" / "search" /
           (text::hex_digest(platform::utf8_of(real_vorrel)) + ".sqlite");
}

Result<std::vector<Hit>> search_vorrel(platform::Environment const& environment, fs::path const& vorrel,
                                       std::string_view query, std::size_t limit,
                                       platform::ChangeWitness const* changes) {
    std::string const expression = match_expression(query);
    // A vorrel that is not there yet has nothing to find, and gets no index.
    if (expression.empty() || limit == 0 || !platform::can_examine(vorrel))
        return std::vector<Hit>{};
    auto const real = TRY(platform::canonical_path(vorrel));
    std::string const owner = platform::utf8_of(real);
    auto const file = TRY(index_file(environment, real));
    TRY(platform::create_folders(file.parent_path()));

    IndexSlot& slot = slot_of(file);
    std::lock_guard const held(slot.lock);
    for (int attempt = 0;; ++attempt) {
        Database db;
        auto hits = search_once(db, file, owner, vorrel, expression, limit, changes);
        if (hits || attempt > 0 || !db.damaged())
            return hits;
        // A damaged index is derived data: it is thrown away and built again.
        db = Database();
        remove_index_files(file);
    }
}

} // namespace vorrel::search
