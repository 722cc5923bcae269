#pragma once
// The one line the graphics resources write when a skin value or image cannot be used: what it
// was and why, once per subject, so a damaged skin does not flood the output on every paint. Lines
// go to the error output unless a sink is installed (tests read them there).

#include <string>
#include <string_view>

using KvDiagnosticSink = void (*)(const std::string& line);

// Installs a sink for the lines (nullptr: the error output again).
void SetDiagnosticSink(KvDiagnosticSink sink);
// Writes "subject: reason" unless a line for that subject was written before.
void ReportDiagnosticOnce(std::string_view subject, std::string_view reason);
// Forgets which subjects were reported and removes the sink.
void ResetDiagnostics();
