// One PC file to the disk: read, converted and written through write_file.
#include "ops/import_pc_file.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/chain.h"
#include "formats/basic.h"
#include "formats/tokeniser.h"

namespace {

// The PC file as a source, a byte at a time, so that what it has given is
// what the conversion has read; it counts down the bytes its size allows.
class PcSource : public ByteSource {
public:
    PcSource(FILE *f, uint32_t size) : left(size), file(f) {}
    size_t next(uint8_t *dest, size_t max) override
    {
        if (max == 1) {
            int c = std::getc(file);
            if (c == EOF)
                return 0;
            --left;
            *dest = static_cast<uint8_t>(c);
            return 1;
        }
        size_t n = std::fread(dest, 1, max, file);
        left -= static_cast<uint32_t>(n);
        return n;
    }
    uint32_t left; // bytes of the size not read

private:
    FILE *file;
};

// The source came `left` bytes short of its size.
void unaccounted(Volume &v, uint32_t left) { v.ui().problem({Problem::UnaccountedBytes, left}); }

// Code and opentype files: copied while the source is read.
class CodeData : public FileData {
public:
    CodeData(Volume &vol, FILE *f, uint32_t size, CodeForm fm, const ImportSteps &s)
        : v(vol), source(f, size), total(size), form(fm), steps(s)
    {
    }
    void started() override { tell(steps.copying); }
    Outcome write(ByteSink &out) override
    {
        return copy_data(source, total, out, form) == CodeResult::Sink ? Failed : Written;
    }
    void sector_written() override { tell(steps.figure, percent_done(total, source.left)); }
    void all_written() override { tell(steps.written); }
    bool complete() override
    {
        if (source.left)
            unaccounted(v, source.left);
        return source.left == 0;
    }

private:
    Volume &v;
    PcSource source;
    uint32_t total;
    CodeForm form;
    const ImportSteps &steps;
};

// BASIC programs: the whole text tokenised, then the lines written. The
// figure of each sector is the one of the line it ends in, by the reads of
// the text that line took; the read that meets the end of the text counts
// too, so the count starts at one more than the size.
class BasicData : public FileData {
public:
    BasicData(Volume &vol, FILE *f, uint32_t size, const ImportSteps &s)
        : v(vol), source(f, size), total(size), steps(s)
    {
    }
    void started() override
    {
        case_sensitive = steps.case_question && steps.case_question();
        tell(steps.copying);
    }
    Outcome write(ByteSink &out) override
    {
        // A program that passes what the disk can hold cannot be stored:
        // the text beyond it need not be read.
        const size_t room = v.geo.data_sectors() * SECTOR_DATA;
        Tokenised t;
        try {
            t = tokenise(source, case_sensitive, room);
        } catch (const std::bad_alloc &) {
            v.ui().problem({Problem::BasicNoMemory});
            return Failed;
        }
        if (t.error) {
            refuse(t);
            return Refused;
        }
        size_t at = 0;
        for (const TokenisedLine &line : t.lines) {
            left = total + 1 - line.reads;
            if (!out.put(t.program.data() + at, line.end - at))
                return Failed;
            at = line.end;
        }
        left = total + 1 - t.reads;
        return Written;
    }
    void sector_written() override { tell(steps.figure, percent_done(total, left)); }
    void all_written() override { tell(steps.written); }
    bool complete() override
    {
        if (left)
            unaccounted(v, left);
        return left == 0;
    }

private:
    void refuse(const Tokenised &t)
    {
        switch (t.error) {
        case Tokenised::LineNumber: v.ui().problem({Problem::BasicLineNumber}); break;
        case Tokenised::OddQuotes: v.ui().problem({Problem::OddQuotes, t.line}); break;
        case Tokenised::BadNumber: v.ui().problem({Problem::BadNumber, t.number, t.line}); break;
        case Tokenised::NumberTooBig: v.ui().problem({Problem::NumberTooBig, t.number, t.line}); break;
        case Tokenised::NumberTooLong: v.ui().problem({Problem::NumberTooLong, t.line}); break;
        case Tokenised::LineTooLong: v.ui().problem({Problem::LineTooLong, t.line}); break;
        case Tokenised::None: break;
        }
    }

    Volume &v;
    PcSource source;
    uint32_t total;
    const ImportSteps &steps;
    bool case_sensitive = false;
    uint32_t left = 0; // what the count of the text stands at
};

// A BASIC text in zmakebas's form: read and tokenised whole before the
// file is made, then written from memory.
class ProgramData : public FileData {
public:
    ProgramData(std::vector<uint8_t> p, const ImportSteps &s) : program(std::move(p)), steps(s) {}
    void started() override { tell(steps.copying); }
    Outcome write(ByteSink &out) override { return out.put(program.data(), program.size()) ? Written : Failed; }
    void all_written() override { tell(steps.written); }

private:
    std::vector<uint8_t> program;
    const ImportSteps &steps;
};

// Why read_basic_text refused a text, in words.
std::string refusal_words(const BasicText &t)
{
    switch (t.error) {
    case BasicText::NoLineNumber: return "no line number";
    case BasicText::LineNumber: return "a line number above 9999";
    case BasicText::BadEscape: return "an escape that cannot be read: " + t.detail;
    case BasicText::BadBin: return "BIN followed by " + t.detail + ", not a binary digit";
    case BasicText::NumberTooBig: return "a number too big: " + t.detail;
    case BasicText::LineTooLong: return "a program line longer than 65535 bytes";
    case BasicText::None: break;
    }
    return "";
}

StoreResult import_basic_text(Volume &v, FILE *source, uint32_t size, const Target &target, NewFile &file,
                              bool auto_run_from_text, const ImportSteps &steps)
{
    std::vector<uint8_t> text;
    try {
        text.resize(size);
    } catch (const std::bad_alloc &) {
        v.ui().problem({Problem::BasicNoMemory});
        return StoreResult::NotStored;
    }
    const size_t got = std::fread(text.data(), 1, size, source);
    if (got < size) {
        unaccounted(v, static_cast<uint32_t>(size - got));
        return StoreResult::NotStored;
    }
    BasicText t = read_basic_text(text);
    if (t.error) {
        v.ui().problem({Problem::BasicText, refusal_words(t), t.text_line});
        return StoreResult::NotStored;
    }
    if (auto_run_from_text && t.auto_run)
        file.auto_run = *t.auto_run;
    ProgramData data(std::move(t.program), steps);
    return write_file(v, file, target, data);
}

} // namespace

StoreResult import_pc_file(Volume &v, FILE *source, uint32_t size, const Target &target, const ImportDetails &d,
                           const ImportSteps &steps)
{
    NewFile file;
    std::memcpy(file.name, d.name, sizeof file.name);
    file.type = d.type;
    file.start = d.type == KIND_BASIC ? BASIC_START : d.start;
    file.auto_run = d.auto_run;
    if (d.type == KIND_BASIC && d.basic == BasicForm::Text)
        return import_basic_text(v, source, size, target, file, d.auto_run_from_text, steps);
    if (d.type == KIND_BASIC) {
        BasicData data(v, source, size, steps);
        return write_file(v, file, target, data);
    }
    CodeData data(v, source, size, d.form, steps);
    return write_file(v, file, target, data);
}
