/*
 * Sets the check boxes and two-state buttons named in a table from the bits of a mask, changing
 * only those whose state differs and counting each one found.
 */
#include "app/actions/CheckBoxBinder.h"

#include "framework/base/CKvAppSI.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvToggleButton.h"

namespace pdkactions {

INT BindCheckBoxes(std::span<const CheckBoxBit> table, std::uint32_t mask)
{
    CKvAppSI* script = CKvAppSI::Get();
    if (!script)
        return 0;
    INT bound = 0;
    for (const CheckBoxBit& row : table) {
        // A row with a null or empty name ends the table, so a table may be longer than its filled
        // rows; rows after it are not read.
        if (!row.name || !*row.name)
            break;
        auto* component = script->FindComponent(row.name);
        const bool ticked = (mask & row.mask) != 0;
        if (auto* box = dynamic_cast<CKvCheckBox*>(component)) {
            kvactions::QuietScope quiet(box, true);
            if (box->IsSelected() != ticked)
                box->SetSelected(ticked, true);
            ++bound;
        } else if (auto* button = dynamic_cast<CKvToggleButton*>(component)) {
            kvactions::QuietScope quiet(button, true);
            if (button->IsSelected() != ticked)
                button->SetSelected(ticked, true);
            ++bound;
        }
    }
    return bound;
}

} // namespace pdkactions
