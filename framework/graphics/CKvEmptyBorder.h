#pragma once
// A border that only keeps its insets free.

#include "framework/graphics/CKvBorderI.h"

class CKvEmptyBorder : public CKvBorderI {
public:
    void Paint(CKvComponentI*, INT, INT, INT, INT) override { }
};
