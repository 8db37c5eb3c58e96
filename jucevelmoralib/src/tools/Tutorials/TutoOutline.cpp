#include "jucevelmoralib/src/tools/Tutorials/TutoOutline.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Velmora::Tutorials {

namespace {

using Rect = juce::Rectangle<int>;
using Group = std::vector<Rect>;

bool Touch(const Rect& inA, const Rect& inB)
{
    return inA.getX() <= inB.getRight() && inB.getX() <= inA.getRight() && inA.getY() <= inB.getBottom() &&
           inB.getY() <= inA.getBottom();
}

bool IsEmpty(const Rect& inRect)
{
    return inRect.getWidth() <= 0 || inRect.getHeight() <= 0;
}

std::vector<Group> MakeGroups(const juce::RectangleList<int>& inRectangles)
{
    std::vector<Group> groups;
    for (const auto& rect : inRectangles)
    {
        Group* target = nullptr;
        if (!IsEmpty(rect))
        {
            for (auto& group : groups)
            {
                if (std::any_of(group.begin(), group.end(),
                                [&](const Rect& inOther) { return !IsEmpty(inOther) && Touch(inOther, rect); }))
                {
                    target = &group;
                    break;
                }
            }
        }
        if (target != nullptr)
            target->push_back(rect);
        else
            groups.push_back({rect});
    }
    return groups;
}

juce::Point<int> EdgeEnd(const Rect& inRect, uint8_t inDirection)
{
    switch (inDirection)
    {
    case 0: return {inRect.getRight(), inRect.getY()};
    case 1: return {inRect.getRight(), inRect.getBottom()};
    case 2: return {inRect.getX(), inRect.getBottom()};
    default: return {inRect.getX(), inRect.getY()};
    }
}

void TraceGroup(const Group& inGroup, juce::Path& ioPath)
{
    size_t start = 0;
    for (size_t i = 1; i < inGroup.size(); ++i)
        if (inGroup[i].getX() < inGroup[start].getX())
            start = i;
    const Rect& first = inGroup[start];
    const juce::Point<int> origin(first.getX(), first.getBottom());
    ioPath.startNewSubPath(origin.toFloat());

    size_t current = start;
    juce::Point<int> point = origin;
    uint8_t direction = 3;
    // Consolidated lists always come back to the start; anything else must still end.
    const size_t limit = 4 * inGroup.size() + 4;
    for (size_t step = 0; step < limit; ++step)
    {
        const Rect c = inGroup[current];
        juce::Point<int> end = EdgeEnd(c, direction);
        uint8_t nextDirection = static_cast<uint8_t>((direction + 1) % 4);
        size_t next = current;
        for (size_t i = 0; i < inGroup.size(); ++i)
        {
            const Rect& r = inGroup[i];
            if (r == c)
                continue;
            switch (direction)
            {
            case 0:
                if (r.getY() <= c.getY() && c.getY() <= r.getBottom() && r.getX() >= c.getX() && point.x <= r.getX() &&
                    r.getX() <= c.getRight() && r.getX() <= end.x)
                {
                    end = {r.getX(), c.getY()};
                    next = i;
                    nextDirection = r.getY() < c.getY() ? 3 : 0;
                }
                break;
            case 1:
                if (r.getX() <= c.getRight() && c.getRight() <= r.getRight() && r.getY() >= c.getY() &&
                    point.y <= r.getY() && r.getY() <= c.getBottom() && r.getY() <= end.y)
                {
                    end = {c.getRight(), r.getY()};
                    next = i;
                    nextDirection = r.getRight() > c.getRight() ? 0 : 1;
                }
                break;
            case 2:
                if (r.getY() <= c.getBottom() && c.getBottom() <= r.getBottom() && c.getX() <= r.getRight() &&
                    r.getRight() <= std::min(c.getRight(), point.x) && r.getRight() >= end.x)
                {
                    end = {r.getRight(), c.getBottom()};
                    next = i;
                    nextDirection = r.getBottom() > c.getBottom() ? 1 : 2;
                }
                break;
            default:
                if (r.getX() <= c.getX() && c.getX() <= r.getRight() && c.getY() <= r.getBottom() &&
                    r.getBottom() <= c.getBottom() && r.getBottom() <= point.y && r.getBottom() >= end.y)
                {
                    end = {c.getX(), r.getBottom()};
                    next = i;
                    nextDirection = r.getX() < c.getX() ? 2 : 3;
                }
                break;
            }
        }
        if (end == origin)
            break;
        ioPath.lineTo(end.toFloat());
        point = end;
        current = next;
        direction = nextDirection;
    }
    ioPath.closeSubPath();
}

} // namespace

juce::Path toOutlinePath(const juce::RectangleList<int>& inRectangles)
{
    juce::Path path;
    for (const auto& group : MakeGroups(inRectangles))
        TraceGroup(group, path);
    return path;
}

} // namespace Velmora::Tutorials
