#pragma once
// The window, frame and component actions: frames opened, closed, shown modally, moved, sized
// and timed; the current frame; selectable, indexed and ranged components.

class CKvAppSI;

void RegisterWndActions(CKvAppSI& script);
