// SPDX-FileCopyrightText: 2026 The poll authors
// SPDX-License-Identifier: MIT

// Runs the built poll as a child process, feeds its standard input and
// collects what it writes, with a deadline on everything, so that a hang
// fails the test instead of stalling the suite.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace test {

// Where the child's standard output goes.
enum class Stdout {
    pipe,       // a pipe the test reads
    dev_full,   // /dev/full: every write fails with ENOSPC
    closed,     // no descriptor 1 at all
    no_reader,  // a pipe whose read end is already closed
};

// Where the child's standard input comes from.
enum class Stdin {
    pipe,       // a pipe the test writes and closes when asked
    endless,    // a pipe the test keeps filling with the input, over and over
    directory,  // a directory, so that every read fails with EISDIR
};

struct Options {
    Stdin in = Stdin::pipe;
    Stdout out = Stdout::pipe;
    bool ignore_sigpipe = false;  // start the child with SIGPIPE ignored
    bool terminal = false;        // descriptors 0, 1, 2 on a pseudo-terminal
    // Keep only this many bytes at the end of standard output.
    std::size_t keep_tail = std::string::npos;
    std::chrono::seconds deadline{20};
};

// How a finished child ended.
struct Outcome {
    std::string out;     // standard output; with terminal, all it shows
    std::string err;     // standard error; with terminal, empty
    std::string status;  // "exit N", "signal N" or "timed out"
};

class Child {
public:
    explicit Child(const Options &options = {});
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // Queues bytes for standard input; they are written while output is read.
    void send(std::string_view bytes);
    // Closes standard input once everything queued has been written.
    void close_input();
    // Closes the test's end of standard output: the reader goes away.
    void close_output();
    // Waits until standard output ends with `suffix`, and returns all output
    // so far; returns what came if the child ends or the deadline passes.
    std::string wait_for(std::string_view suffix);
    // True if the child ends within `grace`.
    bool ends_within(std::chrono::milliseconds grace);
    // Waits for the child to end, killing it at the deadline.
    Outcome finish();

private:
    bool pump(std::chrono::steady_clock::time_point until);
    void feed();
    static void drain(int &fd, std::string &into, std::size_t keep);

    Options options_;
    std::chrono::steady_clock::time_point deadline_;
    pid_t pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string pending_;
    std::string endless_;
    bool close_when_sent_ = false;
    Outcome outcome_;
    bool ended_ = false;
};

// Runs poll on `input` (closing its standard input afterwards) to the end.
Outcome run(std::string_view input, const Options &options = {});

}  // namespace test
