// The kind, the +D name and the plan of a PC file that a command stores.
#include "ops/store_choice.h"

#include "formats/basic.h"
#include "formats/kinds.h"
#include "formats/screen_png.h"

namespace {

constexpr uint16_t DEFAULT_START = 32768;

} // namespace

StoreAs settle_store_as(StoreAs as, PcKind kind)
{
    if (as != StoreAs::Auto)
        return as;
    if (is_snapshot(kind))
        return StoreAs::Snapshot;
    if (is_tape(kind))
        return StoreAs::Tape;
    return kind == PcKind::BasicText ? StoreAs::Basic : kind == PcKind::Screen ? StoreAs::Code : StoreAs::Opentype;
}

std::string stored_name(const std::string &base, StoreAs kind)
{
    const std::string ext = lower_extension(base);
    const bool form_extension = ((kind == StoreAs::Basic || kind == StoreAs::Listing) && ext == ".bas") ||
                                (kind == StoreAs::Snapshot && (ext == ".z80" || ext == ".sna")) ||
                                (kind == StoreAs::Code && ext == ".scr");
    return form_extension && ext.size() < base.size() ? base.substr(0, base.size() - ext.size()) : base;
}

std::string ten_of(const std::string &name)
{
    std::string padded = name.substr(0, entry::NAME_LEN);
    padded.resize(entry::NAME_LEN, ' ');
    return padded;
}

StorePlan store_plan(const std::string &base, uint64_t size, StoreAs kind, PcKind identified,
                     const StoreOptions &options)
{
    StorePlan plan;
    if (kind == StoreAs::Snapshot)
        plan.kind = snapshot_kind(base, size);
    const bool basic = kind == StoreAs::Basic || kind == StoreAs::Listing;
    ImportDetails &d = plan.details;
    d.type = basic ? KIND_BASIC : kind == StoreAs::Code ? KIND_CODE : KIND_OPENTYPE;
    d.form.text = basic || options.text;
    if (kind == StoreAs::Code)
        d.start = options.start.value_or(identified == PcKind::Screen ? screen::ADDRESS : DEFAULT_START);
    d.auto_run = basic                   ? options.auto_run.value_or(NO_AUTO_RUN)
                 : kind == StoreAs::Code ? options.auto_run.value_or(0)
                                         : 0;
    // BASIC text is zmakebas's language, its "#autorun" line the autorun
    // line unless one is given; the listing form asks no case question:
    // keywords are matched in any case, the menu's answer N.
    d.basic = kind == StoreAs::Basic ? BasicForm::Text : BasicForm::Listing;
    d.auto_run_from_text = !options.auto_run;
    return plan;
}
