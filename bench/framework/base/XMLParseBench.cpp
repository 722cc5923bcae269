// Parsing a skin-like XML text of about 500 KB; the rate is reported per byte (so per megabyte).

#include "framework/base/CKvXMLSAXParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Adds up what the parser reports, so that the parse has a result the benchmark can keep alive.
// The total mixes elements, attributes and characters and has no meaning beyond that.
class CountingListener : public CKvXMLSAXListener {
public:
    void startElement(const WCHAR*, CKvMapStringToString** attributes) override
    {
        // The map pointer may be null, which counts as no attributes. A `frame` element, with its
        // six attributes, adds 7.
        elements += 1 + ((*attributes) ? (*attributes)->GetCount() : 0);
    }
    void endElement(const WCHAR*) override { }
    void characters(const WCHAR*, INT, INT length) override { elements += length; }
    void charactersNarrow(const char*, INT, INT length) override { elements += length; }

    long long elements = 0;
};

// The size is tested only between frames, so the text ends on a complete frame and runs somewhat
// past the requested size.
std::string SkinText(std::size_t size)
{
    std::string text
        = "<?xml version=\"1.0\"?>\n<!DOCTYPE skin [ <!ENTITY ver \"5.0\"> ]>\n<skin>\n";
    for (int frame = 0; text.size() < size; ++frame) {
        text += "  <frame name=\"frame" + std::to_string(frame)
            + "\" x=\"10\" y=\"20\" width=\"640\" height=\"480\" bgcolor=\"#FF8000\">\n";
        for (int item = 0; item < 8; ++item) {
            text += "    <label id=\"l" + std::to_string(item)
                + "\" text=\"Version &ver; &lt;beta&gt;\" align=\"left\" upper=\"true\"/>\n";
            text += "    <!-- a comment about the label -->\n";
        }
        text += "    <button id=\"ok\" trigger=\"clicked\" action=\"AppClose\">Close</button>\n";
        text += "  </frame>\n";
    }
    text += "</skin>\n";
    return text;
}

void ParseNarrowSkin(benchmark::State& state)
{
    const std::string text = SkinText(500 * 1024);
    CKvXMLSAXParser parser;
    CountingListener listener;
    parser.AddHandler(&listener);
    parser.SetTextRuns(true);
    // Parser and listener are reused, so the total keeps growing from one iteration to the next.
    for (auto _ : state) {
        parser.ParseNarrow(text.c_str(), 0);
        benchmark::DoNotOptimize(listener.elements);
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(ParseNarrowSkin);

void ParseWideSkin(benchmark::State& state)
{
    const std::string narrow = SkinText(500 * 1024);
    // Widening character by character is correct because the generated text is pure ASCII.
    const std::u16string text(narrow.begin(), narrow.end());
    CKvXMLSAXParser parser;
    CountingListener listener;
    parser.AddHandler(&listener);
    parser.SetTextRuns(true);
    for (auto _ : state) {
        parser.ParseText(text.c_str(), 0);
        benchmark::DoNotOptimize(listener.elements);
    }
    // Counts the narrow length, one byte per character, so the rate can be compared directly with
    // ParseNarrowSkin although the wide text takes twice the memory.
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(narrow.size()));
}
BENCHMARK(ParseWideSkin);

} // namespace
