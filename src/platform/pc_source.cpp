// The buffered stream of a PC file that an import reads.
#include "platform/pc_source.h"

PcSource::PcSource(FILE *f) : file(f)
{
    if (!file)
        return;
    buffer.reset(new char[BUFFER_BYTES]);
    std::setvbuf(file.get(), buffer.get(), _IOFBF, BUFFER_BYTES);
}
