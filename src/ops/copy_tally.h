// The count of what a copy command did with its files, for its closing line.
#pragma once

struct CopyTally {
    unsigned copied = 0;
    unsigned skipped = 0; // passed over at the user's word
    unsigned failed = 0;  // reported
};

// Counts one file in `field` of `tally`, when there is a tally.
inline void count_file(CopyTally *tally, unsigned CopyTally::*field)
{
    if (tally)
        ++(tally->*field);
}
