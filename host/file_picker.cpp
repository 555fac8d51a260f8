#include "host/file_picker.hpp"

#include "host/calls.hpp"

#include <QFileDialog>

namespace vorrel::host {

Result<std::vector<std::filesystem::path>> WindowFilePicker::pick_files(std::string const& title) {
    using Names = QStringList;
    auto const chosen = m_lanes.ask_main_thread<Names>(
        [owner = m_owner, title = QString::fromStdString(title)](std::function<void(Names)> done) {
            if (!owner) {
                done({});
                return;
            }
            auto* dialog = new QFileDialog(owner, title);
            dialog->setFileMode(QFileDialog::ExistingFiles);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
                done(result == QDialog::Accepted ? dialog->selectedFiles() : Names{});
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
