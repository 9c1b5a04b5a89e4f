// Faults put into the C library calls of the platform tests, for the
// moments that a real fault cannot be had on demand: writes that are cut
// short, a close that fails, another program acting between an open and
// its lock, a folder on a FAT file system, the time of day. Each is set for a scope and
// affects this test program only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <time.h>

// While it lives, every write() and pwrite() hands over at most `most`
// bytes, as a write to a pipe, a socket or a nearly full disk may.
class ShortWrites {
public:
    explicit ShortWrites(size_t most);
    ~ShortWrites();
    ShortWrites(const ShortWrites &) = delete;
    ShortWrites &operator=(const ShortWrites &) = delete;
    // How many writes were cut short.
    static unsigned cut();
};

// While it lives, fclose() of the stream on `fd` closes it and then
// fails with EIO, as a close on a network file system that could not
// write the data out does.
class FailingClose {
public:
    explicit FailingClose(int fd);
    ~FailingClose();
    FailingClose(const FailingClose &) = delete;
    FailingClose &operator=(const FailingClose &) = delete;
    // Whether a close has failed.
    static bool happened();
};

// While it lives, the first flock() runs `act` before it locks.
class BeforeLock {
public:
    explicit BeforeLock(std::function<void()> act);
    ~BeforeLock();
    BeforeLock(const BeforeLock &) = delete;
    BeforeLock &operator=(const BeforeLock &) = delete;
};

// While it lives, statfs() of `folder` tells a FAT file system (whose
// times go in steps of 2 s), as a USB stick or an SD card has.
class FatFolder {
public:
    explicit FatFolder(const std::string &folder);
    ~FatFolder();
    FatFolder(const FatFolder &) = delete;
    FatFolder &operator=(const FatFolder &) = delete;
};

// While it lives, the time of day (CLOCK_REALTIME) stands still at `now`,
// so that what depends on how long ago something happened does not
// depend on how fast the test runs.
class ClockAt {
public:
    explicit ClockAt(const struct timespec &now);
    ~ClockAt();
    ClockAt(const ClockAt &) = delete;
    ClockAt &operator=(const ClockAt &) = delete;
};
