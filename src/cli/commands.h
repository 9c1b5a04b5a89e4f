// The commands, one function each, given their command line once read.
#pragma once

#include "cli/common.h"

int cmd_new(const CommandLine &cl);
int cmd_ls(const CommandLine &cl);
int cmd_rm(const CommandLine &cl);
int cmd_rename(const CommandLine &cl);
int cmd_undelete(const CommandLine &cl);
int cmd_check(const CommandLine &cl);
int cmd_dump(const CommandLine &cl);
int cmd_info(const CommandLine &cl);
int cmd_show(const CommandLine &cl);
int cmd_format(const CommandLine &cl);
int cmd_get(const CommandLine &cl);
int cmd_put(const CommandLine &cl);
int cmd_pack(const CommandLine &cl);
int cmd_unpack(const CommandLine &cl);
int cmd_view(const CommandLine &cl);
int cmd_copy(const CommandLine &cl);
// The mount, a front end of its own (src/mount), started as a command.
int cmd_mount(const CommandLine &cl);
