// The copy of one PC file to the disk as a BASIC, code or opentype file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "formats/astrum.h"
#include "formats/basic_text.h"
#include "ops/write_file.h"

// What to make of the PC file, as the caller decided it.
struct ImportDetails {
    char name[entry::NAME_LEN]; // padded with spaces
    uint8_t type = KIND_OPENTYPE; // KIND_BASIC, KIND_CODE or KIND_OPENTYPE
    CodeForm form;                // code and opentype
    uint16_t start = 0;           // code; BASIC programs start at 23755
    uint16_t auto_run = 0;
    // BASIC: the text's form, and whether an "#autorun" line of a text in
    // zmakebas's form takes the place of auto_run.
    BasicForm basic = BasicForm::Listing;
    bool auto_run_from_text = false;
};

// The moments the caller is told of, in this order; each is optional.
struct ImportSteps {
    // BASIC only, once the first sector is found: true when keywords are
    // to be matched in upper case only (none: in any case).
    std::function<bool()> case_question;
    // The PC file is about to be read.
    std::function<void()> copying;
    // After each sector but the last: the share of the PC file read.
    std::function<void(unsigned)> figure;
    // After the last sector.
    std::function<void()> written;
};

// import_pc_file: `source` (`size` bytes by the directory search) into
// `target` (as target_scan left it). A BASIC text is tokenised whole
// before the first sector is written, so that a refused text (its reason
// reported) writes nothing; so is a text in zmakebas's form, whole,
// before the file is made. A source shorter than `size` leaves the file
// without an entry (UnaccountedBytes).
StoreResult import_pc_file(Volume &v, FILE *source, uint32_t size, const Target &target, const ImportDetails &d,
                           const ImportSteps &steps);
