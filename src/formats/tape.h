// Tape files (.TAP and .TZX, read with libspectrum) as the files a
// +D/DISCiPLE disk holds, and such files written as a .TAP. libspectrum
// is opened when the first tape is read, not at start-up: it brings a
// score of libraries that every other command would load for nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/layout.h"
#include "formats/basic.h" // BASIC_START: where a program lies
#include "formats/disk_file.h"

// A standard tape header: the 17 bytes between the flag 0x00 and the
// checksum of a header block.
namespace tape_header {
constexpr int TYPE = 0; // 0 program, 1 number array, 2 character array, 3 bytes
constexpr int NAME = 1; // 10 bytes
constexpr int LENGTH = 11;
constexpr int PARAM1 = 13; // program: auto-start line; bytes: start address
constexpr int PARAM2 = 15; // program: length without variables
constexpr int SIZE = 17;
} // namespace tape_header

// A block as the ROM saves it: the flag, the bytes, and a checksum that
// makes the XOR of all of them 0.
namespace tape_block {
constexpr uint8_t HEADER_FLAG = 0x00;
constexpr uint8_t DATA_FLAG = 0xFF;
constexpr size_t OVERHEAD = 2; // flag and checksum
constexpr size_t HEADER_BLOCK = tape_header::SIZE + OVERHEAD;
} // namespace tape_block

// Tape values the disk's fields are made from and given back as.
constexpr uint16_t TAPE_UNUSED_PARAM = 32768; // param2 of a bytes header
// The start address of code that comes without one: a data block without a
// header, and opentype data going to tape.
constexpr uint16_t DEFAULT_CODE_START = 32768;

enum class TapeKind { Tap, Tzx };

// What happened to one block (or pair) of the tape.
enum class TapeEvent {
    File,             // a header and its data block: one file
    Headerless,       // a data block (flag 0xFF) without a header: a code file
    OtherFlag,        // a block of another flag (or a flag-0 block that is no
                      // standard header): a code file of its bytes
    BadChecksum,      // the block's checksum is wrong: nothing from it
    LengthMismatch,   // the header's length disagrees with its data block:
                      // nothing from either
    HeaderWithoutData, // a header that no data block follows: nothing
    Damaged,          // libspectrum could not read the tape from here on
                      // (cut short, not such a tape at all, or compressed)
};

// One block's outcome. Blocks are counted from 1, every kind of block on
// the tape included (tzxlist counts the same blocks from 0). `block` is
// the block that gives the file or is at fault; `header_block` the header
// that goes with it, when there is one (0 otherwise). `flag` is the
// block's flag byte. `file` is there for File, Headerless and OtherFlag.
struct TapeItem {
    TapeEvent event = TapeEvent::File;
    unsigned block = 0;
    unsigned header_block = 0;
    uint8_t flag = 0;
    std::optional<DiskFile> file;
};

// The blocks of a tape in tape order, and how many blocks were skipped
// because a ROM loader could not read them: tones, pulses, recorded
// signals (direct recording, CSW), symbol-coded data, and byte blocks
// whose last byte has fewer than 8 bits or which hold more than 65535
// bytes between flag and checksum. Standard, turbo and pure data blocks
// are read whatever their timings: their bytes are what the disk holds.
// Blocks that carry no signal (pauses, groups, loops, texts, archive and
// hardware information) are neither read nor counted.
// When libspectrum cannot be opened no block is read: `unreadable` then
// holds the loader's reason, and there are no items.
struct TapeContents {
    std::vector<TapeItem> items;
    unsigned skipped = 0;
    std::string unreadable;
};

// The name libspectrum is opened by: the soname of the library the
// program was built against.
extern const char *const tape_library;

// Reads a tape file's bytes. `tape_name` (the PC file's name without its
// directory and extension) names the files of blocks without a header.
// `library` is the name libspectrum is opened by (opened once and kept
// for tape_library; opened for this call alone under any other name).
TapeContents read_tape(std::span<const uint8_t> bytes, TapeKind kind, const std::string &tape_name,
                       const char *library = tape_library);

// Why a file cannot go to tape.
enum class TapeRefusal {
    Snapshot,      // types 5 and 9
    TooLong,       // data of more than the 65533 bytes a .TAP block
                   // holds beside its flag and checksum
    NotTapeType,   // any other type but 1-4 and opentype
    BadHeader,     // types 1-4 whose header is missing, of another type,
                   // or of a length that is not the data's
};
struct RefusedFile {
    size_t index = 0; // in the files given
    TapeRefusal reason = TapeRefusal::NotTapeType;
};
struct TapWritten {
    std::vector<uint8_t> bytes;
    std::vector<RefusedFile> refused;
};

// Writes the files as a .TAP, a header block and a data block for each one
// a tape can hold, in the order given; opentype data go as bytes.
TapWritten write_tap(std::span<const DiskFile> files);
