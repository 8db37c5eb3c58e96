// The one road from 8-bit text to the toolkit: which bytes count as whole UTF-8, what a broken text
// shows, and which paths name no file.

#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/SafeInput.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmora::JuceVelmoraLib;
using Velmora::IsValidUtf8;

namespace {

const std::string kMark = "\xEF\xBF\xBD";

struct TextCase
{
    const char* mWhat;
    std::string mBytes;
    bool mWhole;
    std::string mShown;
};

} // namespace

TEST(JuceText, EachBrokenSequenceShowsAsOneMarkAndNamesNoFile)
{
    const TextCase cases[] = {
        {"empty", "", true, ""},
        {"ASCII", "Warm Pad", true, "Warm Pad"},
        {"2-, 3- and 4-byte sequences", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9", true,
         "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9"},
        {"4-byte sequence cut at the end", "Cut\xF0\x9F\x8E", false, "Cut" + kMark},
        {"2-byte sequence cut before ASCII",
         "a\xC3"
         "b",
         false, "a" + kMark + "b"},
        {"lone continuation byte",
         "a\x80"
         "b",
         false, "a" + kMark + "b"},
        {"lead byte 0xC0 (overlong slash)",
         "..\xC0\xAF"
         "x",
         false, ".." + kMark + "x"},
        {"lead byte 0xC1", "\xC1\xBF", false, kMark},
        {"lead byte 0xF5",
         "\xF5\x80\x80\x80"
         "z",
         false, kMark + "z"},
        {"lead bytes 0xF8 to 0xFF",
         "\xF8\xFC\xFE\xFF"
         "z",
         false, kMark + kMark + kMark + kMark + "z"},
        {"overlong 3-byte form", "\xE0\x80\xAF", false, kMark},
        {"surrogate", "x\xED\xA0\x80y", false, "x" + kMark + "y"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, kMark},
        {"largest code point", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
        {"embedded NUL", std::string("ab\0cd", 5), false, "ab"},
        {"NUL after a broken byte", std::string("\xFF\0\xFF", 3), false, kMark},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        EXPECT_EQ(IsValidUtf8(c.mBytes), c.mWhole);
        const juce::String shown = ToJuceText(c.mBytes);
        EXPECT_EQ(shown.toStdString(), c.mShown);
        const std::optional<juce::File> file = ToJuceFile("/tmp/x" + c.mBytes);
        ASSERT_EQ(file.has_value(), c.mWhole);
        if (file)
        {
            EXPECT_EQ(file->getFullPathName().toStdString(), "/tmp/x" + c.mBytes) << "a whole path names itself";
        }
        const juce::File folder("/tmp");
        EXPECT_EQ(ChildFileOrFolder(folder, "x" + c.mBytes).getFullPathName().toStdString(),
                  c.mWhole ? "/tmp/x" + c.mBytes : "/tmp")
            << "a whole name names the child, a broken one the folder";
    }
}
