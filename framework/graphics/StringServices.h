#pragma once
// Puts the graphics resources behind the text strings of the framework base: their drawing and
// measuring (plain text and one line of entry mark-up) and their localised texts (the "strings"
// section of the configuration and the current user-interface language).

void InstallStringServices();
