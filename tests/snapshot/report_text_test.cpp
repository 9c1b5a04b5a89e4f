// The snapshot copies' reports as the menus show them: each text exactly,
// and a key waited for after it.
#include "support/scenario.h"

namespace {

class SnapshotReports : public Scenario {};

TEST_F(SnapshotReports, EachHasItsTextAndWaitsForAKey)
{
    // Texts are compared byte for byte, so the spelling, the capitals and the newlines at either
    // end all count: SnapshotHeaderCut and SnapshotEndOfFile differ only in a leading newline.
    struct {
        // Some problems carry a number as well. It can be printed, as 48 becomes "48K" and 16383
        // follows "corrupt!", or pick a wording: for SnapshotImportNoMemory, 0 expects "memory"
        // and 1 "Memory".
        Report report;
        const char *text;
    } cases[] = {
        {{Problem::SnapshotRegistersLost}, "\nCould not retreive vital Register data.\nPress any key.\n"},
        {{Problem::SnapshotChainEnded}, "\nEnd of File error.\nPress any key.\n"},
        {{Problem::SnapshotExportNoMemory, 48}, "Insufficient memory to handle 48K Snapshots.\nPress any key."},
        {{Problem::SnapshotExportNoMemory, 128}, "Insufficient memory to handle 128K Snapshots.\nPress any key."},
        {{Problem::SnapshotHeaderCut}, "End of file.\nPress any key.\n"},
        {{Problem::SnapshotEndOfFile}, "\nEnd of file.\nPress any key.\n"},
        {{Problem::SnapshotCannotHandleZ80}, "Cannot handle this .Z80 file.\nPress any key.\n"},
        {{Problem::SnapshotCannotHandleSna}, "Cannot handle this .SNA file.\nPress any key.\n"},
        {{Problem::SnapshotInterface1}, "Interface-1 ROM was paged in, can't convert it.\nPress any key.\n"},
        {{Problem::SnapshotSamram}, "SAMRAM was paged in, can't convert it.\nPress any key.\n"},
        {{Problem::SnapshotMgtRom}, "MGT ROM was paged in. Can't convert it.\nPress any key.\n"},
        {{Problem::SnapshotSpecialPaging}, "+2A/+3 special paging was on, can't convert it.\nPress any key.\n"},
        {{Problem::SnapshotTrDos}, "TR-DOS ROM was paged in, can't convert it.\nPress any key.\n"},
        {{Problem::SnapshotImportNoMemory, 0}, "\nNot enough memory to decompress data.\nPress any key.\n"},
        {{Problem::SnapshotImportNoMemory, 1}, "\nNot enough Memory to decompress data.\nPress any key.\n"},
        {{Problem::SnapshotPagesCorrupt}, "\ncompression data is corrupt.\nPress any key.\n"},
        {{Problem::SnapshotDataCorrupt, 16383}, "Compressed data is corrupt!16383\nPress any key.\n"},
        {{Problem::SnapshotStackCorrupt}, "\nStack Pointer is corrupt!\nPress any key\n"},
    };
    for (const auto &c : cases) {
        // All cases share one console, so without this the texts of earlier cases would precede
        // this one.
        con->clear_output();
        // One key is queued before the report is shown, ready for its wait.
        keys(" ");
        session().ui.problem(c.report);
        EXPECT_EQ(output(), c.text);
        // The text alone can't prove the wait. A key still queued here means the report returned
        // without reading it; the text is added to tell which case failed.
        EXPECT_FALSE(con->keys_left()) << c.text;
    }
}

} // namespace
