#include "jucevelmoralib/src/tools/Tutorials/TutoOutline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Velmora::Tutorials::toOutlinePath;

namespace {

// "M x,y L x,y ... Z" per sub-path.
std::string Describe(const juce::Path& inPath)
{
    std::string text;
    juce::Path::Iterator it(inPath);
    while (it.next())
    {
        if (!text.empty())
            text += " ";
        const auto point = [&] { return std::to_string(int(it.x1)) + "," + std::to_string(int(it.y1)); };
        switch (it.elementType)
        {
        case juce::Path::Iterator::startNewSubPath:
            text += "M" + point();
            break;
        case juce::Path::Iterator::lineTo:
            text += "L" + point();
            break;
        case juce::Path::Iterator::closePath:
            text += "Z";
            break;
        default:
            text += "?";
            break;
        }
    }
    return text;
}

juce::RectangleList<int> List(std::initializer_list<juce::Rectangle<int>> inRects)
{
    juce::RectangleList<int> list;
    for (const auto& rect : inRects)
        list.addWithoutMerging(rect);
    return list;
}

} // namespace

TEST(TutoOutline, TracesClockwiseFromTheBottomLeftCorner)
{
    struct Case
    {
        juce::RectangleList<int> rects;
        const char* expected;
    };
    const Case cases[] = {
        {List({}), ""},
        {List({{10, 20, 30, 40}}), "M10,60 L10,20 L40,20 L40,60 Z"},
        {List({{0, 0, 10, 10}, {0, 10, 20, 10}}), "M0,10 L0,0 L10,0 L10,10 L20,10 L20,20 L0,20 Z"},
        // Touching at one corner: one sub-path through the shared corner twice.
        {List({{0, 0, 10, 10}, {10, 10, 10, 10}}), "M0,10 L0,0 L10,0 L10,10 L20,10 L20,20 L10,20 L10,10 Z"},
        // The third bridges the first two only after they formed their own groups.
        {List({{0, 0, 10, 10}, {20, 0, 10, 10}, {10, 0, 10, 5}}),
         "M0,10 L0,0 L10,0 L20,0 L20,5 L10,5 L10,10 Z M20,10 L20,0 L30,0 L30,10 Z"},
        // Equal x: the earlier rectangle starts.
        {List({{0, 10, 10, 10}, {0, 0, 10, 10}}), "M0,20 L0,10 L0,0 L10,0 L10,10 L10,20 Z"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Describe(toOutlinePath(entry.rects)), entry.expected) << entry.expected;
}

TEST(TutoOutline, OverlappingInputStillEnds)
{
    // Not consolidated: the trace may never come back, so the step bound closes it.
    const auto path = toOutlinePath(List({{0, 0, 10, 10}, {0, 0, 10, 10}, {5, 5, 10, 10}, {2, 2, 3, 30}}));
    const auto text = Describe(path);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), 'Z');
}
