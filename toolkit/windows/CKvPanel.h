#pragma once
// The plain container window of the skin and the base of every panel kind: on every resize its
// layout manager, when it has one, lays its children out.

#include "toolkit/core/CKvWndSimple.h"

class CKvPanel : public CKvWndSimple {
public:
    explicit CKvPanel(INT id);

    void OnSize(UINT type, INT width, INT height, bool relayout) override;
};
