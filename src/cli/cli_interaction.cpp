// Reports of the core as one line each on standard error.
#include "cli/cli_interaction.h"

#include "cli/common.h"
#include "platform/diskette.h"
#include "formats/harmless_text.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Takes numbers only: callers join names on afterwards as strings, so the 160-byte buffer never
// has to hold text of unknown length. A fmt may use fewer than three numbers, as C ignores the
// surplus ones, or take them in another order by position, as in %3$u.
std::string format(const char *fmt, unsigned a, unsigned b = 0, unsigned c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

// The system's reason after a PC file's failure, when the core gave one.
std::string system_reason(unsigned err)
{
    // 0 means that no reason was given and adds nothing, so callers can append the result without
    // a test. Otherwise the text brings its own ": ".
    return err ? std::string(": ") + std::strerror(static_cast<int>(err)) : std::string();
}

// The drive's answer to a format or verify that failed, where it tells
// the user what to do: a write-protected image or an empty drive.
std::string drive_status(unsigned status)
{
    // Each text starts with ": " because it is joined to the end of a finished message; any other
    // status leaves that message as it is.
    switch (status) {
    case STATUS_WRITE_PROTECTED: return ": the image is write-protected";
    case STATUS_NO_DISK: return ": no disk in the drive";
    default: return "";
    }
}

} // namespace

// Only makes the words: no prefix, no newline and no change of state, which is why it can be
// static. What a, b, c and name hold depends on r.what, so a case here must read them in the order
// in which its reporter fills them.
std::string CliInteraction::reason(const Report &r)
{
    // No default: a Problem without its words here does not compile.
    switch (r.what) {
    case Problem::BadSector: return format("track %u, sector %u is corrupt", r.a, r.b);
    case Problem::BadTrack: return format("track %u is corrupt", r.a);
    case Problem::UnsupportedTrack: return format("track %u is unsupported", r.a);
    case Problem::NoDisk: return "no disk in the drive";
    case Problem::DiskChanged: return "the disk has changed";
    case Problem::MsdosDisk: return "an MS-DOS disk, not a +D/DISCiPLE disk";
    case Problem::WriteProtected: return "the image is write-protected";
    case Problem::ImpossibleReadTrack:
    case Problem::ImpossibleWriteTrack: return format("impossible track %u", r.a);
    case Problem::ImpossibleSector: return format("impossible sector %u", r.b);
    case Problem::ReadError:
        // The numbers arrive as track, sector, error but are worded with the error first, hence
        // the positions: a=5, b=3, c=16 gives "read error 16 on track 5, sector 3". A name, when
        // there is one, follows after a colon.
        return format("read error %3$u on track %1$u, sector %2$u", r.a, r.b, r.c) + (r.name.empty() ? "" : ": " + r.name);
    case Problem::WriteError:
        return format("write error %3$u on track %1$u, sector %2$u", r.a, r.b, r.c) + (r.name.empty() ? "" : ": " + r.name);
    case Problem::DiskFull: return "the disk is full";
    case Problem::EndOfFile: return "read past the end of the file";
    case Problem::ChainEnded: return "the file's sector chain ends early";
    case Problem::ChainCorrupt: return "the file's sector chain is corrupt";

    case Problem::DiskMapCorrupt: return "two files in use share a sector: the directory is corrupt";
    // A nonzero a says that the directory is the target's; with 0 the message ends in plain "the
    // directory is corrupt".
    case Problem::ChainOutsideMap:
        return "the sector chain of '" + trimmed_name(r.name.c_str()) + "' runs outside its map: the " +
               (r.a ? "target's " : "") + "directory is corrupt";
    // Here c is the drive's status, not a sector or an error number; drive_status() has words for
    // two values and adds nothing for the others.
    case Problem::FormatFailed: return format("formatting cylinder %u, side %u failed", r.a, r.b) + drive_status(r.c);
    case Problem::VerifyFailed: return format("verifying cylinder %u, side %u failed", r.a, r.b) + drive_status(r.c);

    case Problem::CannotOpenOutput: return r.name + ": cannot be made" + system_reason(r.a);
    // b tells what became of the half-written file: 0 adds the remark that it could not be
    // deleted, any other value leaves the system's reason alone.
    case Problem::CannotWritePc:
        return r.name + ": " + std::strerror(static_cast<int>(r.a)) +
               (r.b ? "" : " (and the incomplete file could not be deleted)");
    case Problem::ListingLineNumber: return format("a line number above 9999 (%u) ends the listing", r.a);

    case Problem::SnapshotRegistersLost: return "the saved stack pointer leaves the registers outside the snapshot";
    case Problem::SnapshotChainEnded: return "the snapshot's sector chain ends before its stack bytes";
    case Problem::SnapshotExportNoMemory: return format("not enough memory for a %uK snapshot", r.a);

    case Problem::FileExists: return "a file of that name is on the disk";
    case Problem::TooBigForHeader: return "longer than the 65535 bytes its header can hold (opentype can)";
    case Problem::UnaccountedBytes: return format("the PC file came %u bytes short of its size", r.a);
    case Problem::BasicNoMemory: return "not enough memory for the BASIC program";
    case Problem::BasicLineNumber: return "a line number above 9999";
    case Problem::OddQuotes: return format("an odd number of quotes in line %u", r.a);
    case Problem::BadNumber: return format("a bad number in line %u: ", r.a) + r.name;
    case Problem::NumberTooBig: return format("a number too big in line %u: ", r.a) + r.name;
    case Problem::NumberTooLong: return format("a number too long in line %u", r.a);
    case Problem::LineTooLong: return format("line %u is longer than the 1024-byte line buffer", r.a);
    case Problem::BasicText: return format("line %u of the text: ", r.a) + r.name;

    case Problem::SnapshotHeaderCut: return "the .Z80 file ends inside its headers";
    case Problem::SnapshotEndOfFile: return "the snapshot file ends early";
    case Problem::SnapshotCannotHandleZ80: return "a .Z80 file of a kind that cannot be read";
    case Problem::SnapshotCannotHandleSna: return "a .SNA file longer than a 48K one";
    case Problem::SnapshotInterface1: return "the Interface 1 ROM was paged in: the snapshot cannot be converted";
    case Problem::SnapshotSamram: return "SAMRAM was paged in: the snapshot cannot be converted";
    case Problem::SnapshotMgtRom: return "the MGT ROM was paged in: the snapshot cannot be converted";
    case Problem::SnapshotSpecialPaging: return "+2A/+3 special paging was on: the snapshot cannot be converted";
    case Problem::SnapshotTrDos: return "the TR-DOS ROM was paged in: the snapshot cannot be converted";
    case Problem::TapeNoHeader:
        return format("block %u has no header: copied as code", r.a) + " '" + trimmed_name(r.name.c_str()) + "'";
    case Problem::TapeOtherFlag:
        return format("block %u has flag %u: copied as code", r.a, r.b) + " '" + trimmed_name(r.name.c_str()) + "'";
    // b picks the words from the table: a=4, b=3 gives "block 4 has a wrong checksum: not copied".
    // The order of the table is therefore fixed by the numbers the reporter uses, and the first
    // three share one text.
    case Problem::TapeBlockDamaged: {
        static const char *const why[] = {"is damaged", "is damaged", "is damaged", "has a wrong checksum",
                                          "disagrees with its header's length", "is a header without data",
                                          "cannot be read"};
        // A b of 7 or more lies past the table and gets the general "is damaged"; the bound is
        // tested before the table is read.
        return format("block %u ", r.a) + (r.b < std::size(why) ? why[r.b] : why[0]) + ": not copied";
    }
    case Problem::TapeDirectoryFull: return "the directory is full";
    case Problem::TapeLibraryMissing: return "tapes cannot be read: libspectrum cannot be loaded (" + r.name + ")";
    case Problem::SnapshotImportNoMemory: return "not enough memory for the snapshot";
    case Problem::SnapshotPagesCorrupt: return "the .Z80 file's memory pages are corrupt";
    case Problem::SnapshotDataCorrupt:
        return format("the .Z80 file's compressed data are corrupt (a block decoded to %u bytes)", r.a);
    case Problem::SnapshotStackCorrupt: return "the saved stack pointer leaves the stack bytes outside the memory";

    case Problem::ArchiveNoMemory: return format("not enough memory (%uK needed)", r.a);
    case Problem::ArchiveCantOpen: return r.name + ": cannot be opened" + system_reason(r.a);
    case Problem::ArchiveCantWrite: return r.name + ": cannot be written" + system_reason(r.a);
    case Problem::ArchiveUnhandled: return "not a packed archive that can be unpacked";
    case Problem::ArchiveEnded: return "the archive ends inside a record";
    case Problem::BlockTooLarge: return format("a block of the archive is too long (%u bytes)", r.a);
    case Problem::BlockSectorCount: return format("a block of the archive yields %u sectors, not 1 to 32", r.a);
    case Problem::BlockCorrupt: return "a compressed block of the archive is corrupt";
    case Problem::PackChainEnded: return "the sector chain ends before the sector count is reached";
    case Problem::PackNoEndMarker: return "the sector chain runs on past the sector count";
    case Problem::TargetDirectoryCorrupt: return "two files in use share a sector: the target's directory is corrupt";
    case Problem::ReplaceFile: return "a file of that name is on the disk";
    case Problem::NoFreeEntry: return "no free directory entry";
    case Problem::RecordSectorCount: return "the archive's record holds more or fewer sectors than its count";
    case Problem::RecordHeaderMismatch:
        return "the header in its record differs from the first 9 bytes of its data: not unpacked";
    }
    // Reached only when r.what is none of the values above, so that this path returns a string
    // too.
    return "failed";
}

// Builds the line that all reports share: `what` is the image or the archive, `about` the file or
// the tape. An empty part is left out together with its colon, so with neither set the line is
// "tarnwick: text".
void CliInteraction::say_about(const std::string &what, const std::string &about, const std::string &text) const
{
    std::string line = "tarnwick: ";
    if (!what.empty())
        line += what + ": ";
    if (!about.empty())
        line += about + ": ";
    // The text joins the line before harmless() is applied, so a name inside a reason is covered
    // as well as one in the prefix. The newline is added afterwards, and fputs takes a '%' in a
    // name as plain text.
    line += text;
    // Names and paths are shown harmlessly: the bytes of a +D name can be
    // anything.
    std::fputs((harmless(line) + "\n").c_str(), stderr);
}

void CliInteraction::say(const std::string &text) const { say_about(image, file, text); }

// Puts the archive where say() puts the image; with no archive set that part is simply missing.
void CliInteraction::say_of_archive(const std::string &text) const { say_about(archive, file, text); }

namespace {
// One flag for the whole run, not one for each object: set_verbose() is static, and done() reads
// the same value whichever CliInteraction it is called on.
bool verbose = false;
}

void CliInteraction::set_verbose(bool on) { verbose = on; }

void CliInteraction::done(const std::string &text) const
{
    if (verbose)
        say(text);
}

// Goes through problem() rather than say(), so a failure that could have been retried still sets
// drive_down or counts in fulls. The answer is no, since a command has nobody to put the question
// to.
bool CliInteraction::retry(const Report &r)
{
    problem(r);
    return false;
}

// Keeps the state behind drive_failed() and full_disks(), then chooses whose name the line bears.
// A case that breaks goes on to the say() at the end; one that has printed its own line returns,
// so a report appears once.
void CliInteraction::problem(const Report &r)
{
    switch (r.what) {
    case Problem::DiskChanged:
    case Problem::WriteProtected:
    // Nothing in this class clears the flag again: one such report marks the object for the rest
    // of its life, so a loop over files can test it after each step.
    case Problem::NoDisk: drive_down = true; break;
    case Problem::DiskFull:
    case Problem::TapeDirectoryFull: ++fulls; break;
    case Problem::ArchiveUnhandled:
    case Problem::ArchiveEnded:
    case Problem::BlockTooLarge:
    case Problem::BlockSectorCount:
    case Problem::BlockCorrupt:
    case Problem::RecordSectorCount:
    case Problem::RecordHeaderMismatch:
        // These faults can be laid to the archive only when one is set; otherwise they fall
        // through to say() and name the image.
        if (!archive.empty()) {
            say_of_archive(reason(r));
            return;
        }
        break;
    case Problem::TapeNoHeader:
    case Problem::TapeOtherFlag:
    case Problem::TapeBlockDamaged:
        if (!tape.empty()) {
            // The tape's path takes the place of the file in hand, whatever set_file() last
            // stored: "tarnwick: IMAGE: TAPE: block 3 has a wrong checksum: not copied".
            say_about(image, tape, reason(r));
            return;
        }
        break;
    default: break;
    }
    say(reason(r));
}

bool CliInteraction::confirm(const Report &r)
{
    // The yes comes before anything is printed, so a forced replacement leaves no line from here.
    // Without force the refusal is told together with the option that lifts it.
    if (force)
        return true;
    say(reason(r) + " (--force replaces it)");
    return false;
}
