// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up for the driver and book tests: engine tables, the default
// settings and a new game; input fed from a pipe whose write end is closed,
// so that the text ends in an end of input. EngineFixture puts the state back
// afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "driver/command.h"
#include "driver/engine.h"
#include "driver/input.h"
#include "driver/options.h"
#include "engine_fixture.h"
#include "tools/dev.h"

class DriverTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dev_init(1 << 20);
        char name[] = "velmarch";
        char* argv[] = {name, nullptr};
        parse_options(1, argv);
        new_game();
    }

    void TearDown() override {
        reset_input(STDIN_FILENO);
        if (read_fd_ >= 0) close(read_fd_);
        read_fd_ = -1;
        EngineFixture::TearDown();
    }

    // The reader's input becomes text, followed by the end of input.
    void feed(const std::string& text) {
        if (read_fd_ >= 0) close(read_fd_);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_LT(text.size(), 60000u) << "more than a pipe holds";
        ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fds[1]);
        read_fd_ = fds[0];
        reset_input(read_fd_);
    }

private:
    int read_fd_ = -1;
};
