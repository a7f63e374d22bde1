// SPDX-FileCopyrightText: 2026 The poll authors
// SPDX-License-Identifier: MIT

/* The floor for poll's cost: for a stream of valid votes, one digit a line,
 * it makes the same write calls with the same bytes as poll and does
 * nothing else. Its report is right only for streams whose counts do not
 * rise along the ballot, such as the one bench/run.py feeds it. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char *const lines[] = {
    "1. Reform\n", "2. IRL\n", "3. Sotsid\n", "4. Kesk\n", "5. Vaba\n",
    "6. EKRE\n", "Keda eelistad (1..6)? ",
};
static const char *const names[] = {"Reform", "IRL", "Sotsid", "Kesk", "Vaba", "EKRE"};

static void put(const char *s, size_t n)
{
    if (write(1, s, n) != (ssize_t)n)
        _exit(1);
}

static void ballot(void)
{
    for (int i = 0; i < 7; ++i)
        put(lines[i], strlen(lines[i]));
}

int main(void)
{
    char buf[4096];
    long counts[6] = {0};
    long total = 0;
    ssize_t n;

    ballot();
    while ((n = read(0, buf, sizeof buf)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (buf[i] >= '1' && buf[i] <= '6') {
                ++counts[buf[i] - '1'];
                ++total;
                ballot();
            }
    put("\n", 1);
    for (int i = 0; i < 6; ++i) {
        char line[64];
        const long share = total ? counts[i] * 100 / total : 0;
        const int len = snprintf(line, sizeof line, "%ld%%\t%s\n", share, names[i]);
        put(line, (size_t)len);
    }
    return 0;
}
