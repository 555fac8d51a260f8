#include "host/file_picker.hpp"

#include "host/calls.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vorrel::host {

namespace {

// The folder of the files the user last chose, shared by every window while the program runs. Read and
// written on the GUI thread only, where every dialog lives.
QString& last_chosen_folder() {
    static QString folder;
    return folder;
}

// Where a dialog opens: the folder last chosen while it still exists, else the home folder (never the
// program's working folder, which means nothing to the user).
QString starting_folder() {
    QString const& last = last_chosen_folder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

} // namespace

Result<std::vector<std::filesystem::path>> WindowFilePicker::pick_files(std::string const& title) {
    using Names = QStringList;
    auto const chosen = m_lanes.ask_main_thread<Names>(
        [owner = m_owner, title = QString::fromStdString(title)](std::function<void(Names)> done) {
            if (!owner) {
                done({});
                return;
            }
            auto* dialog = new QFileDialog(owner, title, starting_folder());
            dialog->setFileMode(QFileDialog::ExistingFiles);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
                Names const chosen = result == QDialog::Accepted ? dialog->selectedFiles() : Names{};
                if (!chosen.isEmpty())
                    last_chosen_folder() = QFileInfo(chosen.front()).absolutePath();
                done(chosen);
            });
            // Closing the window takes its dialog with it; the command then goes on as if cancelled.
            QObject::connect(dialog, &QObject::destroyed, [done] { done({}); });
            dialog->open();
        });
    std::vector<std::filesystem::path> out;
    if (!chosen)
        return out;
    out.reserve(static_cast<std::size_t>(chosen->size()));
    for (auto const& name : *chosen)
        out.emplace_back(name.toStdString());
    return out;
}

} // namespace vorrel::host
