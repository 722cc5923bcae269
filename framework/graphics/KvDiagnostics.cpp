/*
 * Keeps one process-wide record of the subjects already reported, so a second report of a subject
 * is dropped even when its reason differs.
 */
#include "framework/graphics/KvDiagnostics.h"

#include <cstdio>
#include <set>

namespace {

struct DiagnosticState {
    KvDiagnosticSink sink = nullptr;
    std::set<std::string, std::less<>> reported;
};

DiagnosticState& State()
{
    static DiagnosticState state;
    return state;
}

} // namespace

void SetDiagnosticSink(KvDiagnosticSink sink)
{
    State().sink = sink;
}

void ReportDiagnosticOnce(std::string_view subject, std::string_view reason)
{
    DiagnosticState& state = State();
    // The subject is recorded before the line is written, so a sink that reports it again writes
    // nothing.
    if (!state.reported.emplace(subject).second)
        return;
    std::string line(subject);
    line += ": ";
    line += reason;
    if (state.sink) {
        state.sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void ResetDiagnostics()
{
    State() = DiagnosticState {};
}
