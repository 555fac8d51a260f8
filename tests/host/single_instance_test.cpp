#include "host/single_instance.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorrel::host {

namespace {

using Role = SingleInstance::Role;

// Leaves a socket as a crash does: a child process binds and listens on the path and is killed.
void leave_stale_socket(QString const& path) {
    QByteArray const name = path.toLocal8Bit();
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), name.size());
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 1) != 0)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path) && timer.elapsed() < 10000)
        QThread::msleep(5);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(QFileInfo::exists(path)) << "the killed process left no socket";
}

// A second start, on a thread of its own: it waits for the answer that the instance gives from this thread.
Role claim_elsewhere(QString const& path, QByteArray const& token, QString* error = nullptr) {
    auto second = std::async(std::launch::async, [&] {
        SingleInstance other(path);
        Role const role = other.claim(token);
        if (error)
            *error = other.error();
        return role;
    });
    while (second.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return second.get();
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QCoreApplication::instance())
            application = std::make_unique<QCoreApplication>(argc, argv);
        ASSERT_TRUE(runtime.isValid());
        path = instance_socket_path(runtime.path(), QStringLiteral("/home/a"),
                                    QStringLiteral("/home/a/.local/share/p"));
    }

    static inline int argc = 1;
    static inline char name[] = "host_tests";
    static inline char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    QTemporaryDir runtime;
    QString path;
};

TEST_F(SingleInstanceTest, FirstStartBecomesTheInstanceAndALaterOneHandsItTheRequest) {
    for (bool const stale : {false, true}) {
        SCOPED_TRACE(stale ? "after a killed instance" : "no socket yet");
        if (stale)
            leave_stale_socket(path);
        SingleInstance first(path);
        ASSERT_EQ(first.claim(), Role::Primary) << first.error().toStdString();

        std::vector<QByteArray> requests;
        QObject::connect(&first, &SingleInstance::raise_requested,
                         [&](QByteArray const& token) { requests.push_back(token); });
        EXPECT_EQ(claim_elsewhere(path, "desk-42_TIME7"), Role::Secondary);
        EXPECT_EQ(claim_elsewhere(path, {}), Role::Secondary);
        // A token that is not one word of plain text is not passed on; the request still is.
        EXPECT_EQ(claim_elsewhere(path, "two words\nraise"), Role::Secondary);
        EXPECT_EQ(requests, (std::vector<QByteArray>{"desk-42_TIME7", {}, {}}));

        // Once released (the program is quitting), the next start becomes the instance.
        first.release();
        SingleInstance next(path);
        EXPECT_EQ(next.claim(), Role::Primary) << next.error().toStdString();
        next.release();
    }
}

TEST_F(SingleInstanceTest, AnInstanceThatDoesNotAnswerIsReportedNotDuplicated) {
    // A process holds the socket but never answers (stuck): the second start fails rather than starting
    // a second program on the same data.
    SingleInstance stuck(path);
    ASSERT_EQ(stuck.claim(), Role::Primary);
    auto second = std::async(std::launch::async, [&] {
        SingleInstance other(path);
        return std::pair(other.claim(), other.error());
    });
    // The event loop of this thread does not run while the other start waits.
    auto const [role, error] = second.get();
    EXPECT_EQ(role, Role::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("did not answer"))) << error.toStdString();
}

TEST_F(SingleInstanceTest, AStartWhileTheInstanceQuitsBecomesTheNextInstance) {
    // The instance stops answering as it quits and lets go of its socket a moment later: the start that
    // came in between takes over instead of failing or handing its request to a program about to end.
    SingleInstance quitting(path);
    ASSERT_EQ(quitting.claim(), Role::Primary);
    auto second = std::async(std::launch::async, [&] {
        SingleInstance other(path);
        return std::pair(other.claim(), other.error());
    });
    QThread::msleep(1200);
    quitting.release();
    auto const [role, error] = second.get();
    EXPECT_EQ(role, Role::Primary) << error.toStdString();
}

TEST(InstanceSocketPath, OneSocketForEachHomeAndDataFolder) {
    QString const a = instance_socket_path(QStringLiteral("/run/user/1000"), QStringLiteral("/home/a"),
                                           QStringLiteral("/home/a/.local/share/project-vorrel"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("/run/user/1000/project-vorrel-")));
    EXPECT_EQ(a, instance_socket_path(QStringLiteral("/run/user/1000/"), QStringLiteral("/home/a/"),
                                      QStringLiteral("/home/a/.local/share/project-vorrel")));
    EXPECT_NE(a, instance_socket_path(QStringLiteral("/run/user/1000"), QStringLiteral("/tmp/e2e-home"),
                                      QStringLiteral("/home/a/.local/share/project-vorrel")));
    EXPECT_NE(a, instance_socket_path(QStringLiteral("/run/user/1000"), QStringLiteral("/home/a"),
                                      QStringLiteral("/data/project-vorrel")));
    // A path a local socket can take on every system (108 bytes with its end).
    EXPECT_LT(a.toUtf8().size(), 80);
}

} // namespace

} // namespace vorrel::host
