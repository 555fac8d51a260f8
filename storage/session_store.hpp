#pragma once

#include "platform/result.hpp"
#include "platform/services.hpp"
#include "platform/walk.hpp"
#include "storage/session_format.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::storage {

struct SessionListEntry {
    std::string title;
    std::string file_name;
    std::string path;
    std::uint64_t timestamp = 0;
    std::string session_type;

    bool operator==(SessionListEntry const&) const = default;
};

struct NewSession {
    std::string title{};
    std::string session_type{};
    std::vector<SessionFieldInput> fields{};
    std::vector<MediaAttachment> media{};
};

// Writes each attachment's metadata, then the new document under sessions/, never over an existing one.
// Answers the document's full path.
Result<std::string> create_session(platform::Clock const& clock, std::filesystem::path const& vorrel,
                                   NewSession const& session);

// Every "*.md" entry of sessions/, newest first; equal times keep the folder's order. A missing sessions
// folder gives an empty list.
Result<std::vector<SessionListEntry>> list_sessions(std::filesystem::path const& vorrel);

// One session type text of the listing (as `list_sessions` answers it): how many entries carry it and the
// first of them in the listing's order.
struct SessionTypeSummary {
    std::string session_type;
    std::uint64_t count = 0;
    SessionListEntry newest;

    bool operator==(SessionTypeSummary const&) const = default;
};

// What a summary of the listing needs without holding every entry: one record per distinct type text, in
// the order each first occurs in the listing.
Result<std::vector<SessionTypeSummary>> summarize_sessions(std::filesystem::path const& vorrel);

struct SessionDocument {
    SessionListEntry entry;
    std::string text; // empty when the document could not be read
};

// The same listing with the text of each document as the listing read it, all held at once: for a small
// vorrel and for checks. The context pack visits the documents instead (`SessionDocuments::visit`).
Result<std::vector<SessionDocument>> list_session_documents(std::filesystem::path const& vorrel);

// An entry of the listing as its texts stand while a visitor looks at it.
struct SessionListView {
    std::string_view title;
    std::string_view file_name;
    std::string_view path;
    std::uint64_t timestamp = 0;
    std::string_view session_type;

    SessionListEntry owned() const {
        return {std::string(title), std::string(file_name), std::string(path), timestamp,
                std::string(session_type)};
    }
    static SessionListView of(SessionListEntry const& e) {
        return {e.title, e.file_name, e.path, e.timestamp, e.session_type};
    }
};

// Receives the documents of the listing one at a time, in its order.
class SessionDocumentVisitor {
  public:
    virtual ~SessionDocumentVisitor() = default;
    // How many documents follow; called once, before the first.
    virtual void count(std::size_t documents) = 0;
    // A document's entry and its text as read (empty when it could not be read or is not valid UTF-8);
    // both are valid only during the call.
    virtual void document(SessionListView const& entry, std::string_view text) = 0;
};

// Receives the entries of the listing alone, in its order.
class SessionEntryVisitor {
  public:
    virtual ~SessionEntryVisitor() = default;
    // How many entries follow and how many bytes their texts hold in all (title, file name, path and type
    // of each, as they will be handed over); called once, before the first. An answer written from them
    // can be given its room at once.
    virtual void count(std::size_t entries, std::size_t text_bytes) = 0;
    // Valid only during the call.
    virtual void entry(SessionListView const& entry) = 0;
};

// The documents of list_sessions, listed by name and put in order; each is read only when visited and
// handed over without being kept, so the context pack summarises thousands of them without holding them all.
class SessionDocuments {
  public:
    SessionDocuments();
    ~SessionDocuments();
    SessionDocuments(SessionDocuments&&) noexcept;
    SessionDocuments& operator=(SessionDocuments&&) noexcept;

    // Lists sessions/ (a missing folder lists nothing); the error is the system's text for the folder.
    static Result<SessionDocuments> list(std::filesystem::path const& vorrel);

    // Reads each document in order and hands it over. Never fails: a document that cannot be read lists
    // with its fallbacks.
    void visit(SessionDocumentVisitor& visitor) const;

    // The entries alone, in the listing's order, without the documents' texts. Each document is read once,
    // in the order the folder keeps them: for a folder of many thousands that is far cheaper for the file
    // system than the listing's order. Only titles and types are kept until the last is read.
    void visit_entries(SessionEntryVisitor& visitor) const;

  private:
    struct Listed {
        std::size_t offset = 0; // into m_names, where the name ends in a NUL character
        std::uint32_t length = 0;
        std::uint32_t stored = 0; // its place in the folder's own order
        platform::EntryType type = platform::EntryType::Unknown;
        std::uint64_t timestamp = 0;
    };
    struct Texts;
    class Reader;
    std::optional<platform::Folder> m_folder;
    std::string m_names;
    std::vector<Listed> m_listed; // in the listing's order
};

// Whether a session document's "## Evidence / Media" section cites the file at `media_path`, in either form
// it is written in: an entry's "- Path: " line (the host's) or a "- [name](path)" line (the page's).
bool cites_media(std::string_view document, std::string_view media_path);

// The sessions of the listing whose documents cite the file at `media_path`, in the listing's order.
Result<std::vector<SessionListEntry>> sessions_citing_media(std::filesystem::path const& vorrel,
                                                            std::string_view media_path);

Result<std::string> read_session_file(std::filesystem::path const& path);
Result<void> save_session_file(std::filesystem::path const& path, std::string_view content);
// The same for a document whose real location the scope rule found in `real_root`: reached through the
// folders it checked, so a folder swapped for a link meanwhile never leads the read or the write outside.
Result<std::string> read_session_file(std::filesystem::path const& real_root,
                                      std::filesystem::path const& real_path);
Result<void> save_session_file(std::filesystem::path const& real_root, std::filesystem::path const& real_path,
                               std::string_view content);
// Refuses anything whose extension is not exactly "md"; a path with nothing there is a success.
Result<void> delete_session_file(std::filesystem::path const& path);

// The title the listing shows for a document: its first line without every "# Session:" in it, trimmed.
// A view into the document for the usual line, else into `scratch`.
std::string_view listed_title(std::string_view document, std::string& scratch);

// The seconds in front of the first "-" of a session file name; 0 when they do not read as such.
std::uint64_t session_timestamp(std::string_view file_name);

} // namespace vorrel::storage
