#include "host/file_picker.hpp"

#include <QFileDialog>

namespace vorrel::host {

Result<std::vector<std::filesystem::path>> QtFilePicker::pick_files(std::string const& title) {
    QStringList const chosen = QFileDialog::getOpenFileNames(nullptr, QString::fromStdString(title));
    std::vector<std::filesystem::path> out;
    out.reserve(static_cast<std::size_t>(chosen.size()));
    for (auto const& name : chosen)
        out.emplace_back(name.toStdString());
    return out;
}

} // namespace vorrel::host
