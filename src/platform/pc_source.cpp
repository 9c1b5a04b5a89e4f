// The stream of a PC file that an import reads: from memory for a small
// file, else buffered in large pieces.
#include "platform/pc_source.h"

#include <unistd.h>

PcSource::PcSource(FILE *f, long long size) : file(f)
{
    if (!file)
        return;
    buffer.reset(new uint8_t[BUFFER_BYTES]);
    // One byte more than the size is asked for, so that a file that has
    // grown since is seen to have. An empty file, one that cannot be read
    // or one of another size is left to the stream, which reports it as
    // any other.
    if (size > 0 && static_cast<unsigned long long>(size) < BUFFER_BYTES) {
        const ssize_t n = ::pread(fileno(file.get()), buffer.get(), static_cast<size_t>(size) + 1, 0);
        if (n == size)
            memory.reset(::fmemopen(buffer.get(), static_cast<size_t>(n), "rb"));
        if (memory) {
            held = static_cast<size_t>(n);
            return;
        }
    }
    std::setvbuf(file.get(), reinterpret_cast<char *>(buffer.get()), _IOFBF, BUFFER_BYTES);
}
