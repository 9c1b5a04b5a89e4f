// Scenario test support.
#include "support/scenario.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/diskette.h"
#include "platform/pcdrive.h"

// Builds and clears away what a menu test runs in: a scratch directory as C:, a session, a
// headless console and a blank disk in A:. The session must exist before new_disk, which clears
// the cache of the session's volume. Tests then feed keys to the console, read its screen, and
// reach disk bytes in place through entry_at.
void Scenario::SetUp()
{
    char tmpl[] = "/tmp/tarnwick-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    pc_dir = tmpl;
    pc_drives_reset(pc_dir);
    ses = std::make_unique<Session>(bay);
    con = std::make_unique<HeadlessConsole>(std::string());
    set_console(con.get());
    set_f2_handler(nullptr);
    new_disk();
}

void Scenario::TearDown()
{
    bay.close();
    // con goes with the fixture, so the console set in SetUp is withdrawn first.
    set_console(nullptr);
    std::string cmd = "rm -rf '" + pc_dir + "'";
    (void)!std::system(cmd.c_str());
}

MemoryDiskette &Scenario::new_disk(int cylinders, int heads)
{
    auto d = std::make_unique<MemoryDiskette>(cylinders, heads);
    disk = d.get();
    bay.insert(0, std::move(d), false);
    // Sectors cached from the last disk must not be taken for this one's.
    ses->vol.forget_cache();
    return *disk;
}

std::string Scenario::row(int y) const { return screen_line(y); }

std::string Scenario::screen() const
{
    std::string s;
    // Screen rows count from 1.
    for (int y = 1; y <= SCREEN_ROWS; ++y)
        s += screen_line(y) + "\n";
    return s;
}

std::vector<uint8_t> Scenario::read_pc_file(const std::string &name) const
{
    std::ifstream in(pc_path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Scenario::write_pc_file(const std::string &name, const std::vector<uint8_t> &bytes) const
{
    std::ofstream out(pc_path(name), std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Scenario::write_pc_file(const std::string &name, const std::string &text) const
{
    write_pc_file(name, std::vector<uint8_t>(text.begin(), text.end()));
}

uint8_t *Scenario::entry_at(unsigned n)
{
    return disk->sector_data(entry_track(n), entry_sector(n)) + entry_offset(n);
}
