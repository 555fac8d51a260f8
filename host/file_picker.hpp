#pragma once

#include "platform/services.hpp"

namespace vorrel::host {

// The native multi-selection open dialog: no owner window, no filters, no starting folder.
class QtFilePicker final : public platform::FilePicker {
  public:
    Result<std::vector<std::filesystem::path>> pick_files(std::string const& title) override;
};

} // namespace vorrel::host
