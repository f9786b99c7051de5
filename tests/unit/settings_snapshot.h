// SPDX-License-Identifier: GPL-3.0-or-later
// The settings are one record: a copy of it lets tests compare them and put
// them back for the other tests of the binary.
#pragma once

#include "driver/options.h"

struct SettingsSnapshot {
    Settings saved;

    static SettingsSnapshot take() { return {settings}; }
    void restore() const { settings = saved; }
};
