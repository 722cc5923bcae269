#pragma once
// The borders that components use are made by these factories and owned by one process-wide
// list until exit; components only point to them.

#include "platform/base/WinTypes.h"

class CKvBorderI;
class CKvColor;

CKvBorderI* CreateEmptyBorder(INT inset);
// In the colour that the UI default "window.border.color" has now.
CKvBorderI* CreateLineBorder(INT thickness);
// All four insets 1.
CKvBorderI* CreateColorLineBorder(CKvColor* colour);
void CreateBorderList();
// Deletes every border of the list and the list.
void DestroyBorderList();
// How many borders the list holds.
INT GetBorderCount();
