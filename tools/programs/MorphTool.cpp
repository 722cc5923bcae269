// pdk-morph: the command-line front end of the morphology builder and the paradigm assembler.
//   pdk-morph build <source> <file.pdk> [--pad <cells>] [--alphabet <n>] [--lexicon <stems>]
//   pdk-morph assemble <source> <file.mdf>
//   pdk-morph strings <source> <morf-xx.lng>
// Prints the source line and the message of a refused source and exits with 1.

#include "platform/base/Utf.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/morphbuilder/MorphBuilder.h"
#include "tools/morphbuilder/MorphStrings.h"
#include "tools/morphbuilder/ParadigmAssembler.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Returns 2, so a caller can tell a wrong command line from a refused source or a file error,
// which exit with 1.
int Usage()
{
    std::fprintf(stderr,
        "usage: pdk-morph build <source> <file.pdk> [--pad <cells>] [--alphabet <n>] [--lexicon "
        "<stems>]\n"
        "       pdk-morph assemble <source> <file.mdf>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    const std::string command = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pdk-morph: cannot read %s\n", argv[2]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    // Starts out as an error; each command that reaches the check below replaces it with its own
    // bytes or its own message.
    Expected<std::vector<std::uint8_t>, std::string> bytes
        = Unexpected(std::string("unknown command"));
    if (command == "build") {
        MorphBuildOptions options;
        // Options come in name and value pairs after the two paths: with "--pad 64 --alphabet 3",
        // argc is 8 and i takes 4 and 6. The bound i + 1 < argc keeps the value's index inside
        // argv.
        for (int i = 4; i + 1 < argc; i += 2) {
            const std::string option = argv[i];
            const unsigned long value = std::stoul(argv[i + 1]);
            if (option == "--pad")
                options.padCellsTo = static_cast<std::uint32_t>(value);
            else if (option == "--alphabet")
                options.alphabet = static_cast<std::uint8_t>(value);
            else if (option == "--lexicon")
                source = GenerateLargeLexicon(source, value);
            else
                return Usage();
        }
        // Built after the loop, since --lexicon replaces the source text itself while the other
        // options only fill in the options structure.
        bytes = BuildMorphologyFile(source, options);
    } else if (command == "assemble") {
        auto image = AssembleParadigm(source);
        if (image)
            bytes = WriteParadigmFile(*image);
        else
            bytes = Unexpected(image.error());
    } else if (command == "strings") {
        bytes = BuildMorphStrings(source);
    } else {
        return Usage();
    }
    // The target is opened only past this check, so a refused source leaves an existing target
    // file as it was.
    if (!bytes) {
        std::fprintf(stderr, "%s: %s\n", argv[2], bytes.error().c_str());
        return 1;
    }
    if (!WriteWholeFile(Utf8ToWide(argv[3]), *bytes)) {
        std::fprintf(stderr, "pdk-morph: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
