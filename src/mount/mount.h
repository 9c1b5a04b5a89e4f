// tarnwick mount: the disk as a folder, through FUSE.
#pragma once

#include "cli/common.h"

int cmd_mount(const CommandLine &cl);
