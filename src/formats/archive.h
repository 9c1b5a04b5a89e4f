// The packed archive format: writing and reading its flag, file records,
// data blocks and end marks, and the decoding of compressed blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Byte 0 of an archive, and what stands before each further record and
// after the last one.
constexpr uint8_t PLAIN = 0, COMPRESSED = 1;
constexpr uint8_t SEPARATOR = 0x7E;
constexpr uint8_t ARCHIVE_END = 0x00;

// A file record's header: what the directory entry says of the file
// itself. Its data blocks follow, then the end mark 0x00 0x00.
namespace record {
constexpr int TYPE = 0;        // entry byte 0
constexpr int NAME = 1;        // entry bytes 1-10
constexpr int SECTORS_HI = 11; // entry bytes 11-12, high byte first
constexpr int SECTORS_LO = 12;
constexpr int AREA = 13;       // entry bytes 210-255
constexpr int HEAD_LEN = 13;   // entry bytes 0-12 come first
constexpr int SIZE = 59;
} // namespace record

// A data block's header; block_len data bytes follow. A block_len of 0 is
// the record's end mark and nothing else of the header follows it.
namespace block {
constexpr int LEN = 0;       // block_len, low byte first
constexpr int COMP_INFO = 2; // 0: stored; otherwise compressed
constexpr int SECS = 4;      // block_secs: sector images the block yields
constexpr int HEADER_SIZE = 5;
constexpr int TRAILER = 6;   // compressed: source end, destination end, count
constexpr int MAX_SECS = 32;
} // namespace block

// The buffer that holds one block: 32 sector images.
constexpr unsigned BLOCK_BUFFER = block::MAX_SECS * 512;

// Why an archive cannot be read on.
enum class ArchiveError : uint8_t {
    None,
    EndOfFile,      // the archive ends (or a read comes up short) inside a record
    UnknownFlag,    // byte 0 is neither PLAIN nor COMPRESSED, or missing
    BlockTooLarge,  // block_len above BLOCK_BUFFER
    SectorCount,    // block_secs outside 1 to 32
    CorruptBlock,   // a compressed block that would decode outside its bytes
};

// Where an archive's bytes come from and go to.
class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;
    // Up to n bytes into dest; how many were read (fewer at the end).
    virtual size_t read(uint8_t *dest, size_t n) = 0;
};
class ArchiveSink {
public:
    virtual ~ArchiveSink() = default;
    // False when the bytes could not all be written.
    virtual bool write(const uint8_t *bytes, size_t n) = 0;
};

// An archive in memory.
class ArchiveBytesIn : public ArchiveSource {
public:
    ArchiveBytesIn(const uint8_t *bytes, size_t size) : data(bytes), left(size) {}
    size_t read(uint8_t *dest, size_t n) override;

private:
    const uint8_t *data;
    size_t left;
};
class ArchiveBytesOut : public ArchiveSink {
public:
    bool write(const uint8_t *bytes, size_t n) override;
    std::vector<uint8_t> bytes;
};

// A record's 59-byte header, its fields by name.
struct RecordHeader {
    uint8_t bytes[record::SIZE] = {};

    // The header of the file whose 256-byte directory entry this is.
    static RecordHeader of_entry(const uint8_t *entry);
    // Fills the entry's type, name, sector count and type-specific area;
    // the first sector and the map are left to the caller.
    void to_entry(uint8_t *entry) const;

    uint8_t type() const { return bytes[record::TYPE]; }
    // The 10 name characters, padding included.
    std::string name() const { return std::string(reinterpret_cast<const char *>(bytes + record::NAME), 10); }
    unsigned sectors() const { return bytes[record::SECTORS_HI] << 8 | bytes[record::SECTORS_LO]; }
    // The type-specific area: byte k is entry byte 210 + k.
    const uint8_t *area() const { return bytes + record::AREA; }
};

// A block's header as far as it was read: len 0 is the end mark.
struct BlockHeader {
    unsigned len = 0;
    unsigned comp_info = 0;
    unsigned secs = 0;
};

// Writing: the flag, then each record (a separator before all but the
// first), its header, its stored blocks and its end mark, then the end of
// the archive. False when the sink failed.
bool write_flag(ArchiveSink &out, uint8_t flag);
bool write_separator(ArchiveSink &out);
bool write_record_header(ArchiveSink &out, const RecordHeader &head);
// A stored block of n sector images (1 to 32), 512 bytes each.
bool write_block(ArchiveSink &out, const uint8_t *images, unsigned n);
bool write_record_end(ArchiveSink &out);
bool write_archive_end(ArchiveSink &out);

// Reading, in the same order.
ArchiveError read_flag(ArchiveSource &in, uint8_t &flag);
ArchiveError read_record_header(ArchiveSource &in, RecordHeader &head);
// The next block of a record into `blocks` (BLOCK_BUFFER bytes), decoded
// when compressed: its sector images then lie from offset 0, head.secs of
// them. head.len 0 is the record's end mark. Every field is checked before
// it is used, so a refused block is never read past the buffer's end nor
// decoded outside it; `head` holds what was read, for the report. A stored
// block shorter than its sectors leaves the rest of the buffer as it was.
ArchiveError read_block(ArchiveSource &in, uint8_t *blocks, BlockHeader &head);
// Reads every block of a record up to its end mark, as read_block does.
ArchiveError check_blocks(ArchiveSource &in, uint8_t *blocks, BlockHeader &head);
// Steps over a record's blocks and its end mark without looking into them
// (viewing does not check or decode blocks).
ArchiveError skip_blocks(ArchiveSource &in);
// After a record: true when another follows (any byte but ARCHIVE_END,
// also none at all, which the next record's first read then reports).
bool another_record(ArchiveSource &in);

// Decodes the compressed block held in blocks[0 .. block_len - 1] (the
// block buffer, BLOCK_BUFFER bytes): its sector images then start at
// offset 0. False, with the buffer's contents undefined, when the trailer
// or a group would reach outside the block's bytes or the buffer.
bool decode_block(uint8_t *blocks, unsigned block_len);
