// SPDX-FileCopyrightText: 2026 The poll authors
// SPDX-License-Identifier: MIT

// poll: an interactive console poll. Shows a ballot of six parties, asks
// again and again which one the person prefers and counts each choice from
// 1 to 6 as a vote; once a choice is zero, negative or not a number (or
// input ends), ranks the parties by votes and prints each one's share of
// all votes as a whole percentage.

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

struct Partei {
    std::string nimi;
    // 64 bits, so that neither a count nor a count times 100 can overflow at
    // any volume of input a pipe can deliver.
    std::int64_t eelistusi;
};

constexpr int N = 6;

// Reports the failed operation with the system's reason and ends the
// program. _Exit rather than exit: exit would flush standard output once
// more and repeat the write that has just failed.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "poll: %s: %s\n", what, std::strerror(errno));
    std::_Exit(EXIT_FAILURE);
}

// Standard output is unbuffered (see main), so each piece is written with
// one call as it is made: the prompt is on screen before the program waits,
// and a failed write is noticed at once.
void write_out(std::string_view text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        fail("write error");
}

int next_byte()
{
    const int c = std::getchar();
    if (c == EOF && std::ferror(stdin) != 0)
        fail("read error");
    return c;
}

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
           c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Reads one choice as formatted input reads an int: white space is skipped,
// then an optional sign and the longest run of digits are taken, and the
// first byte after them is left for the next read. A number out of range
// yields the nearest limit, text that is no number yields 0; both mark the
// input failed. Returns nothing when no new choice can be had: at the end
// of input, or once the input has been marked failed.
std::optional<int> read_choice(bool &failed)
{
    if (failed)
        return std::nullopt;

    int c = next_byte();
    while (is_space(c))
        c = next_byte();
    if (c == EOF) {
        failed = true;
        return std::nullopt;
    }

    const bool negative = c == '-';
    if (c == '+' || c == '-')
        c = next_byte();

    // Anything above this is out of range whatever the sign; capping the
    // magnitude there keeps it from overflowing however many digits come.
    constexpr std::int64_t beyond_range = std::int64_t{INT_MAX} + 2;
    std::int64_t magnitude = 0;
    bool any_digit = false;
    for (; is_digit(c); c = next_byte()) {
        magnitude = std::min(magnitude * 10 + (c - '0'), beyond_range);
        any_digit = true;
    }
    if (c != EOF)
        std::ungetc(c, stdin);

    if (!any_digit) {
        failed = true;
        return 0;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT_MAX) {
        failed = true;
        return INT_MAX;
    }
    if (value < INT_MIN) {
        failed = true;
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int main()
{
    // Every line and the prompt must be out as soon as it is made; a buffer
    // would only add a flush to each.
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    // The party table, in ballot order: choice k is the party at k - 1.
    const std::array<std::string_view, N> nimetus = {
        "Reform", "IRL", "Sotsid", "Kesk", "Vaba", "EKRE",
    };
    std::array<Partei, N> parteid;
    for (int j = 0; j < N; ++j)
        parteid[j] = Partei{std::string(nimetus[j]), 0};

    // Voting, until a choice is not positive or no choice can be read. The
    // table keeps its order meanwhile, so the ballot's lines are made once.
    std::array<std::string, N> ballot;
    for (int j = 0; j < N; ++j)
        ballot[j] = std::to_string(j + 1) + ". " + parteid[j].nimi + "\n";
    std::int64_t kokku = 0;
    bool input_failed = false;
    for (;;) {
        for (const std::string &line : ballot)
            write_out(line);
        write_out("Keda eelistad (1..6)? ");

        const std::optional<int> choice = read_choice(input_failed);
        if (!choice) {
            // Input has ended, or was left failed, after the prompt: the
            // report starts on a line of its own.
            write_out("\n");
            break;
        }
        const int vastus = *choice;
        if (vastus <= 0)
            break;
        if (vastus > N) {
            std::fprintf(stderr, "Vale valik: %d\n", vastus);
            continue;
        }
        ++kokku;
        ++parteid[vastus - 1].eelistusi;
    }

    // Ranking, most votes first. Records are exchanged only when the
    // earlier one has strictly fewer votes, so ties keep ballot order.
    bool vahetatud = true;
    while (vahetatud) {
        vahetatud = false;
        for (int i = 1; i < N; ++i) {
            if (parteid[i - 1].eelistusi < parteid[i].eelistusi) {
                const Partei temp = parteid[i];
                parteid[i] = parteid[i - 1];
                parteid[i - 1] = temp;
                vahetatud = true;
            }
        }
    }

    // Report: each party's share, truncated to a whole percentage. With no
    // vote counted every share is 0.
    for (const Partei &partei : parteid) {
        const std::int64_t share =
            kokku == 0 ? 0 : partei.eelistusi * 100 / kokku;
        write_out(std::to_string(share) + "%\t" + partei.nimi + "\n");
    }
    return 0;
}
