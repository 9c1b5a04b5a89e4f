// The commands' side of the core's questions and reports: nothing is ever
// asked; reports go to standard error as "tarnwick: IMAGE: NAME: reason".
#pragma once

#include <string>

#include "core/interaction.h"

class CliInteraction : public Interaction {
public:
    // `force_replace` answers the questions whether to replace a file;
    // every other question is answered no.
    explicit CliInteraction(bool force_replace = false) : force(force_replace) {}

    bool retry(const Report &r) override;
    void problem(const Report &r) override;
    bool confirm(const Report &r) override;

    // What the next reports are about: the image, and the file in hand
    // ("" for none).
    void set_image(std::string path) { image = std::move(path); }
    // The packed archive being read, which the reports of its faults name
    // instead of the image.
    void set_archive(std::string path) { archive = std::move(path); }
    void set_file(std::string name) { file = std::move(name); }
    // The tape being read, which the reports of its blocks name instead
    // of the file in hand.
    void set_tape(std::string path) { tape = std::move(path); }
    // Whether the drive itself failed (a changed disk, a write-protected
    // one, no disk): every later step would fail the same way.
    bool drive_failed() const { return drive_down; }
    // How often a full disk (no sector or no entry left) was reported.
    unsigned full_disks() const { return fulls; }

    // The report's reason as the commands word it.
    static std::string reason(const Report &r);
    // Writes "tarnwick: IMAGE: NAME: text" (the parts that are set).
    void say(const std::string &text) const;
    // The same about a file of the archive: "tarnwick: ARCHIVE: NAME: text".
    void say_of_archive(const std::string &text) const;
    // With -v, what was done with the file in hand, as say() words it
    // ("tarnwick: IMAGE: NAME: erased"); without, nothing.
    void done(const std::string &text) const;
    // Whether done() tells (the command line's -v), for every command.
    static void set_verbose(bool on);

private:
    void say_about(const std::string &what, const std::string &about, const std::string &text) const;

    bool force;
    bool drive_down = false;
    unsigned fulls = 0;
    std::string image, archive, file, tape;
};
