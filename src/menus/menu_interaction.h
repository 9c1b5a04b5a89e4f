// The menus' side of the core's questions and reports: each rendered with
// the menus' own words at the moment the core meets it.
#pragma once

#include "core/interaction.h"

class MenuInteraction : public Interaction {
public:
    bool retry(const Report &r) override;
    void problem(const Report &r) override;
    bool confirm(const Report &r) override;
};
