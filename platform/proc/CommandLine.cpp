/*
 * Splits a command line in one pass with a single index, and builds text that the same pass takes
 * apart again. The program name has its own simpler loop, since backslashes are not escapes there.
 * The quoting half must mirror the backslash arithmetic of the splitting half, so change both
 * together.
 */
#include "platform/proc/CommandLine.h"

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine)
{
    std::vector<std::u16string> arguments;
    std::size_t at = 0;
    const std::size_t end = commandLine.size();
    while (at < end && IsBlank(commandLine[at]))
        ++at;
    if (at == end)
        return arguments;

    // The program: quotes only group, backslashes are plain characters.
    std::u16string program;
    bool quoted = false;
    for (; at < end && (quoted || !IsBlank(commandLine[at])); ++at) {
        if (commandLine[at] == u'"')
            quoted = !quoted;
        else
            program += commandLine[at];
    }
    arguments.push_back(std::move(program));

    for (;;) {
        while (at < end && IsBlank(commandLine[at]))
            ++at;
        if (at == end)
            break;
        // Pushed even when it stays empty, so a bare pair of quotes yields an empty argument. An
        // unclosed quote runs to the end of the text.
        std::u16string argument;
        quoted = false;
        while (at < end && (quoted || !IsBlank(commandLine[at]))) {
            std::size_t backslashes = 0;
            while (at < end && commandLine[at] == u'\\') {
                ++backslashes;
                ++at;
            }
            if (at < end && commandLine[at] == u'"') {
                argument.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    argument += u'"';
                } else if (quoted && at + 1 < end && commandLine[at + 1] == u'"') {
                    argument += u'"';
                    // Skips the first quote of the pair; the increment below skips the second, and
                    // the quoted part stays open.
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                argument.append(backslashes, u'\\');
                // Tested again because the backslash run may have ended at a blank or at the end
                // of the text.
                if (at < end && (quoted || !IsBlank(commandLine[at])))
                    argument += commandLine[at++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

namespace {

void AppendQuotedArgument(std::u16string& out, std::u16string_view argument)
{
    // An empty argument needs quotes, or it would vanish between the separators.
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos) {
        out += argument;
        return;
    }
    out += u'"';
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            // One backslash before a quote becomes three: splitting halves them to one, and the
            // odd one makes the quote literal.
            out.append(backslashes * 2 + 1, u'\\');
        } else {
            out.append(backslashes, u'\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, u'\\');
    out += u'"';
}

} // namespace

std::u16string JoinCommandLineArguments(const std::vector<std::u16string>& arguments)
{
    std::u16string out;
    for (const std::u16string& argument : arguments) {
        // Compares addresses, not text, so a later argument equal to the first still gets its
        // space.
        if (&argument != &arguments.front())
            out += u' ';
        AppendQuotedArgument(out, argument);
    }
    return out;
}
