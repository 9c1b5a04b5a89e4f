// Formatting and verifying a disk track side by track side.
#include "ops/format.h"

#include "platform/diskette.h"

namespace {

constexpr int ATTEMPTS = 5;

// One sector's address field in the list a track side is formatted with.
namespace field {
constexpr int SIZE = 4;
constexpr int CYLINDER = 0;
constexpr int HEAD = 1;
constexpr int SECTOR = 2;    // 1 to 10
constexpr int SIZE_CODE = 3; // 2: 512 bytes
} // namespace field

// Runs one BIOS diskette command until it succeeds, at most ATTEMPTS times;
// the status of the last attempt (STATUS_OK when one succeeded).
int with_retries(Volume &v, int cmd, uint8_t t, uint8_t head, int first, uint8_t *fields)
{
    int status = STATUS_OK;
    for (int i = 0; i < ATTEMPTS; ++i)
        if ((status = v.bay().biosdisk(cmd, v.drive, head, t, first, SECTORS_PER_TRACK, fields)) == STATUS_OK)
            break;
    return status;
}

// Resets the diskette system after a failed format or verify of cylinder
// t, side `head`, and reports it with the last attempt's status.
DiskError failed(Volume &v, Problem what, uint8_t t, uint8_t head, int status)
{
    v.bay().biosdisk(BIOS_RESET, 0, 0, 0, 0, 0, nullptr);
    v.ui().problem({what, t, head, static_cast<unsigned>(status)});
    return DiskError::Failed;
}

} // namespace

DiskError format_track(Volume &v, uint8_t t, uint8_t head, const FormatProgressFn &progress)
{
    // The address fields of the 10 sectors, in order 1 to 10 (no interleave),
    // each of size code 2 (512 bytes).
    uint8_t form_buffer[field::SIZE * SECTORS_PER_TRACK];
    for (int i = 0; i < SECTORS_PER_TRACK; ++i) {
        uint8_t *f = form_buffer + field::SIZE * i;
        f[field::CYLINDER] = t;
        f[field::HEAD] = head;
        f[field::SECTOR] = static_cast<uint8_t>(i + 1);
        f[field::SIZE_CODE] = 2;
    }
    FormatProgress at{t, head, static_cast<unsigned>((t * 2 + head) * 100 / 160), false};
    if (progress)
        progress(at);
    if (int status = with_retries(v, BIOS_FORMAT, t, head, 0, form_buffer))
        return failed(v, Problem::FormatFailed, t, head, status);
    at.verifying = true;
    if (progress)
        progress(at);
    if (int status = with_retries(v, BIOS_VERIFY, t, head, 1, form_buffer))
        return failed(v, Problem::VerifyFailed, t, head, status);
    return DiskError::None;
}

DiskError format_disk(Volume &v, const FormatProgressFn &progress)
{
    v.bay().biosdisk(BIOS_RESET, v.drive, 0, 0, 0, 0, nullptr);
    v.bay().biosdisk(BIOS_SET_MEDIA, v.drive, 0, v.geo.tracks - 1, SECTORS_PER_TRACK, 0, nullptr);
    // The disk's contents change under the sector cache.
    v.forget_disk();
    v.bay().biosdisk(BIOS_RESET, v.drive, 0, 0, 0, 0, nullptr);
    for (uint8_t track = 0; track < v.geo.tracks; ++track) {
        if (DiskError e = format_track(v, track, 0, progress))
            return e;
        if (v.geo.sides == 2)
            if (DiskError e = format_track(v, track, 1, progress))
                return e;
    }
    return DiskError::None;
}
