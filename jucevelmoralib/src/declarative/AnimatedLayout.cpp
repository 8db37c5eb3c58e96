#include "jucevelmoralib/src/declarative/AnimatedLayout.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Velmora::DeclarativeUI {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

// The child's placement record in its parent, for bounds it does not take yet.
void RecordPlacement(SmartComponent& ioParent, const SmartComponent& inChild, juce::Rectangle<int> inBounds)
{
    const float width = static_cast<float>(ioParent.getWidth());
    const float height = static_cast<float>(ioParent.getHeight());
    const float scale = ioParent.GetScale();
    if (width <= 0.0f || height <= 0.0f || scale == 0.0f)
        return;
    for (ChildEntry& entry : ioParent.GetChildEntries())
    {
        if (entry.mChild.get() != &inChild)
            continue;
        const auto bounds = inBounds.toFloat();
        entry.mRelative = {bounds.getX() / width, bounds.getY() / height, bounds.getWidth() / width,
                           bounds.getHeight() / height};
        entry.mUnscaled = {bounds.getX() / scale, bounds.getY() / scale, bounds.getWidth() / scale,
                           bounds.getHeight() / scale};
    }
}

void CheckChildren(const XmlNode& inNode, std::string_view inPrefix)
{
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
        if (NameOf(*child) != "smartcomponent")
            throw CException(std::string(inPrefix) + " Unknown node " + std::string(NameOf(*child)), "Create",
                             __LINE__);
}

// Only asked for an attribute the node has: its text as atoi reads it.
int IntegerOf(const XmlNode& inNode, const char* inName)
{
    return xml_tools::AttributeAto<int>(*inNode.first_attribute(inName));
}

} // namespace

// ---- Shared moves ----

AnimatedLayoutBase::AnimatedLayoutBase(const std::string& inName, LayoutAttribute inAttribute)
    : Layout(inName, std::move(inAttribute))
{
}

AnimatedLayoutBase::~AnimatedLayoutBase()
{
    stopTimer();
}

void AnimatedLayoutBase::ReadTiming(const XmlNode& inNode)
{
    const auto* title = inNode.first_attribute("title");
    if (title == nullptr || inNode.first_attribute("time-ms") == nullptr ||
        inNode.first_attribute("nb-step") == nullptr)
        return;
    for (const LayoutItem& item : mItems)
        if (item.component->getName().toStdString() == ValueOf(*title))
        {
            mTimeMs = IntegerOf(inNode, "time-ms");
            mStepCount = IntegerOf(inNode, "nb-step");
        }
}

int AnimatedLayoutBase::IndexOf(const SmartComponent* inComponent) const
{
    if (inComponent == nullptr)
        return -1;
    const std::string name = inComponent->getName().toStdString();
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].component->getName().toStdString() == name)
            return static_cast<int>(i);
    return -1;
}

void AnimatedLayoutBase::RestartTimer()
{
    stopTimer();
    startTimer(0);
}

void AnimatedLayoutBase::StartMove(LayoutMove inMove)
{
    stopTimer();
    mMoves.push_back(inMove);
    startTimer(0);
}

bool AnimatedLayoutBase::onSmartComponentVisibilityChangeRequested(SmartComponent* inComponent, bool inVisible)
{
    if (!mListenComps)
        return true;
    if (mTabbedGroup == nullptr)
    {
        ResizeLayout(inComponent);
        return true;
    }
    // Hidden once the moves are over.
    return inVisible || !inComponent->isVisible();
}

void AnimatedLayoutBase::SetLayoutSize(int inWidth, int inHeight)
{
    if (mLayoutComponent == nullptr)
        return;
    if (mInitialising || (inWidth >= mLayoutComponent->getWidth() && inHeight >= mLayoutComponent->getHeight()))
    {
        mLayoutComponent->setBounds(mLayoutComponent->getX(), mLayoutComponent->getY(), inWidth, inHeight);
        return;
    }
    mPendingWidth = inWidth;
    mPendingHeight = inHeight;
}

void AnimatedLayoutBase::timerCallback()
{
    if (mMoves.empty())
        return;
    const auto now = mClock();
    bool allFinished = true;
    for (LayoutMove& move : mMoves)
    {
        if (!move.mLastTick)
            move.mLastTick = now;
        if (move.IsFinished())
        {
            move = LayoutMove();
            continue;
        }
        move.mElapsed +=
            static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now - *move.mLastTick).count());
        move.mLastTick = now;
        // An item the layout has forgotten (a component deleted) ends its move.
        const bool alive = move.mIndex >= 0 && move.mIndex < static_cast<int>(mItems.size());
        const bool done = !alive || move.mElapsed > static_cast<double>(mTimeMs);
        if (alive)
        {
            // Distance times elapsed over duration, in that order: a fraction taken first can truncate a
            // pixel short (200 * 29 / 100 is 58, 200 * (29 / 100.0) is 57.999...).
            const auto along = [this, &move](int inFrom, int inTo)
            {
                const double distance = static_cast<double>(inTo - inFrom);
                const int value =
                    mTimeMs > 0 ? static_cast<int>(inFrom + distance * move.mElapsed / static_cast<double>(mTimeMs))
                                : inTo;
                return inTo >= inFrom ? std::min(value, inTo) : std::max(value, inTo);
            };
            SmartComponent* child = mItems[static_cast<size_t>(move.mIndex)].component;
            child->setBounds(along(move.mFromX, move.mToX), along(move.mFromY, move.mToY), child->getWidth(),
                             child->getHeight());
            child->repaint();
        }
        if (!done)
        {
            allFinished = false;
            continue;
        }
        if (mPendingWidth != -1 && mPendingHeight != -1 && mLayoutComponent != nullptr)
        {
            mLayoutComponent->setBounds(mLayoutComponent->getX(), mLayoutComponent->getY(), mPendingWidth,
                                        mPendingHeight);
            mPendingWidth = -1;
            mPendingHeight = -1;
        }
        move = LayoutMove();
    }
    if (allFinished)
    {
        mMoves.clear();
        stopTimer();
        for (const LayoutItem& item : mItems)
            item.component->juce::Component::setVisible(item.component->GetWantedVisible());
        return;
    }
    // A step count below 1 ticks once per move.
    startTimer(std::max(mTimeMs / std::max(mStepCount, 1), 1));
}

void AnimatedLayoutBase::PlaceAll(int inLength, std::string_view inOperation,
                                  const std::function<void(SmartComponent*, int, int, int, int)>& inPlace)
{
    const int cross = Cross(*mLayoutComponent);
    const int width = mHorizontal ? inLength : cross;
    const int height = mHorizontal ? cross : inLength;
    mLayoutComponent->SetBounds(
        juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    int offset = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent& child = *item.component;
        const juce::Rectangle<int> bounds =
            mHorizontal ? juce::Rectangle<int>(offset, child.getY(), child.getWidth(), child.getHeight())
                        : juce::Rectangle<int>(child.getX(), offset, child.getWidth(), child.getHeight());
        RecordPlacement(*mLayoutComponent, child, bounds);
        // Kept as the description expects: only a tool bar file moves the recorded offsets.
        if (child.GetWantedVisible() && child.getName() == "toolbarfile")
            offset += Length(child);
    }
    SetLayoutSize(width, height);
    offset = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent* child = item.component;
        if (mHorizontal)
            inPlace(child, offset, child->getY(), child->getWidth(), child->getHeight());
        else
            inPlace(child, child->getX(), offset, child->getWidth(), child->getHeight());
        if (child->GetWantedVisible())
        {
            offset += Length(*child);
            // Info, as the plain layout's line: at error level every placement of a normal run would
            // reach the log.
            VLOG("gui", CLog::kInfo, "AnimatedLayout.cpp:", __LINE__, " [", std::string(inOperation), "] ",
                 mHorizontal ? "update width of layout " : "update height of layout ", offset, " by adding component ",
                 child->getName().toStdString());
        }
    }
}

// ---- AnimatedLayout ----

std::unique_ptr<AnimatedLayout> AnimatedLayout::Create(const XmlNode& inNode, const std::string& inName,
                                                       SShared& ioShared)
{
    // The layout's own reading comes first: its errors (and its "[LAYOUT]" refusal of unknown nodes)
    // win over the check of the nodes it skips.
    LayoutAttribute attribute = GetLayoutAttribute(inNode, inName, ioShared);
    CheckChildren(inNode, "[LAYOUT]");
    auto layout = std::make_unique<AnimatedLayout>(inName, std::move(attribute));
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
        layout->ReadTiming(*child);
    return layout;
}

void AnimatedLayout::ResizeLayout(SmartComponent* /*inComponent*/)
{
    if (mLayoutComponent == nullptr)
        return;
    PlaceAll(mHorizontal ? GetLayoutWidth() : GetLayoutHeight(), "ResizeLayout",
             [this](SmartComponent* inChild, int inX, int inY, int inWidth, int inHeight)
             { SetComponentBounds(inChild, inX, inY, inWidth, inHeight); });
}

void AnimatedLayout::SetComponentBounds(SmartComponent* inComponent, int inX, int inY, int inWidth, int inHeight)
{
    if (inComponent->getBounds() == juce::Rectangle<int>(inX, inY, inWidth, inHeight))
        return;
    const int index = IndexOf(inComponent);
    // Without a duration there is nothing to animate.
    if (index == 0 || !inComponent->isVisible() || mInitialising || mTimeMs < 1)
    {
        inComponent->setBounds(inX, inY, inWidth, inHeight);
        return;
    }
    inComponent->setSize(inWidth, inHeight);
    LayoutMove move;
    move.mFromX = inComponent->getX();
    move.mFromY = inComponent->getY();
    move.mToX = inX;
    move.mToY = inY;
    move.mIndex = index;
    StartMove(move);
}

// ---- ComponentAnimator ----

std::unique_ptr<ComponentAnimator> ComponentAnimator::Create(const XmlNode& inNode, const std::string& inName,
                                                             SShared& ioShared)
{
    LayoutAttribute layoutAttribute = GetLayoutAttribute(inNode, inName, ioShared);
    CheckChildren(inNode, "[ComponentAnimator]");
    auto animator = std::make_unique<ComponentAnimator>(inName, std::move(layoutAttribute));
    const auto number = [&](const XmlNode& inChild, const char* inName)
    {
        const auto* attribute = inChild.first_attribute(inName);
        return attribute == nullptr ? 0.0f
                                    : static_cast<float>(ArithmeticExpression::Evaluate(ValueOf(*attribute),
                                                                                        ioShared.GetDoubleConstants()));
    };
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const AnimatorPositions positions{number(*child, "initial-pos-x"), number(*child, "initial-pos-y"),
                                          number(*child, "final-pos-x"), number(*child, "final-pos-y")};
        const auto* title = child->first_attribute("title");
        if (title == nullptr || child->first_attribute("time-ms") == nullptr ||
            child->first_attribute("nb-step") == nullptr)
            continue;
        const std::string name(ValueOf(*title));
        for (const LayoutItem& item : animator->mItems)
            if (item.component->getName().toStdString() == name)
            {
                animator->mTimeMs = IntegerOf(*child, "time-ms");
                animator->mStepCount = IntegerOf(*child, "nb-step");
                animator->mPositions[name] = positions;
            }
    }
    return animator;
}

ComponentAnimator::ComponentAnimator(const std::string& inName, LayoutAttribute inAttribute)
    : AnimatedLayoutBase(inName, std::move(inAttribute))
{
    for (const LayoutItem& item : mItems)
        item.component->SetPlacementMode(kRelative);
    RegisterSlot<void()>("animate", e_void_void, [this] { AnimateLayout(); });
}

int ComponentAnimator::GetLayoutHeight()
{
    return mLayoutComponent == nullptr ? 0 : mLayoutComponent->getHeight();
}

int ComponentAnimator::GetLayoutWidth()
{
    return mLayoutComponent == nullptr ? 0 : mLayoutComponent->getWidth();
}

void ComponentAnimator::AnimateLayout()
{
    if (mLayoutComponent == nullptr)
        return;
    PlaceAll(mHorizontal ? GetLayoutWidth() : GetLayoutHeight(), "AnimateLayout",
             [this](SmartComponent* inChild, int inX, int inY, int inWidth, int inHeight)
             { AnimateComponent(inChild, inX, inY, inWidth, inHeight); });
}

void ComponentAnimator::AnimateComponent(SmartComponent* inComponent, int inX, int inY, int inWidth, int inHeight)
{
    const int index = IndexOf(inComponent);
    inComponent->setSize(inWidth, inHeight);
    for (LayoutMove& move : mMoves)
        if (move.mIndex == index && index != -1)
        {
            // Turn back from where the child is.
            std::swap(move.mFromX, move.mToX);
            std::swap(move.mFromY, move.mToY);
            move.mElapsed = static_cast<double>(mTimeMs) - move.mElapsed;
            RestartTimer();
            return;
        }
    LayoutMove move;
    move.mIndex = index;
    move.mFromX = inComponent->getX();
    move.mFromY = inComponent->getY();
    move.mToX = inX;
    move.mToY = inY;
    const auto found = mPositions.find(inComponent->getName().toStdString());
    if (found != mPositions.end())
    {
        const auto width = static_cast<float>(GetLayoutWidth());
        const auto height = static_cast<float>(GetLayoutHeight());
        const float initialX = found->second.mInitialX * width;
        const float initialY = found->second.mInitialY * height;
        const float finalX = found->second.mFinalX * width;
        const float finalY = found->second.mFinalY * height;
        const auto x = static_cast<float>(inComponent->getX());
        const auto y = static_cast<float>(inComponent->getY());
        const bool atInitial = std::abs(x - initialX) <= 10.0f && std::abs(y - initialY) <= 10.0f;
        move.mFromX = static_cast<int>(atInitial ? initialX : finalX);
        move.mFromY = static_cast<int>(atInitial ? initialY : finalY);
        move.mToX = static_cast<int>(atInitial ? finalX : initialX);
        move.mToY = static_cast<int>(atInitial ? finalY : initialY);
    }
    if (move.mToX == inComponent->getX() && move.mToY == inComponent->getY())
        return;
    // A move toward nowhere (an unknown child, or no duration) is placed at once.
    if (index == -1 || mTimeMs < 1)
    {
        inComponent->setTopLeftPosition(move.mToX, move.mToY);
        return;
    }
    StartMove(move);
}

} // namespace Velmora::DeclarativeUI
