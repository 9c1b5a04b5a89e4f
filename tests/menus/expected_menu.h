// The main menu as the program prints it, for the tests that check it.
#pragma once

#include <string>

// With the letter of the PC drive in items 2 and 3.
inline std::string menu(char pc = 'C')
{
    std::string m = "\f                                    TARNWICK\n\n"
                    "1) Directory of +D/Disciple disc.\n"
                    "2) Copy +D/Disciple file(s) to C:\n"
                    "3) Copy file(s) from C: to +D/Disciple disc.\n"
                    "4) Copy +D/Disciple file(s) to another +D/Disciple disc.\n"
                    "5) Pack +D/Disciple file(s).\n"
                    "6) Unpack packed +D/Disciple file(s).\n"
                    "7) View contents of Packed file.\n"
                    "8) +D/disciple disk utilities.\n"
                    "9) Disk drive settings.\n"
                    "X) Exit utility.\n";
    for (size_t p = m.find("C:"); p != std::string::npos; p = m.find("C:", p + 1))
        m[p] = pc;
    return m;
}
