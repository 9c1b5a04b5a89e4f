// The packed archive format: its writer, its reader and the backward
// decoding of compressed blocks.
#include "formats/archive.h"

#include <cstring>

#include "core/layout.h"

// Moves archive records between byte streams and the caller's buffers, unpacking compressed blocks
// on the way in. The free functions keep no state between calls: the position lives in the source
// or sink, so they must be called in the order the archive is laid out. read_block fetches a block
// and has decode_block expand it in the same buffer; check_blocks repeats that up to the end mark,
// while skip_blocks walks the same layout by lengths alone. An error returns at once and nothing
// is rewound.
size_t ArchiveBytesIn::read(uint8_t *dest, size_t n)
{
    if (n > left)
        n = left;
    if (n) {
        std::memcpy(dest, data, n);
        data += n;
        left -= n;
    }
    return n;
}

bool ArchiveBytesOut::write(const uint8_t *b, size_t n)
{
    bytes.insert(bytes.end(), b, b + n);
    return true;
}

RecordHeader RecordHeader::of_entry(const uint8_t *entry)
{
    RecordHeader h;
    std::memcpy(h.bytes, entry, record::HEAD_LEN);
    // Entry bytes 210-255 close up behind the first 13, so 13 + 46 bytes fill the 59-byte header.
    std::memcpy(h.bytes + record::AREA, entry + entry::AREA, entry::AREA_LEN);
    return h;
}

void RecordHeader::to_entry(uint8_t *entry) const
{
    std::memcpy(entry, bytes, record::HEAD_LEN);
    std::memcpy(entry + entry::AREA, bytes + record::AREA, entry::AREA_LEN);
}

namespace {

bool put_byte(ArchiveSink &out, uint8_t b) { return out.write(&b, 1); }

// Exactly n bytes, or EndOfFile.
ArchiveError take(ArchiveSource &in, uint8_t *dest, size_t n)
{
    return in.read(dest, n) == n ? ArchiveError::None : ArchiveError::EndOfFile;
}

} // namespace

bool write_flag(ArchiveSink &out, uint8_t flag) { return put_byte(out, flag); }
bool write_separator(ArchiveSink &out) { return put_byte(out, SEPARATOR); }
bool write_record_header(ArchiveSink &out, const RecordHeader &head) { return out.write(head.bytes, record::SIZE); }

bool write_block(ArchiveSink &out, const uint8_t *images, unsigned n)
{
    uint8_t header[block::HEADER_SIZE] = {};
    // The largest block, 32 images, gives 16384, which fits the 16-bit length. n must not be 0: a
    // zero length would read back as the end mark.
    put16(header + block::LEN, n * 512);
    header[block::SECS] = static_cast<uint8_t>(n);
    return out.write(header, sizeof header) && out.write(images, n * 512);
}

bool write_record_end(ArchiveSink &out)
{
    const uint8_t end_mark[2] = {0, 0};
    return out.write(end_mark, sizeof end_mark);
}

bool write_archive_end(ArchiveSink &out) { return put_byte(out, ARCHIVE_END); }

ArchiveError read_flag(ArchiveSource &in, uint8_t &flag)
{
    if (in.read(&flag, 1) != 1 || flag > COMPRESSED)
        return ArchiveError::UnknownFlag;
    return ArchiveError::None;
}

ArchiveError read_record_header(ArchiveSource &in, RecordHeader &head)
{
    return take(in, head.bytes, record::SIZE);
}

ArchiveError read_block(ArchiveSource &in, uint8_t *blocks, BlockHeader &head)
{
    // Cleared first, so after an early error the caller sees zeros and not the previous block's
    // figures.
    head = BlockHeader{};
    uint8_t raw[block::HEADER_SIZE];
    // The length is taken alone because an end mark is only these two bytes; asking for all five
    // would swallow the start of what follows the record.
    if (ArchiveError e = take(in, raw + block::LEN, 2); e != ArchiveError::None)
        return e;
    head.len = get16(raw + block::LEN);
    if (head.len == 0)
        return ArchiveError::None;
    if (ArchiveError e = take(in, raw + block::COMP_INFO, block::HEADER_SIZE - 2); e != ArchiveError::None)
        return e;
    head.comp_info = get16(raw + block::COMP_INFO);
    head.secs = raw[block::SECS];
    // Must come before the data is taken, since head.len bytes go straight into the buffer.
    if (head.len > BLOCK_BUFFER)
        return ArchiveError::BlockTooLarge;
    if (head.secs == 0 || head.secs > block::MAX_SECS)
        return ArchiveError::SectorCount;
    if (ArchiveError e = take(in, blocks, head.len); e != ArchiveError::None)
        return e;
    if (head.comp_info != 0 && !decode_block(blocks, head.len))
        return ArchiveError::CorruptBlock;
    return ArchiveError::None;
}

ArchiveError check_blocks(ArchiveSource &in, uint8_t *blocks, BlockHeader &head)
{
    for (;;) {
        // At the end mark e is None, so this one return serves both success and failure.
        if (ArchiveError e = read_block(in, blocks, head); e != ArchiveError::None || head.len == 0)
            return e;
    }
}

ArchiveError skip_blocks(ArchiveSource &in)
{
    for (;;) {
        uint8_t len[2];
        if (ArchiveError e = take(in, len, 2); e != ArchiveError::None)
            return e;
        unsigned left = get16(len);
        if (left == 0)
            return ArchiveError::None;
        // The length counts data only, so the three unread header bytes are added: a length of 512
        // skips 515 more bytes.
        left += block::HEADER_SIZE - 2;
        uint8_t scrap[512];
        while (left) {
            unsigned n = left < sizeof scrap ? left : static_cast<unsigned>(sizeof scrap);
            if (ArchiveError e = take(in, scrap, n); e != ArchiveError::None)
                return e;
            left -= n;
        }
    }
}

bool another_record(ArchiveSource &in)
{
    uint8_t b;
    return in.read(&b, 1) != 1 || b != ARCHIVE_END;
}

bool decode_block(uint8_t *blocks, unsigned block_len)
{
    // A block shorter than its trailer would put the trailer pointer before the buffer.
    if (block_len < block::TRAILER || block_len > BLOCK_BUFFER)
        return false;
    const uint8_t *trailer = blocks + block_len - block::TRAILER;
    int HL = get16(trailer);
    int DE = get16(trailer + 2);
    unsigned BC = get16(trailer + 4);
    // The source lies in the block's bytes below the trailer; the output
    // runs from DE down BC bytes and must stay inside the buffer.
    if (HL >= static_cast<int>(block_len) - block::TRAILER || DE >= static_cast<int>(BLOCK_BUFFER) || BC == 0 ||
        BC > static_cast<unsigned>(DE) + 1)
        return false;

    // Groups cost a control byte each, so the source always reaches higher
    // than the output: decoding straight in the buffer would overwrite
    // bytes before they are read. The bytes are read from a copy of the
    // block as it came from the archive instead.
    uint8_t source[BLOCK_BUFFER];
    std::memcpy(source, blocks, block_len);
    for (;;) {
        if (HL < 0)
            return false;
        // The low seven bits give the group's size: 3 copies three bytes, while 0 wraps to 127
        // after the first copy and so yields 128.
        uint8_t A = source[HL--] & 0x7F;
        for (;;) {
            if (HL < 0)
                return false;
            // DE needs no check here: BC is at most DE + 1 at the start, and both fall together.
            blocks[DE--] = source[HL--];
            // The total count ends decoding even in the middle of a group.
            if (--BC == 0)
                return true;
            uint8_t B = static_cast<uint8_t>(A - 1);
            A = B & 0x7F;
            if (B == 0)
                break;
        }
    }
}
