#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vorrel::host {

// Where a command runs. Writing commands go to one writer thread, so they run one at a time in the order
// they arrive; reading commands run beside them on a small pool. (Window operations never come here: they
// run on the GUI thread, where the bridge receives them.)
enum class Lane { Writer, Reader };

class CallLanes {
  public:
    // Four readers: a window's first reads (its direction and its two summaries) all start at once, and a
    // reading call of another window still finds a free one.
    explicit CallLanes(int readers = 4);
    // Every accepted call still runs to its end, so a write that was queued is written whole; a call that is
    // waiting for the GUI thread (a dialog) is answered as cancelled, since the GUI thread is here, waiting.
    ~CallLanes();
    CallLanes(CallLanes const&) = delete;
    CallLanes& operator=(CallLanes const&) = delete;

    // Runs `work` on a lane and hands its answer to `answer` on the GUI thread, unless `receiver` is gone by
    // then: a window closed mid-command drops the answer and nothing else.
    void submit(Lane lane, std::function<std::string()> work, QObject* receiver,
                std::function<void(std::string)> answer);

    // From a lane: asks the GUI thread to start something that answers later (a dialog) and waits for the
    // answer without holding the GUI thread. Nothing when the lanes close first.
    template <typename T> std::optional<T> ask_main_thread(std::function<void(std::function<void(T)>)> start);

  private:
    void post_to_main(std::function<void()> job);

    // What the lanes post to the GUI thread is addressed to this: calls still queued when the lanes go are
    // dropped with it, so none runs against lanes that are gone.
    QObject m_context;
    QThreadPool m_writer;
    QThreadPool m_readers;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_closing = false;
};

template <typename T>
std::optional<T> CallLanes::ask_main_thread(std::function<void(std::function<void(T)>)> start) {
    // Shared with the GUI thread's side, which may answer after this side stopped waiting.
    struct State {
        std::optional<T> value;
    };
    auto state = std::make_shared<State>();
    post_to_main([this, state, start = std::move(start)] {
        start([this, state](T value) {
            std::lock_guard const lock(m_mutex);
            if (state->value)
                return;
            state->value = std::move(value);
            m_answered.notify_all();
        });
    });
    std::unique_lock lock(m_mutex);
    m_answered.wait(lock, [&] { return state->value.has_value() || m_closing; });
    return state->value;
}

} // namespace vorrel::host
