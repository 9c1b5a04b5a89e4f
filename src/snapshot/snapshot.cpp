// The copy commands' snapshot entry points over the operations.
#include "snapshot/snapshot.h"

#include "menus/session.h"
#include "menus/snapshot_lines.h"

int snapshot_to_pc(Volume &v, FILE *out, int offset, uint8_t snap_type)
{
    return snapshot_to_pc(v, out, offset, snap_type, snapshot_figure);
}

int Snap_to_spec(Session &ses, const ffblk &file, unsigned filenumber, const char *filename, FILE *input,
                 uint8_t snap_type, const char *temp_dir)
{
    const char letter = static_cast<char>('A' + ses.pc_drive);
    // The operation returns 1 for a file written, while the commands expect 0, so 1 is mapped at
    // the return and other results pass through unchanged.
    const int result = Snap_to_spec(ses.vol, filenumber, filename, input, snap_type,
                                    snapshot_import_lines(letter, temp_dir, file.ff_name));
    // Closed before the result is looked at; the caller must not touch input afterwards.
    std::fclose(input);
    return result == 1 ? 0 : result;
}
