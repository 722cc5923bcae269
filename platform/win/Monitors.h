#pragma once
// The monitors and work areas, as the backend reports them (headless: configured).

#include "platform/win/Backend.h"

#include <vector>

std::vector<MonitorDescription> CurrentMonitors();
RECT PrimaryWorkArea();
// The monitor nearest to a rectangle (the one it overlaps most, else the closest).
MonitorDescription NearestMonitor(const RECT& rect);
