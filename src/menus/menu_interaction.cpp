// The texts of the core's reports and questions as the menus show them.
#include "menus/menu_interaction.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "console/console.h"
#include "menus/prompts.h"

namespace {

// A yes/no question in the prompt form that removes its own lines.
bool yes(const char *question) { return (errorp(question, 0) | 0x20) == 'y'; }

// A message and a key.
void told(const char *text)
{
    // The text is not used as a format, so a percent sign in it needs no doubling.
    cputs(text);
    getch();
}

// A message with printf-style fields, and a key.
__attribute__((format(printf, 1, 2))) void toldf(const char *fmt, ...)
{
    // The list is closed before the key wait, so nothing of it is left open however that wait
    // ends.
    va_list ap;
    va_start(ap, fmt);
    vcprintf(fmt, ap);
    va_end(ap);
    getch();
}

} // namespace

// The text may lie in strerror's own buffer, which a later call can overwrite, so use it or copy
// it before asking for another.
const char *reason(unsigned error) { return std::strerror(error ? static_cast<int>(error) : EIO); }

// The text is built backwards from the end of the buffer: digits, then blanks up to three places,
// then the backspaces in front. For 7 that makes three backspaces, two blanks and "7", six
// characters in all.
void progress_figure(unsigned percent)
{
    // Formatted by hand: a copy shows one for every sector it moves.
    char text[3 + 10];
    // Thirteen bytes hold the three backspaces and the ten digits that the largest 32-bit value
    // needs.
    char *const end = text + sizeof text;
    char *p = end;
    // The test comes after the first digit, so 0 still gives one.
    do {
        *--p = static_cast<char>('0' + percent % 10);
        percent /= 10;
    } while (percent != 0);
    while (end - p < 3)
        *--p = ' ';
    // At most ten digits were stored, so at least three bytes are left in front of them.
    p -= 3;
    std::memcpy(p, "\b\b\b", 3);
    // The length is passed because the text has no terminating zero.
    console().write(p, static_cast<size_t>(end - p));
}

// Only a count of exactly 1 takes the singular: 0 gives "0 files copied".
void tell_tally(const CopyTally &t)
{
    toldf("\n%u file%s copied, %u skipped, %u failed.\nPress any key.", t.copied, t.copied == 1 ? "" : "s", t.skipped,
          t.failed);
}

// The word in `done` goes in as it stands after the count, so it has to be a participle such as
// "erased" or "packed".
void tell_done(unsigned files, const char *done)
{
    toldf("\n%u file%s %s.\nPress any key.", files, files == 1 ? "" : "s", done);
}

// Only the two problems with a case here are questions. Any other is told through problem() and
// answered with no, so the caller gives up.
bool MenuInteraction::retry(const Report &r)
{
    switch (r.what) {
    case Problem::DiskChanged: return yes("Disk has changed. Ignore (Y/N)?\n");
    case Problem::WriteProtected: return yes("\nDisk is write-protected. Try again (Y/N)?\n");
    default: problem(r); return false;
    }
}

// Passes what it does not ask itself to retry(), which passes the rest to problem(). As problem()
// sends the four question kinds back to these two methods, each of those kinds must keep its own
// case in the method it is sent to, or the calls would go round without end.
bool MenuInteraction::confirm(const Report &r)
{
    switch (r.what) {
    // Copies from the PC.
    case Problem::FileExists: return yes("File already exists. Overwrite (Y/N)?\n");
    // Packed archives: pack, unpack, view, copies between disks.
    case Problem::ReplaceFile: {
        char question[64];
        std::snprintf(question, sizeof question, "'%s' already exists. Overwrite (Y/N)?\n", r.name.c_str());
        return yes(question);
    }
    default: return retry(r);
    }
}

// What r.a, r.b and r.c hold depends on r.what: r.a is a track in the disk errors, an errno value
// in the PC file errors and a line number in the BASIC ones. The switch has no default, so a
// Problem without a case here would pass without a word.
void MenuInteraction::problem(const Report &r)
{
    switch (r.what) {
    case Problem::BadSector: errorpf("Track %u, sector %u is corrupt.", r.a, r.b); break;
    case Problem::BadTrack: errorpf("Track %u is corrupt.", r.a); break;
    case Problem::UnsupportedTrack: errorpf("Track %u is unsupported.", r.a); break;
    case Problem::NoDisk: errorp("No disk in drive.\n", 1); break;
    case Problem::MsdosDisk: errorp("This is a MSDOS disk, not a spectrum disk!", 1); break;
    case Problem::ImpossibleReadTrack: errorpf("Impossible track:%u", r.a); break;
    case Problem::ImpossibleWriteTrack: errorpf("Impossible track :%u", r.a); break;
    case Problem::ImpossibleSector: errorpf("Impossible sector :%u", r.b); break;
    case Problem::ReadError: errorpf("biosdisk read error number %u on track %u sector %u.", r.c, r.a, r.b); break;
    case Problem::WriteError: errorpf("biosdisk write error number %u on track %u sector %u.", r.c, r.a, r.b); break;
    case Problem::DiskFull: told("\nDisk is full.\nPress any key."); break;
    case Problem::EndOfFile: told("\nEnd of file!\nPress any key."); break;
    case Problem::ChainEnded: told("\nEnd of File error!\nPress any key."); break;
    case Problem::ChainCorrupt: told("\nFile FAT is corrupt.\nPress any key."); break;

    // The directory listing, the selection, erase, undelete, check, format.
    // A chain outside its map is refused as two maps that share a sector are.
    case Problem::DiskMapCorrupt: told("\nFile information area is corrupt!\nPress any key."); break;
    case Problem::ChainOutsideMap:
        // The two texts differ only in the leading line feed: a nonzero r.a leaves it out.
        told(r.a ? "File information area is corrupt!\nPress any key."
                 : "\nFile information area is corrupt!\nPress any key.");
        break;
    case Problem::FormatFailed: told("\nFormat failed......\nPress any key"); break;
    case Problem::VerifyFailed: told("\nVerify failed......\nPress any key"); break;

    // Copies to the PC: listings, code, Astrum text, snapshots out.
    case Problem::CannotOpenOutput:
        // Here r.a is an errno value; reason() turns 0 into the input/output error text.
        toldf("Cannot open output to '%s': %s!\nPress any key.", r.name.c_str(), reason(r.a));
        break;
    case Problem::CannotWritePc:
        // A nonzero r.b says that the partly written file was removed, and zero that it is still
        // on the PC drive.
        toldf("\nCannot write to '%s': %s.\n%s\nPress any key.", r.name.c_str(), reason(r.a),
              r.b ? "The incomplete file has been deleted." : "The incomplete file could not be deleted.");
        break;
    case Problem::ListingLineNumber: told("\n\nLine numbers cannot exceed 9999.\nPress any key.\n"); break;
    // Snapshots out.
    case Problem::SnapshotRegistersLost: told("\nCould not retreive vital Register data.\nPress any key.\n"); break;
    case Problem::SnapshotChainEnded: told("\nEnd of File error.\nPress any key.\n"); break;
    case Problem::SnapshotExportNoMemory:
        // Only 128 picks the 128K text; any other value of r.a is told as 48K.
        told(r.a == 128 ? "Insufficient memory to handle 128K Snapshots.\nPress any key."
                        : "Insufficient memory to handle 48K Snapshots.\nPress any key.");
        break;

    // Copies from the PC: the tokeniser, code and text, snapshots in.
    case Problem::FileExists: confirm(r); break;
    case Problem::TooBigForHeader:
        toldf("'%s' is bigger than 65535 bytes. Try copying it as opentype.\nPress any key.", r.name.c_str());
        break;
    case Problem::UnaccountedBytes:
        // The count is shown as a signed 16-bit number, so an r.a of 65534 appears as -2.
        toldf("%i unacounted bytes in source file!\nPress any key.", static_cast<int16_t>(r.a));
        break;
    case Problem::BasicNoMemory:
        told("Not enough memory. For a Basic program, this routine needs at least 1K.\nPress any key.");
        break;
    case Problem::BasicLineNumber: told("\nLine numbers cannot be greater than 9999.\nPress any key."); break;
    case Problem::OddQuotes: toldf("\nThere must be an even number of quotes in line %u.\nPress any key.", r.a); break;
    case Problem::BadNumber:
        toldf("\nBad number :%s in BASIC program at line %u.\nPress any key.", r.name.c_str(), r.a);
        break;
    case Problem::NumberTooBig:
        toldf("\nNumber too big :%s in BASIC program at line %u.\nPress any key.", r.name.c_str(), r.a);
        break;
    case Problem::NumberTooLong: toldf("\nNumber too long in BASIC program at line %u.\nPress any key.", r.a); break;
    case Problem::LineTooLong:
        toldf("\nLine %u does not fit into the 1024-byte line buffer.\nPress any key.", r.a);
        break;
    case Problem::BasicText: toldf("\nLine %u of the text: %s.\nPress any key.", r.a, r.name.c_str()); break;
    // Snapshots in.
    case Problem::SnapshotHeaderCut: told("End of file.\nPress any key.\n"); break;
    case Problem::SnapshotEndOfFile: told("\nEnd of file.\nPress any key.\n"); break;
    case Problem::SnapshotCannotHandleZ80: told("Cannot handle this .Z80 file.\nPress any key.\n"); break;
    case Problem::SnapshotCannotHandleSna: told("Cannot handle this .SNA file.\nPress any key.\n"); break;
    case Problem::SnapshotInterface1: told("Interface-1 ROM was paged in, can't convert it.\nPress any key.\n"); break;
    case Problem::SnapshotSamram: told("SAMRAM was paged in, can't convert it.\nPress any key.\n"); break;
    case Problem::SnapshotMgtRom: told("MGT ROM was paged in. Can't convert it.\nPress any key.\n"); break;
    case Problem::SnapshotSpecialPaging: told("+2A/+3 special paging was on, can't convert it.\nPress any key.\n"); break;
    case Problem::SnapshotTrDos: told("TR-DOS ROM was paged in, can't convert it.\nPress any key.\n"); break;
    case Problem::SnapshotImportNoMemory:
        // As with the directory message above, r.a decides only about the line feed, but here a
        // nonzero value puts it in.
        told(r.a ? "\nNot enough Memory to decompress data.\nPress any key.\n"
                 : "\nNot enough memory to decompress data.\nPress any key.\n");
        break;
    case Problem::SnapshotPagesCorrupt: told("\ncompression data is corrupt.\nPress any key.\n"); break;
    case Problem::SnapshotDataCorrupt:
        cprintf("Compressed data is corrupt!%u\nPress any key.\n", r.a);
        getch();
        break;
    case Problem::SnapshotStackCorrupt: told("\nStack Pointer is corrupt!\nPress any key\n"); break;
    // Tapes in.
    case Problem::TapeNoHeader: cprintf("Block %u has no header: copied as code '%s'.\n", r.a, r.name.c_str()); break;
    // Like the block without a header, this is a note and not a failure: no key is awaited and the
    // tape copy goes on.
    case Problem::TapeOtherFlag:
        cprintf("Block %u has flag %u: copied as code '%s'.\n", r.a, r.b, r.name.c_str());
        break;
    case Problem::TapeBlockDamaged: {
        // Indexed by r.b, so the order must agree with the numbers the reporter puts there. Values
        // 0 to 2 have no words of their own.
        static const char *const why[] = {"", "", "", "has a wrong checksum", "disagrees with its header's length",
                                          "is a header without data", "cannot be read"};
        // With r.b 3 and block 5 the line reads "block 5 has a wrong checksum: not copied." A
        // value past the table takes the empty first entry instead of reading beyond its end.
        toldf("'%s' block %u %s: not copied.\nPress any key.\n", r.name.c_str(), r.a,
              r.b < std::size(why) ? why[r.b] : why[0]);
        break;
    }
    case Problem::TapeDirectoryFull: told("\nFile information area is full.\nPress any key"); break;
    case Problem::TapeLibraryMissing:
        toldf("\nTapes cannot be read: libspectrum cannot be loaded (%s).\nPress any key.", r.name.c_str());
        break;

    // Packed archives: pack, unpack, view, copies between disks.
    case Problem::ArchiveNoMemory: toldf("Need %uK for this function.\nPress any key.", r.a); break;
    // The pack command also reports here when the directory of a typed name fails, with that error
    // in r.a.
    case Problem::ArchiveCantOpen: toldf("Can't open '%s': %s.\nPress any key.", r.name.c_str(), reason(r.a)); break;
    case Problem::ArchiveCantWrite: toldf("Can't write '%s': %s.\nPress any key.", r.name.c_str(), reason(r.a)); break;
    case Problem::ArchiveUnhandled:
        toldf("Unable to handle '%s': not a packed archive.\nPress any key.", r.name.c_str());
        break;
    case Problem::ArchiveEnded: errorp("End of file.", 1); break;
    case Problem::BlockTooLarge: toldf("\nBlock too large: %u bytes!\nPress any key.", r.a); break;
    case Problem::BlockSectorCount: toldf("\nBlock sector count %u out of range!\nPress any key.", r.a); break;
    case Problem::BlockCorrupt: told("\nCompressed block is corrupt!\nPress any key."); break;
    case Problem::PackChainEnded: told("\nFile corrupt!\nPress any key."); break;
    case Problem::PackNoEndMarker: told("\nFile corrupt: end of file marker not found!\nPress any key"); break;
    case Problem::TargetDirectoryCorrupt: told("File information area is corrupt!\nPress any key."); break;
    // The question is still put to the user, but its answer is dropped because problem() returns
    // nothing. A caller that needs the answer must use confirm().
    case Problem::ReplaceFile: confirm(r); break;
    case Problem::NoFreeEntry: told("No free directory entries!\nPress any key."); break;
    case Problem::RecordSectorCount: told("\nFile error!\nPress any key."); break;
    case Problem::RecordHeaderMismatch:
        toldf("\nFile header of '%s' does not match its data: not unpacked.\nPress any key.", r.name.c_str());
        break;

    // Both are questions with their own case in retry(), so this call does not come back here. The
    // answer is dropped.
    case Problem::DiskChanged:
    case Problem::WriteProtected: retry(r); break;
    }
}
