// SPDX-FileCopyrightText: 2026 The poll authors
// SPDX-License-Identifier: MIT

#include "child.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef POLL_PATH
#error "POLL_PATH must name the poll executable under test"
#endif

namespace test {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string &what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void close_fd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void set_nonblocking(int fd)
{
    if (fd >= 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) < 0)
        die("fcntl");
}

std::string describe(int status)
{
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_poll(const Options &options, int in, int out, int err)
{
    if (options.terminal) {
        ::setsid();
        ::ioctl(in, TIOCSCTTY, 0);
    }
    if (options.in == Stdin::directory)
        in = ::open("/", O_RDONLY | O_DIRECTORY);
    if (options.out == Stdout::dev_full)
        out = ::open("/dev/full", O_WRONLY);
    ::dup2(in, 0);
    if (options.out == Stdout::closed)
        ::close(1);
    else
        ::dup2(out, 1);
    ::dup2(err, 2);
    ::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    ::execl(POLL_PATH, "poll", static_cast<char *>(nullptr));
    ::_exit(127);
}

// A test run with descriptor 0, 1 or 2 closed would get it back from
// pipe() for one of the child's pipes, and the child's dup2 calls would
// then overwrite one with another. Holding them on /dev/null prevents that.
void hold_standard_descriptors()
{
    for (;;) {
        const int fd = ::open("/dev/null", O_RDWR);
        if (fd < 0)
            die("open /dev/null");
        if (fd > 2) {
            ::close(fd);
            return;
        }
    }
}

}  // namespace

Child::Child(const Options &options)
    : options_(options), deadline_(Clock::now() + options.deadline)
{
    // Writing to a child that has already ended must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    hold_standard_descriptors();

    int child_in = -1;
    int child_out = -1;
    int child_err = -1;
    std::array<int, 2> p{};
    if (options.terminal) {
        int master = -1;
        int slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) < 0)
            die("openpty");
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        out_fd_ = master;
        in_fd_ = ::fcntl(master, F_DUPFD_CLOEXEC, 0);
        child_in = child_out = child_err = slave;
    } else {
        if (::pipe2(p.data(), O_CLOEXEC) < 0)
            die("pipe");
        err_fd_ = p[0];
        child_err = p[1];
        if (::pipe2(p.data(), O_CLOEXEC) < 0)
            die("pipe");
        child_in = p[0];
        in_fd_ = p[1];
        if (options.out == Stdout::pipe || options.out == Stdout::no_reader) {
            if (::pipe2(p.data(), O_CLOEXEC) < 0)
                die("pipe");
            out_fd_ = p[0];
            child_out = p[1];
            // Closed before the child starts, so no write can ever succeed.
            if (options.out == Stdout::no_reader)
                close_fd(out_fd_);
        }
    }

    pid_ = ::fork();
    if (pid_ < 0)
        die("fork");
    if (pid_ == 0)
        exec_poll(options, child_in, child_out, child_err);

    close_fd(child_in);
    if (!options.terminal) {
        close_fd(child_out);
        close_fd(child_err);
    }
    set_nonblocking(in_fd_);
    set_nonblocking(out_fd_);
    set_nonblocking(err_fd_);
}

Child::~Child()
{
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    close_fd(in_fd_);
    close_fd(out_fd_);
    close_fd(err_fd_);
}

void Child::send(std::string_view bytes)
{
    if (options_.in == Stdin::endless)
        endless_ += bytes;
    else
        pending_ += bytes;
}

void Child::close_input() { close_when_sent_ = true; }

void Child::close_output() { close_fd(out_fd_); }

std::string Child::wait_for(std::string_view suffix)
{
    auto has_suffix = [&] {
        const std::string_view out = outcome_.out;
        return out.size() >= suffix.size() &&
               out.substr(out.size() - suffix.size()) == suffix;
    };
    while (!has_suffix() && !ended_ && pump(deadline_)) {
    }
    return outcome_.out;
}

bool Child::ends_within(std::chrono::milliseconds grace)
{
    const auto until = std::min(deadline_, Clock::now() + grace);
    while (!ended_ && pump(until)) {
    }
    return ended_;
}

Outcome Child::finish()
{
    while (!ended_ && pump(deadline_)) {
    }
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ended_ = true;
        outcome_.status = "timed out";
    }
    return outcome_;
}

// Writes what is queued for standard input, as much as the pipe takes now.
void Child::feed()
{
    if (in_fd_ < 0)
        return;
    if (options_.in == Stdin::endless && pending_.empty())
        while (pending_.size() < 65536 && !endless_.empty())
            pending_ += endless_;
    if (pending_.empty()) {
        if (close_when_sent_ && !options_.terminal)
            close_fd(in_fd_);
        return;
    }
    const ssize_t n = ::write(in_fd_, pending_.data(), pending_.size());
    if (n > 0) {
        pending_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN) {
        // The child no longer reads: what is left can never arrive.
        pending_.clear();
        endless_.clear();
        close_fd(in_fd_);
    }
}

// Reads what `fd` holds now into `into`, keeping at most `keep` bytes.
void Child::drain(int &fd, std::string &into, std::size_t keep)
{
    std::array<char, 65536> buf{};
    while (fd >= 0) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n > 0) {
            into.append(buf.data(), static_cast<std::size_t>(n));
            if (into.size() > keep)
                into.erase(0, into.size() - keep);
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            // End of file; EIO on a terminal whose other side has closed.
            close_fd(fd);
        }
    }
}

// One round of moving bytes to and from the child. Returns false once
// `until` has passed.
bool Child::pump(Clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - Clock::now());
    if (left.count() <= 0)
        return false;

    std::array<pollfd, 3> fds{{
        {in_fd_, POLLOUT, 0},
        {out_fd_, POLLIN, 0},
        {err_fd_, POLLIN, 0},
    }};
    if (pending_.empty() && endless_.empty())
        fds[0].fd = -1;
    // A short tick, so that the end of the child is seen soon after it comes.
    const int tick = static_cast<int>(std::min<long>(left.count(), 10));
    if (::poll(fds.data(), fds.size(), tick) < 0 && errno != EINTR)
        die("poll");

    feed();
    int status = 0;
    const bool exited = ::waitpid(pid_, &status, WNOHANG) == pid_;
    // Once the child has ended, no writer is left: these reads take its
    // output to the end.
    drain(out_fd_, outcome_.out, options_.keep_tail);
    drain(err_fd_, outcome_.err, std::string::npos);
    if (exited) {
        ended_ = true;
        outcome_.status = describe(status);
        close_fd(in_fd_);
    }
    return true;
}

Outcome run(std::string_view input, const Options &options)
{
    Child child(options);
    child.send(input);
    child.close_input();
    return child.finish();
}

}  // namespace test
