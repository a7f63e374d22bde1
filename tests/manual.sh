#!/bin/sh
# SPDX-FileCopyrightText: 2026 The poll authors
# SPDX-License-Identifier: MIT

# Renders the manual page as groff and man do; any warning fails.
set -u
page=$1
warnings=$(groff -man -ww -z "$page" 2>&1) || exit 1
warnings=$warnings$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) || exit 1
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
