// SPDX-FileCopyrightText: 2026 The poll authors
// SPDX-License-Identifier: MIT

// Runs the built poll as a process and checks the exact bytes it writes to
// standard output and standard error, and its exact exit status.

#include "child.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::Child;
using test::Options;
using test::Outcome;
using test::Stdin;
using test::Stdout;

// The ballot and the prompt, as printed before every read.
const std::string kBallot =
    "1. Reform\n2. IRL\n3. Sotsid\n4. Kesk\n5. Vaba\n6. EKRE\n"
    "Keda eelistad (1..6)? ";

std::string ballots(int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += kBallot;
    return out;
}

const std::string kNoVotes =
    "0%\tReform\n0%\tIRL\n0%\tSotsid\n0%\tKesk\n0%\tVaba\n0%\tEKRE\n";
const std::string kAllReform =
    "100%\tReform\n0%\tIRL\n0%\tSotsid\n0%\tKesk\n0%\tVaba\n0%\tEKRE\n";
const std::string kAllIrl =
    "100%\tIRL\n0%\tReform\n0%\tSotsid\n0%\tKesk\n0%\tVaba\n0%\tEKRE\n";
const std::string kAllSotsid =
    "100%\tSotsid\n0%\tReform\n0%\tIRL\n0%\tKesk\n0%\tVaba\n0%\tEKRE\n";
const std::string kAllKesk =
    "100%\tKesk\n0%\tReform\n0%\tIRL\n0%\tSotsid\n0%\tVaba\n0%\tEKRE\n";

// One run of the poll on a fixed input: it prints the ballot `ballots`
// times, then `tail` (the report, and a line feed before it where input
// ended at the prompt).
struct Case {
    const char *name;
    std::string input;
    int ballots;
    std::string tail;
    std::string err{};
    std::string status = "exit 0";
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Dialogue : public testing::TestWithParam<Case> {};

TEST_P(Dialogue, WritesExactlyThis)
{
    const Case &c = GetParam();
    const Outcome got = test::run(c.input);
    EXPECT_EQ(got.out, ballots(c.ballots) + c.tail);
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.status, c.status);
}

std::string case_name(const testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

const std::vector<Case> kRanking = {
    {"typical_run", "1\n1\n4\n0\n", 4,
     "66%\tReform\n33%\tKesk\n0%\tIRL\n0%\tSotsid\n0%\tVaba\n0%\tEKRE\n"},
    {"zero_at_first_prompt", "0\n", 1, kNoVotes},
    {"single_vote_for_last_party", "6\n0\n", 2,
     "100%\tEKRE\n0%\tReform\n0%\tIRL\n0%\tSotsid\n0%\tKesk\n0%\tVaba\n"},
    {"one_vote_each", "1\n2\n3\n4\n5\n6\n0\n", 7,
     "16%\tReform\n16%\tIRL\n16%\tSotsid\n16%\tKesk\n16%\tVaba\n16%\tEKRE\n"},
    // An exchange on equal counts, or an unstable sort, puts Vaba first.
    {"ties_keep_ballot_order", "5 5 2 2 4 0\n", 6,
     "40%\tIRL\n40%\tVaba\n20%\tKesk\n0%\tReform\n0%\tSotsid\n0%\tEKRE\n"},
    // Needs several passes; a name that moved without its count shows here.
    {"records_move_whole", "6 6 3 3 3 1 0\n", 7,
     "50%\tSotsid\n33%\tEKRE\n16%\tReform\n0%\tIRL\n0%\tKesk\n0%\tVaba\n"},
    // 3/7 is 42.86: shares are truncated, not rounded.
    {"shares_truncate", "1 1 1 2 2 3 4 0\n", 8,
     "42%\tReform\n28%\tIRL\n14%\tSotsid\n14%\tKesk\n0%\tVaba\n0%\tEKRE\n"},
};
INSTANTIATE_TEST_SUITE_P(Ranking, Dialogue, testing::ValuesIn(kRanking),
                         case_name);

const std::vector<Case> kNumbers = {
    {"plus_sign", "+4\n0\n", 2, kAllKesk},
    {"plus_zero_ends", "+0\n4\n", 1, kNoVotes},
    {"negative_ends", "-3\n4\n", 1, kNoVotes},
    {"minus_zero_ends", "-0\n4\n", 1, kNoVotes},
    {"leading_zeros", "0004\n0\n", 2, kAllKesk},
    {"zeros_alone_end", "000\n4\n", 1, kNoVotes},
    // Empty lines are passed over without printing the ballot again.
    {"every_kind_of_white_space", " \t\v\f\r\n4\n\n\n \n0\n", 2, kAllKesk},
    {"several_choices_on_one_line", "3 3 0\n", 3, kAllSotsid},
    {"digits_then_letters", "3x\n4\n", 2, kAllSotsid},
    {"largest_int_is_no_party", "2147483647\n0\n", 2, kNoVotes,
     "Vale valik: 2147483647\n"},
    // The input is left failed: the 1 after it is never read.
    {"above_largest_int", "2147483648\n1\n", 2, "\n" + kNoVotes,
     "Vale valik: 2147483647\n"},
    {"far_above_largest_int", std::string(40, '9') + "\n1\n", 2,
     "\n" + kNoVotes, "Vale valik: 2147483647\n"},
    {"smallest_int_ends", "-2147483648\n1\n", 1, kNoVotes},
    {"below_smallest_int_ends", "-2147483649\n1\n", 1, kNoVotes},
    {"far_below_smallest_int_ends", "-" + std::string(40, '9') + "\n1\n", 1,
     kNoVotes},
    {"many_leading_zeros", std::string(100000, '0') + "2\n0\n", 2, kAllIrl},
};
INSTANTIATE_TEST_SUITE_P(Numbers, Dialogue, testing::ValuesIn(kNumbers),
                         case_name);

// Text that cannot begin a number reads as 0 and ends the voting at once,
// without the line feed that the end of input brings.
const std::vector<Case> kNotNumbers = {
    {"letter", "x\n4\n", 1, kNoVotes},
    {"full_stop", ".5\n", 1, kNoVotes},
    {"lone_plus", "+\n4\n", 1, kNoVotes},
    {"lone_minus", "-\n4\n", 1, kNoVotes},
    {"sign_then_letter", "+x4\n", 1, kNoVotes},
    {"sign_then_blank", "- 4\n", 1, kNoVotes},
    {"sign_at_end_of_input", "4 -", 2, kAllKesk},
    {"nul_byte", std::string(1, '\0') + "4\n", 1, kNoVotes},
    {"byte_above_ascii", "\xc3\xa4\n4\n", 1, kNoVotes},
    {"after_a_vote", "1\nviis\n", 2, kAllReform},
};
INSTANTIATE_TEST_SUITE_P(NotNumbers, Dialogue, testing::ValuesIn(kNotNumbers),
                         case_name);

// A choice above 6 counts for no party and not in the total.
const std::vector<Case> kNoSuchParty = {
    {"seven_then_a_vote", "7\n1\n0\n", 3, kAllReform, "Vale valik: 7\n"},
    {"leading_zeros_do_not_matter", "007\n0\n", 2, kNoVotes, "Vale valik: 7\n"},
    {"only_choices_above_six", "7 8 1000 0\n", 4, kNoVotes,
     "Vale valik: 7\nVale valik: 8\nVale valik: 1000\n"},
};
INSTANTIATE_TEST_SUITE_P(NoSuchParty, Dialogue, testing::ValuesIn(kNoSuchParty),
                         case_name);

// Input that ends where a choice is expected ends the voting; the report
// starts on a line of its own.
const std::vector<Case> kEndOfInput = {
    {"empty_input", "", 1, "\n" + kNoVotes},
    {"only_white_space", "\n \n\t", 1, "\n" + kNoVotes},
    {"after_a_vote", "1\n", 2, "\n" + kAllReform},
    {"last_number_without_line_end", "1 4", 3,
     "\n50%\tReform\n50%\tKesk\n0%\tIRL\n0%\tSotsid\n0%\tVaba\n0%\tEKRE\n"},
};
INSTANTIATE_TEST_SUITE_P(EndOfInput, Dialogue, testing::ValuesIn(kEndOfInput),
                         case_name);

// Standard input stays open: the program must show each prompt before it
// waits, and must end on "3x" without waiting for anything more.
TEST(Interactive, PromptsBeforeEachReadAndEndsOnTextWithoutWaiting)
{
    Child poll;
    EXPECT_EQ(poll.wait_for(kBallot), kBallot);
    EXPECT_FALSE(poll.ends_within(std::chrono::milliseconds(200)));

    poll.send("1\n");
    EXPECT_EQ(poll.wait_for(ballots(2)), ballots(2));

    poll.send("3x");
    const Outcome got = poll.finish();
    EXPECT_EQ(got.out, ballots(3) +
                           "50%\tReform\n50%\tSotsid\n0%\tIRL\n0%\tKesk\n"
                           "0%\tVaba\n0%\tEKRE\n");
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, "exit 0");
}

std::string as_on_terminal(const std::string &text)
{
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// At a terminal: one vote, then end of input (Ctrl-D) typed at the prompt.
TEST(Terminal, EndOfInputAtThePromptGivesTheReportOnItsOwnLine)
{
    Options options;
    options.terminal = true;
    Child poll(options);
    EXPECT_EQ(poll.wait_for(as_on_terminal(kBallot)), as_on_terminal(kBallot));

    poll.send("1\n");
    const std::string second = as_on_terminal(kBallot + "1\n" + kBallot);
    EXPECT_EQ(poll.wait_for(second), second);

    poll.send("\x04");
    const Outcome got = poll.finish();
    EXPECT_EQ(got.out, second + as_on_terminal("\n" + kAllReform));
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, "exit 0");
}

// A failed write stops the program at once with a diagnostic and status 1.
struct WriteFailure {
    const char *name;
    Options options;
    std::string err{};
    std::string status;
};

void PrintTo(const WriteFailure &c, std::ostream *os) { *os << c.name; }

Options with(Stdin in, Stdout out, bool ignore_sigpipe = false)
{
    Options options;
    options.in = in;
    options.out = out;
    options.ignore_sigpipe = ignore_sigpipe;
    return options;
}

class WriteError : public testing::TestWithParam<WriteFailure> {};

TEST_P(WriteError, StopsAtOnce)
{
    const WriteFailure &c = GetParam();
    Child poll(c.options);
    poll.send("1\n1\n4\n0\n");
    poll.close_input();
    const Outcome got = poll.finish();
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.status, c.status);
}

const std::vector<WriteFailure> kWriteFailures = {
    {"disk_full", with(Stdin::pipe, Stdout::dev_full),
     "poll: write error: No space left on device\n", "exit 1"},
    // A program that ignored the error would read votes for ever.
    {"disk_full_with_endless_input", with(Stdin::endless, Stdout::dev_full),
     "poll: write error: No space left on device\n", "exit 1"},
    {"output_closed", with(Stdin::pipe, Stdout::closed),
     "poll: write error: Bad file descriptor\n", "exit 1"},
    {"reader_gone_sigpipe_ignored",
     with(Stdin::endless, Stdout::no_reader, true),
     "poll: write error: Broken pipe\n", "exit 1"},
    // SIGPIPE keeps its default action, as for any filter.
    {"reader_gone", with(Stdin::endless, Stdout::no_reader), "", "signal 13"},
};
INSTANTIATE_TEST_SUITE_P(Output, WriteError, testing::ValuesIn(kWriteFailures),
                         [](const testing::TestParamInfo<WriteFailure> &info) {
                             return std::string(info.param.name);
                         });

// A failed write in the report is caught too: the reader goes away after
// the first prompt, so the report's first line cannot be written.
TEST(ReportWriteError, StopsAtOnce)
{
    Options options;
    options.ignore_sigpipe = true;
    Child poll(options);
    EXPECT_EQ(poll.wait_for(kBallot), kBallot);
    poll.close_output();
    poll.send("0\n");
    const Outcome got = poll.finish();
    EXPECT_EQ(got.err, "poll: write error: Broken pipe\n");
    EXPECT_EQ(got.status, "exit 1");
}

TEST(ReadError, StopsAtOnce)
{
    const Outcome got = test::run("", with(Stdin::directory, Stdout::pipe));
    EXPECT_EQ(got.out, kBallot);
    EXPECT_EQ(got.err, "poll: read error: Is a directory\n");
    EXPECT_EQ(got.status, "exit 1");
}

// Past 21,474,836 votes for one party, its count times 100 no longer fits
// in 32 bits; the share must stay exact. This run takes a while: each vote
// costs seven writes.
TEST(LargeCounts, ShareStaysExactPastThirtyTwoBits)
{
    std::string input;
    for (int i = 0; i < 21474837; ++i)
        input += "1\n";
    input += "0\n";
    Options options;
    options.keep_tail = kBallot.size() + kAllReform.size();
    options.deadline = std::chrono::seconds(900);
    const Outcome got = test::run(input, options);
    EXPECT_EQ(got.out, kBallot + kAllReform);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, "exit 0");
}

}  // namespace
