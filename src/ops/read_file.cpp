// A file's bytes along its chain, exactly as stored.
#include "ops/read_file.h"

#include <algorithm>
#include <cstring>

#include "core/chain.h"
#include "core/directory.h"
#include "core/files.h"
#include "formats/kinds.h"

// Reads a stored file by following its chain for as many bytes as its kind says it holds.
// read_file looks the entry up and passes it to read_entry_file, which gathers the pieces that
// read_entry_pieces delivers; the latter does the chain reading, with stored_length as the limit.
uint32_t stored_length(const EntryView &e)
{
    if (kind_has_header(e.kind()))
        return header::SIZE + e.length16();
    return e.kind() == KIND_OPENTYPE ? e.length() : static_cast<uint32_t>(e.sectors()) * SECTOR_DATA;
}

ReadResult read_file(Volume &v, unsigned entry_no, DiskFile &file)
{
    FileEntry e;
    if (stat_file(v, entry_no, e))
        return ReadResult::Failed;
    return read_entry_file(v, e.bytes.data(), file);
}

ReadResult read_entry_pieces(Volume &v, const uint8_t *entry_bytes, DiskFile &file,
                             const std::function<bool(const uint8_t *, size_t)> &take, size_t sectors_a_piece)
{
    // The entry is kept: the buffer is reused along the chain.
    uint8_t bytes[entry::SIZE];
    std::memcpy(bytes, entry_bytes, sizeof bytes);
    EntryView e(bytes);
    if (!e.in_use())
        return ReadResult::NoFile;

    // Cleared only once the entry is known to be in use: on NoFile the caller's `file` keeps what
    // it held.
    file = DiskFile{};
    file.type = e.type();
    std::memcpy(file.name.data(), bytes + entry::NAME, entry::NAME_LEN);
    const uint32_t length = stored_length(e);
    ChainReader in(v, e.sectors(), e.map(), length, length);
    if (in.start(e.first(), 0))
        return ReadResult::Failed;
    // In pieces: a damaged length ends with the chain, long before the
    // memory it claims.
    const size_t most = std::clamp<size_t>(sectors_a_piece, 1, MOST_SECTORS_A_PIECE) * SECTOR_DATA;
    uint8_t piece[MOST_SECTORS_A_PIECE * SECTOR_DATA];
    while (in.length) {
        const size_t n = std::min(static_cast<size_t>(in.length), most);
        if (in.read(piece, n) < n)
            return ReadResult::Failed;
        // A stop asked for by take also gives Read, so a caller that must tell it from a whole
        // read has to note it itself.
        if (!take(piece, n))
            return ReadResult::Read;
    }
    return ReadResult::Read;
}

// Pieces are appended, which relies on read_entry_pieces emptying `file` first; a DiskFile used
// before can be passed again.
ReadResult read_entry_file(Volume &v, const uint8_t *entry_bytes, DiskFile &file)
{
    return read_entry_pieces(
        v, entry_bytes, file,
        [&file](const uint8_t *bytes, size_t n) {
            file.data.insert(file.data.end(), bytes, bytes + n);
            return true;
        },
        MOST_SECTORS_A_PIECE);
}
