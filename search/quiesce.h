// Capture-only search below the horizon, with stand-pat and check evasion.
#pragma once

int quiescence(int alpha, int beta);
