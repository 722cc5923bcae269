/*
 * Accepts change notices and does nothing with them.
 */
#include "platform/shell/ShellNotify.h"

void SHChangeNotify(LONG, UINT, const void*, const void*) {}
