// SPDX-License-Identifier: GPL-3.0-or-later
// Capture-only search below the horizon, with stand-pat and check evasion.
#pragma once

#include "search/context.h"

// Fail-hard score for the window (alpha, beta) at search ply search_ply;
// p - 30000 when in check with no legal move. At the last ply of the per-ply
// tables (MAX_PLY - 1) it returns the static score clamped into the window.
int quiescence(SearchContext& ctx, int alpha, int beta);
