#pragma once

#include "platform/services.hpp"

#include <QPointer>
#include <QWidget>

namespace vorrel::host {

class CallLanes;

// The native multi-selection open dialog, for a command running on a lane: shown on the GUI thread as a
// modal dialog of the calling window (no filters; it opens in the folder last chosen, else the home folder)
// while the command waits for its answer.
// A window that is gone, or closes with the dialog open, answers as a cancel would: an empty list.
class WindowFilePicker final : public platform::FilePicker {
  public:
    WindowFilePicker(CallLanes& lanes, QPointer<QWidget> owner) : m_lanes(lanes), m_owner(std::move(owner)) {}
    Result<std::vector<std::filesystem::path>> pick_files(std::string const& title) override;

  private:
    CallLanes& m_lanes;
    QPointer<QWidget> m_owner;
};

} // namespace vorrel::host
