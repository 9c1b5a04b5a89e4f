// Scenario test support: the program over a headless console with scripted
// keys, a disk in memory in drive A:, and a scratch directory as C:.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/headless_console.h"
#include "platform/memory_diskette.h"
#include "menus/session.h"

class Scenario : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the disk in drive A: with a blank one of this geometry.
    MemoryDiskette &new_disk(int cylinders = 80, int heads = 2);
    // Keys the program will read (headless conventions: "\r" Enter,
    // "\x1b[A" up, ...).
    void keys(const std::string &k) { con->add_keys(k); }
    // Everything printed so far, and the screen as it stands.
    const std::string &output() const { return con->output(); }
    std::string screen() const;
    std::string row(int y) const;
    // The scratch directory behind C: and a host path inside it.
    std::string pc_dir;
    std::string pc_path(const std::string &name) const { return pc_dir + "/" + name; }
    std::vector<uint8_t> read_pc_file(const std::string &name) const;
    void write_pc_file(const std::string &name, const std::vector<uint8_t> &bytes) const;
    void write_pc_file(const std::string &name, const std::string &text) const;

    // A directory entry of the disk in drive A: (1-based), in place.
    uint8_t *entry_at(unsigned n);

    // The session the menus run with, and its disk context.
    Session &session() { return *ses; }
    Volume &vol() { return ses->vol; }

    DriveBay bay;
    MemoryDiskette *disk = nullptr;
    std::unique_ptr<HeadlessConsole> con;
    std::unique_ptr<Session> ses;
};
