// Archive files on the PC drive: their shown names, sources and sinks.
#include "ops/archive_file.h"

#include "platform/pcdrive.h"

std::string PcArchive::shown() const
{
    char directory[MAXDIR] = "";
    pc_getcurdir(0, directory);
    std::string s(1, static_cast<char>('A' + pc_drive));
    return s + ":\\" + directory + "\\" + name;
}

FileSource::~FileSource()
{
    if (file)
        std::fclose(file);
}

size_t FileSource::read(uint8_t *dest, size_t n) { return std::fread(dest, 1, n, file); }

long FileSource::tell() const { return std::ftell(file); }

bool FileSource::seek(long at) { return at >= 0 && std::fseek(file, at, SEEK_SET) == 0; }

bool FileSink::write(const uint8_t *bytes, size_t n) { return std::fwrite(bytes, 1, n, file.stream()) == n; }
