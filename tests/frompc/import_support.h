// Test support for the copy from the PC: running the import of one PC file
// with scripted keys and reading a stored file back from the disk in
// memory; bytes as text or hexadecimal come from formats/codec_bytes.h.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/chain.h"
#include "formats/codec_bytes.h"
#include "menus/copy_from_pc.h"
#include "platform/pcdrive.h"
#include "support/scenario.h"

inline std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The keys that take the details dialog's offer of BASIC for a .BAS and
// answer the case question, after the +D name.
inline std::string basic_keys(bool case_sensitive) { return std::string("X") + (case_sensitive ? "Y" : "N"); }

class Import : public Scenario {
protected:
    // Runs the import of the PC file `name` (in the current directory of
    // C:) with these keys; the import's result.
    int run_import(const std::string &name, const std::string &k)
    {
        keys(k);
        ffblk match;
        EXPECT_EQ(pc_findfirst(name.c_str(), &match), 0) << name;
        return copy_pc_to_spec(session(), match);
    }

    // The data of the file in entry n, along its chain (at most the
    // entry's sector count), as many bytes as `length` (all when -1).
    std::vector<uint8_t> file_data(unsigned n, long length = -1)
    {
        const uint8_t *e = entry_at(n);
        std::vector<uint8_t> out;
        int t = e[entry::FIRST_TRACK], s = e[entry::FIRST_SECTOR];
        for (unsigned i = 0; i < entry_sectors(e) && (t || s); ++i) {
            const uint8_t *d = disk->sector_data(t, s);
            out.insert(out.end(), d, d + SECTOR_DATA);
            t = d[LINK_TRACK];
            s = d[LINK_SECTOR];
        }
        if (length >= 0 && static_cast<size_t>(length) < out.size())
            out.resize(static_cast<size_t>(length));
        return out;
    }

    // The program lines of the BASIC file in entry n, by its header.
    std::vector<uint8_t> program(unsigned n)
    {
        std::vector<uint8_t> data = file_data(n, 9 + get16(entry_at(n) + entry::LENGTH));
        return std::vector<uint8_t>(data.begin() + 9, data.end());
    }

    // Imports `text` as the BASIC file PROG into entry 1 and gives its lines
    // (empty when no entry was written).
    std::vector<uint8_t> tokenise(const std::string &text, bool case_sensitive = false)
    {
        write_pc_file("PROG.BAS", text);
        EXPECT_EQ(run_import("PROG.BAS", "PROG\r" + basic_keys(case_sensitive)), 0);
        EXPECT_FALSE(con->keys_left());
        if (entry_at(1)[entry::TYPE] != KIND_BASIC)
            return {};
        return program(1);
    }
};

// What zmakebas makes of a text file as a raw program, or nothing when the
// tool is missing or refuses the text.
inline bool zmakebas_available() { return std::system("command -v zmakebas >/dev/null 2>&1") == 0; }
inline std::vector<uint8_t> zmakebas(const std::string &source, const std::string &dir)
{
    std::string out = dir + "/zmakebas.raw";
    std::string cmd = "zmakebas -r -o '" + out + "' '" + source + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return {};
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    std::remove(out.c_str());
    return bytes;
}

// Bytes as "00 0A ..." for failure messages.
inline std::string dump(const std::vector<uint8_t> &bytes)
{
    std::string s;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    return s;
}
