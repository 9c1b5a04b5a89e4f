// How the core asks and tells: the problems an operation meets, the
// questions it must have answered, through one interface that each front
// end implements (the menus with their screens, the commands with options
// and standard error).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// Everything the core reports. The parameters a report carries are named
// beside each; the front end renders the words.
enum class Problem : uint8_t {
    // Sector access (a: track code, b: sector, c: BIOS status).
    BadSector,           // a, b
    BadTrack,            // a
    UnsupportedTrack,    // a
    NoDisk,
    DiskChanged,         // asked: go on with the new disk?
    MsdosDisk,           // a changed disk turned out to be an MS-DOS disk
    WriteProtected,      // asked: try again?
    ImpossibleReadTrack, // a: cylinder
    ImpossibleWriteTrack, // a: cylinder
    ImpossibleSector,    // b
    ReadError,           // a, b, c; name: the system's reason, if the disk gives one
    WriteError,          // a, b, c; name: the same
    // Allocation and file chains.
    DiskFull,
    EndOfFile,           // a read past the file's length
    ChainEnded,          // a link of 0, 0 before the file's end
    ChainCorrupt,        // a link outside the file's map, to a sector met before, or past its count

    // The directory listing, the selection, erase, undelete, check, format.
    DiskMapCorrupt,      // two files in use share a sector
    ChainOutsideMap,     // name: a file in use whose chain runs to a sector outside its map; a: 1 on a target disk
    FormatFailed,        // a track side failed every attempt to format it (a: cylinder, b: head, c: last status)
    VerifyFailed,        // a formatted track side failed every attempt to verify it (a, b, c)

    // Copies to the PC: listings, code, Astrum text, snapshots out.
    CannotOpenOutput,    // name: the PC file, a: errno
    CannotWritePc,       // name: the PC file, a: errno, b: 1 when it was deleted
    ListingLineNumber,   // a: a line number above 9999
    // Snapshots out.
    SnapshotRegistersLost,   // the saved SP leaves the stack bytes outside the image
    SnapshotChainEnded,      // the chain ends before the stack bytes
    SnapshotExportNoMemory,  // a: 48 or 128

    // Copies from the PC: the tokeniser, code and text, snapshots in.
    FileExists,          // asked: replace the file `name` with the new one?
    TooBigForHeader,     // name: the new file, over 65535 bytes for its header
    UnaccountedBytes,    // a: bytes the source came short of its size
    BasicNoMemory,       // the tokenised program does not fit into memory
    BasicLineNumber,     // a line number above 9999
    OddQuotes,           // a: the line
    BadNumber,           // name: the number text, a: the line
    NumberTooBig,        // name: the number text, a: the line
    NumberTooLong,       // a: the line
    LineTooLong,         // a: the line
    BasicText,           // a BASIC text in zmakebas's form refused; name: why, a: the line of the text
    // Snapshots in.
    SnapshotHeaderCut,       // the .Z80 file ends inside its headers
    SnapshotEndOfFile,       // the file ends inside the .SNA header or the memory
    SnapshotCannotHandleZ80, // an additional header of another length
    SnapshotCannotHandleSna, // a .SNA file of neither length, or whose length does not fit its paged bank
    SnapshotInterface1,      // hardware a snapshot cannot hold
    SnapshotSamram,
    SnapshotMgtRom,
    SnapshotSpecialPaging,   // a +2A/+3 with special paging on
    SnapshotTrDos,           // a 128K .SNA with the TR-DOS ROM paged in
    SnapshotImportNoMemory,  // a: 1 for the 48K version 2 and 3 wording
    SnapshotPagesCorrupt,    // a page number out of order, repeated or unknown
    SnapshotDataCorrupt,     // a: the bytes the block decoded to
    SnapshotStackCorrupt,    // the saved SP leaves the stack bytes outside RAM
    // Tapes in.
    TapeNoHeader,        // name: the code file made, a: the block, which had no header
    TapeOtherFlag,       // name: the code file made, a: the block, b: its flag
    TapeBlockDamaged,    // name: the tape, a: the block, b: the TapeEvent
    TapeDirectoryFull,   // no entry left for the next file of the tape
    TapeLibraryMissing,  // name: why libspectrum, which reads tapes, cannot be opened

    // Packed archives: pack, unpack, view, copies between disks.
    ArchiveNoMemory,     // a: kilobytes the operation needs
    ArchiveCantOpen,     // name: the archive as shown (drive, directory, name), a: errno
    ArchiveCantWrite,    // name: as above, a: errno
    ArchiveUnhandled,    // unpacking: a flag above 1, or an empty archive (name: as above)
    ArchiveEnded,        // the archive ends inside a record
    BlockTooLarge,       // a: block_len
    BlockSectorCount,    // a: block_secs
    BlockCorrupt,        // a compressed block that cannot be decoded
    PackChainEnded,      // a chain ended before the entry's sector count
    PackNoEndMarker,     // a chain goes on after the entry's sector count
    TargetDirectoryCorrupt, // two files in use share a sector
    ReplaceFile,         // asked: name: the file of that name is to be replaced?
    NoFreeEntry,
    RecordSectorCount,   // a record yields more or fewer sectors than its count
    RecordHeaderMismatch, // name: the record's file, whose header copy is not the first 9
                          // bytes of its data: not unpacked
};

struct Report {
    Report(Problem p, unsigned pa = 0, unsigned pb = 0, unsigned pc = 0) : what(p), a(pa), b(pb), c(pc) {}
    Report(Problem p, std::string n, unsigned pa = 0, unsigned pb = 0) : what(p), a(pa), b(pb), name(std::move(n)) {}
    Problem what;
    unsigned a = 0, b = 0, c = 0;
    std::string name;
};

class Interaction {
public:
    virtual ~Interaction() = default;
    // A failure that may pass once the user acts (a changed disk, a
    // write-protected one): true to try again.
    virtual bool retry(const Report &r) = 0;
    // A failure the operation stops at, or a finding it goes on after.
    virtual void problem(const Report &r) = 0;
    // A yes/no question: true for yes.
    virtual bool confirm(const Report &r) = 0;
};
