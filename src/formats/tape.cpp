// Tape files as +D/DISCiPLE files: libspectrum reads the blocks of a .TAP
// or .TZX, each standard header with its data block becomes a file of its
// type and other byte blocks become code files; files go back to a .TAP
// as header and data block pairs.
#include "formats/tape.h"

#include <dlfcn.h>
#include <libspectrum.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "formats/kinds.h"

namespace {

// A .TAP file: each block preceded by its length, low byte first.
namespace tap {
constexpr size_t LENGTH_FIELD = 2;
// The most bytes a block's length field counts, and so the most data a
// block holds beside its flag and checksum.
constexpr size_t MAX_BLOCK = 0xFFFF;
constexpr size_t MAX_BODY = MAX_BLOCK - tape_block::OVERHEAD;
} // namespace tap

// The most data a header can announce; a byte block with more than this
// between its flag and checksum is more than a ROM loader takes in.
constexpr size_t MAX_DATA = 0xFFFF;
// How far back from the end of a refused tape file the end of the last
// block that can be read is looked for: past one whole block of the
// longest kind a ROM loader reads (a TZX turbo block of MAX_DATA bytes,
// its flag and checksum, its 0x12 bytes of timings and its id).
constexpr size_t SCAN_BACK = 1 + 0x12 + MAX_DATA + tape_block::OVERHEAD;

// libspectrum reports its errors through a hook that prints on standard
// error by default; the reasons are given as values here instead.
libspectrum_error quiet(libspectrum_error error, const char *, va_list) { return error; }

// A member of Libspectrum named after what it points to in the library:
// `tape_alloc` is libspectrum_tape_alloc, of the type the header gives it.
#define LIBSPECTRUM_SYMBOL(name) decltype(&::libspectrum_##name) name = nullptr
#define LIBSPECTRUM_BIND(name) bind(name, "libspectrum_" #name)

// libspectrum opened by name, with the functions read here and its error
// hook; set up (its init, the quiet hook) once they are all found. The
// library's header gives the types; nothing is linked against it.
class Libspectrum {
public:
    // RTLD_NODELETE: closing the handle leaves the library mapped, as a
    // linked one stays, so what it and its own libraries (gcrypt) hold
    // from their set-up is not torn away under them at exit.
    explicit Libspectrum(const char *soname) : handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
    {
        if (!handle) {
            const char *e = dlerror();
            why = e ? e : std::string(soname) + ": cannot be opened";
            return;
        }
        LIBSPECTRUM_BIND(init);
        LIBSPECTRUM_BIND(error_function);
        LIBSPECTRUM_BIND(identify_file_raw);
        LIBSPECTRUM_BIND(identify_class);
        LIBSPECTRUM_BIND(tape_alloc);
        LIBSPECTRUM_BIND(tape_free);
        LIBSPECTRUM_BIND(tape_read);
        LIBSPECTRUM_BIND(tape_iterator_init);
        LIBSPECTRUM_BIND(tape_iterator_next);
        LIBSPECTRUM_BIND(tape_block_type);
        LIBSPECTRUM_BIND(tape_block_bits_in_last_byte);
        LIBSPECTRUM_BIND(tape_block_data_length);
        LIBSPECTRUM_BIND(tape_block_data);
        if (!why.empty())
            return;
        // What it sets up beyond the tape functions (a cryptography
        // library for signed snapshots) is not needed here, so its result
        // does not matter.
        init();
        *error_function = quiet;
    }
    // Why the library cannot be used (the loader's words); empty when it can.
    const std::string &failure() const { return why; }

    LIBSPECTRUM_SYMBOL(identify_file_raw);
    LIBSPECTRUM_SYMBOL(identify_class);
    LIBSPECTRUM_SYMBOL(tape_alloc);
    LIBSPECTRUM_SYMBOL(tape_free);
    LIBSPECTRUM_SYMBOL(tape_read);
    LIBSPECTRUM_SYMBOL(tape_iterator_init);
    LIBSPECTRUM_SYMBOL(tape_iterator_next);
    LIBSPECTRUM_SYMBOL(tape_block_type);
    LIBSPECTRUM_SYMBOL(tape_block_bits_in_last_byte);
    LIBSPECTRUM_SYMBOL(tape_block_data_length);
    LIBSPECTRUM_SYMBOL(tape_block_data);

private:
    // The symbol of this name, or the reason in `why` (the first missing
    // one is named).
    template <typename T> void bind(T &to, const char *name)
    {
        if (!why.empty())
            return;
        dlerror();
        void *at = dlsym(handle.get(), name);
        if (!at) {
            const char *e = dlerror();
            why = e ? e : std::string(name) + ": not found";
            return;
        }
        to = reinterpret_cast<T>(at);
    }

    struct Close {
        void operator()(void *h) const { dlclose(h); }
    };
    std::unique_ptr<void, Close> handle;
    std::string why;
    LIBSPECTRUM_SYMBOL(init);
    LIBSPECTRUM_SYMBOL(error_function);
};

#undef LIBSPECTRUM_SYMBOL
#undef LIBSPECTRUM_BIND

struct TapeFree {
    const Libspectrum *lib;
    void operator()(libspectrum_tape *t) const { lib->tape_free(t); }
};
using TapePtr = std::unique_ptr<libspectrum_tape, TapeFree>;

// The tape libspectrum reads from these bytes, or none when it refuses
// them. Bytes that libspectrum takes for a compressed file (by the
// signature it would unpack them by, whatever the type asked for) are no
// tape file and are refused before it unpacks them: a small file must not
// grow into any amount of memory.
TapePtr read_blocks(const Libspectrum &lib, std::span<const uint8_t> bytes, TapeKind kind)
{
    static const uint8_t nothing = 0;
    const uint8_t *data = bytes.empty() ? &nothing : bytes.data();
    libspectrum_id_t raw;
    libspectrum_class_t raw_class;
    if (lib.identify_file_raw(&raw, nullptr, data, bytes.size()) != LIBSPECTRUM_ERROR_NONE ||
        lib.identify_class(&raw_class, raw) != LIBSPECTRUM_ERROR_NONE || raw_class == LIBSPECTRUM_CLASS_COMPRESSED)
        return TapePtr(nullptr, TapeFree{&lib});
    TapePtr tape(lib.tape_alloc(), TapeFree{&lib});
    const libspectrum_id_t id = kind == TapeKind::Tap ? LIBSPECTRUM_ID_TAPE_TAP : LIBSPECTRUM_ID_TAPE_TZX;
    if (lib.tape_read(tape.get(), data, bytes.size(), id, nullptr) != LIBSPECTRUM_ERROR_NONE)
        tape.reset();
    return tape;
}

// What a block carries as far as a ROM loader goes: whole bytes it can
// read, a signal it cannot, or nothing to load (pauses, groups, loops,
// texts, archive and hardware information, stops).
enum class Carries { Bytes, Signal, Nothing };

Carries carries(const Libspectrum &lib, libspectrum_tape_block *b)
{
    switch (lib.tape_block_type(b)) {
    case LIBSPECTRUM_TAPE_BLOCK_ROM:
        return Carries::Bytes; // its length field is 16 bits
    case LIBSPECTRUM_TAPE_BLOCK_TURBO:
    case LIBSPECTRUM_TAPE_BLOCK_PURE_DATA:
        // The bytes matter, not the speed they were recorded at; a last
        // byte of fewer than 8 bits is no ROM byte, and these blocks'
        // 24-bit lengths allow more than a ROM loader takes in.
        return lib.tape_block_bits_in_last_byte(b) == 8 &&
                       lib.tape_block_data_length(b) <= MAX_DATA + tape_block::OVERHEAD
                   ? Carries::Bytes
                   : Carries::Signal;
    case LIBSPECTRUM_TAPE_BLOCK_PURE_TONE:
    case LIBSPECTRUM_TAPE_BLOCK_PULSES:
    case LIBSPECTRUM_TAPE_BLOCK_RAW_DATA:
    case LIBSPECTRUM_TAPE_BLOCK_GENERALISED_DATA:
    case LIBSPECTRUM_TAPE_BLOCK_RLE_PULSE:
    case LIBSPECTRUM_TAPE_BLOCK_PULSE_SEQUENCE:
    case LIBSPECTRUM_TAPE_BLOCK_DATA_BLOCK:
        return Carries::Signal;
    default:
        return Carries::Nothing;
    }
}

bool checksum_ok(std::span<const uint8_t> block)
{
    if (block.size() < tape_block::OVERHEAD)
        return false;
    uint8_t x = 0;
    for (uint8_t b : block)
        x ^= b;
    return x == 0;
}

bool is_header(std::span<const uint8_t> block)
{
    return block.size() == tape_block::HEADER_BLOCK && block[0] == tape_block::HEADER_FLAG &&
           block[1 + tape_header::TYPE] <= KIND_CODE - 1;
}

// The bytes between a block's flag and its checksum.
std::span<const uint8_t> body_of(std::span<const uint8_t> block)
{
    return block.subspan(1, block.size() - tape_block::OVERHEAD);
}

// The file of a standard header (its 17 bytes) and the body of its data
// block. A program keeps its auto-start line (32768 and up: none, as a
// value above 9999 is on the disk) and its length without variables; an
// array keeps both parameters (the first holds the array's name); code
// keeps its start address.
DiskFile file_of_pair(std::span<const uint8_t> hd, std::span<const uint8_t> body)
{
    const uint8_t code = hd[tape_header::TYPE];
    const uint16_t param1 = get16(hd.data() + tape_header::PARAM1);
    const uint16_t param2 = get16(hd.data() + tape_header::PARAM2);
    FileHeader h;
    switch (code + 1) {
    case KIND_BASIC:
        h.start = BASIC_START;
        h.prog_len = param2;
        h.auto_run = param1;
        break;
    case KIND_CODE:
        h.start = param1;
        break;
    default:
        h.start = param1;
        h.prog_len = param2;
        break;
    }
    std::array<uint8_t, entry::NAME_LEN> name;
    std::copy_n(hd.begin() + tape_header::NAME, entry::NAME_LEN, name.begin());
    return make_file(static_cast<uint8_t>(code + 1), name, h, body);
}

// The name of a block that came without a header: the tape's name, cut
// to leave room, then '.' and the block number.
std::array<uint8_t, entry::NAME_LEN> block_name(const std::string &tape_name, unsigned block)
{
    std::string number = std::to_string(block);
    number.insert(number.begin(), '.');
    std::string name = tape_name.substr(0, entry::NAME_LEN - std::min<size_t>(number.size(), entry::NAME_LEN)) + number;
    name.resize(entry::NAME_LEN, ' ');
    std::array<uint8_t, entry::NAME_LEN> out;
    std::copy_n(name.begin(), entry::NAME_LEN, out.begin());
    return out;
}

// A header waiting for its data block.
struct PendingHeader {
    unsigned block;
    std::span<const uint8_t> bytes;
};

// Turns the blocks libspectrum read into files and reasons, block by block.
class BlockReader {
public:
    BlockReader(const Libspectrum &library, TapeContents &contents, const std::string &name)
        : lib(library), out(contents), tape_name(name)
    {
    }

    void add(unsigned number, libspectrum_tape_block *b)
    {
        switch (carries(lib, b)) {
        case Carries::Nothing: return;
        case Carries::Signal: ++out.skipped; return;
        case Carries::Bytes: break;
        }
        const std::span<const uint8_t> block(lib.tape_block_data(b), lib.tape_block_data_length(b));
        if (pending && pair_with(number, block))
            return;
        if (!checksum_ok(block))
            out.items.push_back({TapeEvent::BadChecksum, number, 0, block.empty() ? uint8_t{0} : block[0], {}});
        else if (is_header(block))
            pending = PendingHeader{number, block};
        else
            code_file(number, block);
    }

    // The end of what was read: a header still waiting has no data, or
    // lost it to the damage at block `damaged` when that is not 0.
    void end(unsigned damaged)
    {
        if (damaged)
            out.items.push_back({TapeEvent::Damaged, damaged, pending ? pending->block : 0, 0, {}});
        else if (pending)
            out.items.push_back({TapeEvent::HeaderWithoutData, pending->block, 0, tape_block::HEADER_FLAG, {}});
    }

private:
    // The block after a header: true when it was taken as the header's
    // data (a file or the reason there is none); false when it is no data
    // block, which leaves the header without data.
    bool pair_with(unsigned number, std::span<const uint8_t> block)
    {
        const PendingHeader hd = *pending;
        pending.reset();
        const uint8_t flag = block.empty() ? 0 : block[0];
        if (!checksum_ok(block)) {
            out.items.push_back({TapeEvent::BadChecksum, number, hd.block, flag, {}});
            return true;
        }
        if (flag != tape_block::DATA_FLAG) {
            out.items.push_back({TapeEvent::HeaderWithoutData, hd.block, 0, tape_block::HEADER_FLAG, {}});
            return false;
        }
        const std::span<const uint8_t> header17 = body_of(hd.bytes);
        const std::span<const uint8_t> body = body_of(block);
        if (get16(header17.data() + tape_header::LENGTH) != body.size()) {
            out.items.push_back({TapeEvent::LengthMismatch, number, hd.block, flag, {}});
            return true;
        }
        out.items.push_back({TapeEvent::File, number, hd.block, flag, file_of_pair(header17, body)});
        return true;
    }

    void code_file(unsigned number, std::span<const uint8_t> block)
    {
        FileHeader h;
        h.start = DEFAULT_CODE_START;
        const TapeEvent event = block[0] == tape_block::DATA_FLAG ? TapeEvent::Headerless : TapeEvent::OtherFlag;
        out.items.push_back({event, number, 0, block[0],
                             make_file(KIND_CODE, block_name(tape_name, number), h, body_of(block))});
    }

    const Libspectrum &lib;
    TapeContents &out;
    const std::string &tape_name;
    std::optional<PendingHeader> pending;
};

void put_tap_block(std::vector<uint8_t> &out, uint8_t flag, std::span<const uint8_t> body)
{
    const size_t at = out.size();
    out.resize(at + tap::LENGTH_FIELD);
    put16(out.data() + at, static_cast<unsigned>(body.size() + tape_block::OVERHEAD));
    out.push_back(flag);
    uint8_t x = flag;
    for (uint8_t b : body) {
        out.push_back(b);
        x ^= b;
    }
    out.push_back(x);
}

// The tape header for a file of type 1 to 4 (by its file header) or
// opentype (h given as code of the data's length).
std::array<uint8_t, tape_header::SIZE> tape_header_of(const DiskFile &f, const FileHeader &h)
{
    std::array<uint8_t, tape_header::SIZE> hd{};
    hd[tape_header::TYPE] = h.type_code;
    std::copy(f.name.begin(), f.name.end(), hd.begin() + tape_header::NAME);
    put16(hd.data() + tape_header::LENGTH, h.length);
    switch (h.type_code + 1) {
    case KIND_BASIC:
        put16(hd.data() + tape_header::PARAM1, h.auto_run);
        put16(hd.data() + tape_header::PARAM2, h.prog_len);
        break;
    case KIND_CODE:
        put16(hd.data() + tape_header::PARAM1, h.start);
        put16(hd.data() + tape_header::PARAM2, TAPE_UNUSED_PARAM);
        break;
    default:
        put16(hd.data() + tape_header::PARAM1, h.start);
        put16(hd.data() + tape_header::PARAM2, h.prog_len);
        break;
    }
    return hd;
}

} // namespace

const char *const tape_library = TARNWICK_LIBSPECTRUM_SONAME;

namespace {

// The library the program was built against, opened at the first tape and
// kept; a static's set-up runs once even when threads race to it.
const Libspectrum &built_library()
{
    static const Libspectrum lib(tape_library);
    return lib;
}

} // namespace

TapeContents read_tape(std::span<const uint8_t> bytes, TapeKind kind, const std::string &tape_name,
                       const char *library)
{
    std::optional<Libspectrum> other;
    const Libspectrum &lib = std::strcmp(library, tape_library) == 0 ? built_library() : other.emplace(library);
    TapeContents out;
    if (!lib.failure().empty()) {
        out.unreadable = lib.failure();
        return out;
    }
    // A file libspectrum refuses whole is read up to the end of the last
    // block it can read: the blocks before the damage are still given.
    TapePtr tape = read_blocks(lib, bytes, kind);
    const bool damaged = !tape;
    for (size_t n = bytes.size(); !tape && n > 0 && bytes.size() - n < SCAN_BACK;)
        tape = read_blocks(lib, bytes.first(--n), kind);
    BlockReader reader(lib, out, tape_name);
    unsigned number = 0;
    if (tape) {
        libspectrum_tape_iterator it;
        for (auto *b = lib.tape_iterator_init(&it, tape.get()); b; b = lib.tape_iterator_next(&it))
            reader.add(++number, b);
    }
    reader.end(damaged ? number + 1 : 0);
    return out;
}

TapWritten write_tap(std::span<const DiskFile> files)
{
    TapWritten out;
    for (size_t i = 0; i < files.size(); ++i) {
        const DiskFile &f = files[i];
        const uint8_t kind = f.type & KIND_MASK;
        FileHeader h;
        const std::span<const uint8_t> body = f.body();
        if (kind == KIND_SNAP48 || kind == KIND_SNAP128) {
            out.refused.push_back({i, TapeRefusal::Snapshot});
            continue;
        }
        if (kind == KIND_OPENTYPE) {
            h.type_code = KIND_CODE - 1;
            h.length = static_cast<uint16_t>(f.data.size());
            h.start = DEFAULT_CODE_START;
        } else if (kind_row(kind).tape) {
            const auto fh = file_header(f);
            if (!fh || fh->type_code != kind - 1 || fh->length != body.size()) {
                out.refused.push_back({i, TapeRefusal::BadHeader});
                continue;
            }
            h = *fh;
        } else {
            out.refused.push_back({i, TapeRefusal::NotTapeType});
            continue;
        }
        if (body.size() > tap::MAX_BODY) {
            out.refused.push_back({i, TapeRefusal::TooLong});
            continue;
        }
        put_tap_block(out.bytes, tape_block::HEADER_FLAG, tape_header_of(f, h));
        put_tap_block(out.bytes, tape_block::DATA_FLAG, body);
    }
    return out;
}
