#include "framework/base/CKvXMLSAXParser.h"
#include "framework/base/TextHelpers.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kSkinBytes = 500 * 1024;

// A skin-like text of about size bytes: frames of nested panels, labels, buttons and edits with
// several attributes each (both quote styles, entities), comments and short texts, one element a
// line, indented.
std::string SkinText(std::size_t size)
{
    std::string text
        = "<?xml version=\"1.0\"?>\n<!DOCTYPE skin [ <!ENTITY product \"Pandrik\"> ]>\n"
          "<skin name=\"default\" version='5'>\n";
    for (int frame = 0; text.size() < size; ++frame) {
        const std::string id = std::to_string(frame);
        text += "  <!-- frame " + id + " -->\n";
        text += "  <frame name=\"frame" + id
            + "\" x='10' y='20' width=\"640\" height=\"480\" caption=\"&product; &amp; "
              "friends\">\n";
        for (int panel = 0; panel < 4; ++panel) {
            text += "    <panel name=\"panel" + std::to_string(panel)
                + "\" layout='border' bgcolor=\"#F0F0F0\" border=\"1\">\n";
            text += "      <label name='title' text=\"Word &lt;entry&gt;\" font=\"title\" "
                    "align=\"left\" upper=\"yes\"/>\n";
            text += "      <button name=\"ok\" text='OK' onClick=\"WndClose(result=1)\" "
                    "default=\"true\" width=\"80\"/>\n";
            text += "      <edit name=\"word\" history='20' maxLength=\"255\" tooltip=\"Type a "
                    "word\"/>\n";
            text += "      <text>Some text between the tags</text>\n";
            text += "    </panel>\n";
        }
        text += "  </frame>\n";
    }
    return text + "</skin>\n";
}

// Counts the events, as cheaply as a handler can.
class Counter : public CKvXMLSAXListener {
public:
    void startElement(const WCHAR*, CKvMapStringToString** attributes) override
    {
        ++count;
        attributeCount += (*attributes)->GetCount();
    }
    void endElement(const WCHAR*) override { ++count; }
    void characters(const WCHAR*, INT, INT length) override { count += length; }
    void charactersNarrow(const char*, INT, INT length) override { count += length; }

    std::int64_t count = 0;
    std::int64_t attributeCount = 0;
};

void BM_ParseNarrowSkin(benchmark::State& state)
{
    const std::string text = SkinText(kSkinBytes);
    const bool textRuns = state.range(0) != 0;
    for (auto _ : state) {
        CKvXMLSAXParser parser;
        Counter counter;
        parser.AddHandler(&counter);
        parser.SetTextRuns(textRuns);
        parser.ParseNarrow(text.c_str(), kEncodingUtf8);
        benchmark::DoNotOptimize(counter.count);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseNarrowSkin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParseWideSkin(benchmark::State& state)
{
    const std::string narrow = SkinText(kSkinBytes);
    const std::u16string text(narrow.begin(), narrow.end());
    for (auto _ : state) {
        CKvXMLSAXParser parser;
        Counter counter;
        parser.AddHandler(&counter);
        parser.ParseText(text.c_str(), 0);
        benchmark::DoNotOptimize(counter.count);
    }
    // Per megabyte of the skin as it is stored (one byte a character).
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(narrow.size()));
}
BENCHMARK(BM_ParseWideSkin)->Unit(benchmark::kMillisecond);

} // namespace
