#pragma once
// The monitors as the window core uses them (placing menus, message boxes and maximised windows).

#include "platform/gdi/SystemMetrics.h"

RECT PrimaryWorkArea();
// The monitor nearest to a rectangle (the one it overlaps most, else the closest).
MonitorLayout NearestMonitor(const RECT& rect);
