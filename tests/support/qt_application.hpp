#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace vorrel::testing {

// One application for the whole test program, ended while the program still runs: ending it among the
// static destructors, after the dialogs' helpers are gone, crashes.
class QtApplication final : public ::testing::Environment {
  public:
    static QApplication& get() {
        if (!s_app) {
            // The dialogs need widgets but no screen.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            s_app = new QApplication(s_argc, s_argv);
        }
        return *s_app;
    }
    void TearDown() override {
        delete s_app;
        s_app = nullptr;
    }

  private:
    static inline int s_argc = 1;
    static inline char s_name[] = "vorrel_tests";
    static inline char* s_argv[] = {s_name, nullptr};
    static inline QApplication* s_app = nullptr;
};

[[maybe_unused]] inline auto* const qt_application_environment =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

inline QApplication& application() {
    return QtApplication::get();
}

// Runs the GUI thread's events until `done` holds; false when it did not within the time.
template <typename Predicate> bool events_until(Predicate done, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

} // namespace vorrel::testing
