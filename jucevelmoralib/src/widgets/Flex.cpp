#include "jucevelmoralib/src/widgets/Flex.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string_view>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/Flex.cpp"

namespace Velmora::DeclarativeUI {

namespace {

constexpr std::pair<std::string_view, int> kJustifyContent[] = {
    {"flex-start", 0}, {"flex-end", 1}, {"center", 2}, {"space-between", 3}, {"space-around", 4}, {"space-evenly", 5}};
constexpr std::pair<std::string_view, int> kAlignContent[] = {
    {"stretch", 0}, {"flex-start", 1}, {"flex-end", 2}, {"center", 3}, {"space-between", 4}, {"space-around", 5}};
constexpr std::pair<std::string_view, int> kAlignItems[] = {
    {"stretch", 0}, {"flex-start", 1}, {"flex-end", 2}, {"center", 3}};
constexpr std::pair<std::string_view, int> kWrap[] = {{"no-wrap", 0}, {"wrap", 1}, {"wrapReverse", 2}};

template <size_t N>
int LookUpWord(const std::pair<std::string_view, int> (&inTable)[N], std::string_view inAttribute,
               const std::string& inValue)
{
    for (const auto& [word, value] : inTable)
        if (word == inValue)
            return value;
    VELMORA_THROW_FILE(std::string(inAttribute) + ": '" + inValue + "' doesn't exist.");
}

double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

int RoundHalfUp(double inValue)
{
    return XMLUtils::TruncateToInt32(inValue + 0.5);
}

// The plain flags and numbers of a flex container; the directions, alignments and the easing
// are read by their words.
const JuceVelmoraLib::AttributeTable<Flex>& FlexRows()
{
    using JuceVelmoraLib::AttributeParse;
    constexpr auto kKeep = JuceVelmoraLib::AttributeRowFlags::KeepWhenAbsent;
    static const JuceVelmoraLib::AttributeTable<Flex> table{
        {"ignore-visible-state", &Flex::mIgnoreVisibleState, AttributeParse::Flag, false, kKeep},
        {"ignore-own-visible-state", &Flex::mIgnoreOwnVisibleState, AttributeParse::Flag, false, kKeep},
        {"force-scale-resize", &Flex::mForceScaleResize, AttributeParse::Flag, true, kKeep},
        // An expression whose value is tested against zero.
        {"adapt-to-children-length", &Flex::mAdaptToChildrenLength, AttributeParse::Flag, false,
         JuceVelmoraLib::AttributeRowFlags::MapOnly},
        {"animate-resize", &Flex::mAnimateResize, AttributeParse::Flag, false, kKeep},
        {"animation-frames-per-second", &Flex::mFramesPerSecond, AttributeParse::Number, 1000, kKeep},
    };
    return table;
}

} // namespace

void SetAndRecordLength(SmartComponent& ioChild, int inLength, bool inHeight)
{
    juce::Component* parent = ioChild.getParentComponent();
    SmartComponent* smart = nullptr;
    while (parent != nullptr && (smart = dynamic_cast<SmartComponent*>(parent)) == nullptr)
        parent = parent->getParentComponent();
    if (smart != nullptr)
    {
        const double reference = inHeight ? smart->getHeight() : smart->getWidth();
        const double scale = smart->GetScale();
        for (ChildEntry& entry : smart->GetChildEntries())
        {
            if (entry.mChild.get() != &ioChild)
                continue;
            // Without a reference size the relative record keeps its value.
            if (reference > 0.0)
                (inHeight ? entry.mRelative.h : entry.mRelative.w) = inLength / reference;
            if (scale > 0.0)
                (inHeight ? entry.mUnscaled.h : entry.mUnscaled.w) = inLength / scale;
        }
    }
    if (inHeight)
        ioChild.SetHeight(inLength);
    else
        ioChild.SetWidth(inLength);
}

Flex::Flex(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mClock(NowMs)
{
    mFlexBox.flexDirection = juce::FlexBox::Direction::row;
    mFlexBox.flexWrap = juce::FlexBox::Wrap::noWrap;
    mFlexBox.alignContent = juce::FlexBox::AlignContent::flexStart;
    mFlexBox.alignItems = juce::FlexBox::AlignItems::flexStart;
    mFlexBox.justifyContent = juce::FlexBox::JustifyContent::flexStart;
}

Flex::~Flex()
{
    stopTimer();
    for (ChildEntry& entry : GetChildEntries())
        if (entry.mChild != nullptr)
            entry.mChild->RemoveListener(this);
    mFlexBox.items.clear();
    mChildVisibility.clear();
}

std::unique_ptr<Flex> Flex::Create(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                   bool inHorizontal)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    auto flex = std::make_unique<Flex>(inName);
    flex->InitFromXML(inNode, ioShared, style, inHorizontal);
    return flex;
}

void Flex::InitFromXML(const XmlNode& inNode, SShared& ioShared, const XmlNode* inStyle, bool inHorizontal)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, inStyle, ioShared);
    const auto text = [&](std::string_view inName, std::string_view inDefault)
    { return reader.Text(inName, inDefault); };
    const std::string_view mainAxis = inHorizontal ? "horizontal-align" : "vertical-align";
    mFlexBox.justifyContent =
        static_cast<juce::FlexBox::JustifyContent>(LookUpWord(kJustifyContent, mainAxis, text(mainAxis, "flex-start")));
    mFlexBox.alignContent = static_cast<juce::FlexBox::AlignContent>(
        LookUpWord(kAlignContent, "align-content", text("align-content", "flex-start")));
    mFlexBox.alignItems =
        static_cast<juce::FlexBox::AlignItems>(LookUpWord(kAlignItems, "align-items", text("align-items", "stretch")));
    mFlexBox.flexWrap = static_cast<juce::FlexBox::Wrap>(LookUpWord(kWrap, "wrap", text("wrap", "no-wrap")));
    FlexRows().Read(reader, *this);
    const bool reverse = reader.Flag("reverse", false);
    using Direction = juce::FlexBox::Direction;
    mFlexBox.flexDirection = inHorizontal ? (reverse ? Direction::rowReverse : Direction::row)
                                          : (reverse ? Direction::columnReverse : Direction::column);
    if (reader.Has("adapt-to-children-length"))
        mAdaptToChildrenLength = XMLUtils::EvaluateExpression(ioShared, reader.Raw("adapt-to-children-length")) != 0.0;
    // Without the attribute the XML build animates faster than a component made in code.
    mAnimationDuration = reader.Integer("animation-duration", 200);
    mEasing = Easing::GetEasingTypeFromString(text("easing-type", "OutCubic"));
    // Without frames an animation would never reach its end and would keep the layout blocked.
    if (mFramesPerSecond <= 0)
        VELMORA_THROW_FILE("animation-frames-per-second: '" + std::to_string(mFramesPerSecond) + "' must be above 0.");
}

void Flex::UpdateDerivedFlags()
{
    // (far item is the last, adapted length is the height) by direction and wrap.
    static constexpr std::array<std::array<std::pair<bool, bool>, 3>, 4> kTable = {{
        {{{true, false}, {true, true}, {false, true}}},   // row
        {{{false, false}, {true, false}, {false, true}}}, // row-reverse
        {{{true, true}, {true, false}, {false, false}}},  // column
        {{{false, true}, {true, false}, {false, false}}}, // column-reverse
    }};
    const auto direction = static_cast<size_t>(mFlexBox.flexDirection);
    const auto wrap = static_cast<size_t>(mFlexBox.flexWrap);
    const auto flags = direction < 4 && wrap < 3 ? kTable[direction][wrap] : std::pair<bool, bool>{true, false};
    mFarItemIsLast = flags.first;
    mAdaptHeight = flags.second;
}

void Flex::setVisible(bool inVisible)
{
    const bool was = isVisible();
    SmartComponent::setVisible(inVisible);
    if (was != isVisible())
        PerformLayout();
}

void Flex::UpdateForDisplayScale()
{
    PerformLayout();
    SmartComponent::UpdateForDisplayScale();
}

void Flex::InitAfterAllGUILoaded(SShared& ioShared)
{
    UpdateDerivedFlags();
    mInitialised = true;
    mRootView = ioShared.GetRootView();
    PerformLayout();
}

void Flex::NotifyVisibilityChanged(bool inShowing)
{
    SmartComponent::NotifyVisibilityChanged(inShowing);
    if (inShowing == mNotedShowing)
        return;
    mNotedShowing = inShowing;
    PerformLayout();
}

void Flex::AdoptSmartChild(std::unique_ptr<SmartComponent> inChild)
{
    SmartComponent* child = inChild.get();
    child->AddListener(this);
    SmartComponent::AdoptSmartChild(std::move(inChild));
    mChildVisibility[child] = child->isShowing();
}

void Flex::Forget(SmartComponent* inChild)
{
    if (inChild == nullptr)
        return;
    inChild->RemoveListener(this);
    mChildVisibility.erase(inChild);
}

void Flex::RemoveChildEntry(SmartComponent* inChild)
{
    Forget(inChild);
    SmartComponent::RemoveChildEntry(inChild);
}

void Flex::DeleteChildEntry(SmartComponent* inChild)
{
    Forget(inChild);
    SmartComponent::DeleteChildEntry(inChild);
}

void Flex::RemoveSmartChild(const std::string& inName)
{
    SmartComponent* child = GetChild(inName, false);
    if (child == nullptr)
        return;
    Forget(child);
    removeChildComponent(child);
    SmartComponent::DeleteChildEntry(child);
}

void Flex::DeleteSmartChildren()
{
    while (!GetChildEntries().empty())
        DeleteChildEntry(GetChildEntries().front().mChild.get());
    mChildVisibility.clear();
}

void Flex::onSmartComponentResized(SmartComponent* /*inChild*/)
{
    StopAnimation();
    PerformLayout();
}

void Flex::onSmartComponentDeleted(SmartComponent* inChild)
{
    mChildVisibility.erase(inChild);
    StopAnimation();
    PerformLayout();
}

void Flex::onSmartComponentVisibilityChanged(SmartComponent* inChild, bool inShowing)
{
    mChildVisibility[inChild] = inShowing;
    if (mIgnoreVisibleState)
        return;
    StopAnimation();
    PerformLayout();
}

void Flex::StopAnimation()
{
    mAnimating = false;
    stopTimer();
}

int Flex::CrossSize(const SmartComponent& inChild, const ChildEntry& inEntry, bool inWidth) const
{
    const double relative = inWidth ? inEntry.mRelative.w : inEntry.mRelative.h;
    if ((inWidth ? mFullWidth : mFullHeight) || std::abs(relative - 1.0) < 0.0001)
        return inWidth ? getWidth() : getHeight();
    const double unscaled = inWidth ? inEntry.mUnscaled.w : inEntry.mUnscaled.h;
    if ((mForceScaleResize && inChild.GetFlexItem().mForceScaleResize) || inChild.IsScaledByUiScale())
        return RoundHalfUp(unscaled * GetScale());
    if (inChild.IsScaledByDesktopScale())
    {
        const double desktop = GetContext() != nullptr ? double(GetContext()->mDesktopScale) : 1.0;
        return RoundHalfUp(unscaled * 0.5 * desktop);
    }
    return RoundHalfUp(relative * (inWidth ? getWidth() : getHeight()));
}

float Flex::LimitScale(const SmartComponent& inChild) const
{
    if ((mForceScaleResize && inChild.GetFlexItem().mForceScaleResize) || inChild.IsScaledByUiScale())
        return GetScale();
    if (inChild.IsScaledByDesktopScale())
        return static_cast<float>(juce::Component::getDesktopScaleFactor());
    return 1.0f;
}

void Flex::PerformLayout()
{
    if (!mFlexPlacement || !mInitialised || mLayingOut || (!isVisible() && !mIgnoreOwnVisibleState) || mAnimating)
        return;
    mLayingOut = true;
    mFlexBox.items.clear();
    const bool row = mFlexBox.flexDirection == juce::FlexBox::Direction::row ||
                     mFlexBox.flexDirection == juce::FlexBox::Direction::rowReverse;
    for (const ChildEntry& entry : GetChildEntries())
    {
        SmartComponent* child = entry.mChild.get();
        if (child == nullptr || (!mIgnoreVisibleState && !child->isVisible()))
            continue;
        const FlexItem props = child->GetFlexItem();
        juce::FlexItem item(*child);
        item.order = props.mOrder;
        item.alignSelf = props.mAlignSelf;
        item.flexShrink = 1.0f;
        item.flexBasis = 0.0f;
        if (props.mFlex >= 0)
        {
            item.flexGrow = static_cast<float>(props.mFlex);
            if (row)
                item.height = static_cast<float>(CrossSize(*child, entry, false));
            else
                item.width = static_cast<float>(CrossSize(*child, entry, true));
        }
        else
        {
            item.flexGrow = 0.0f;
            item.width = static_cast<float>(CrossSize(*child, entry, true));
            item.height = static_cast<float>(CrossSize(*child, entry, false));
        }
        const float scale = LimitScale(*child);
        const auto scaled = [scale](int32_t inValue)
        { return inValue == -1 ? -1.0f : static_cast<float>(inValue) * scale; };
        item.minWidth = scaled(props.mMinWidth);
        item.maxWidth = scaled(props.mMaxWidth);
        item.minHeight = scaled(props.mMinHeight);
        item.maxHeight = scaled(props.mMaxHeight);
        // -1 is a margin nobody assigned (the value of children made in code): none.
        const auto margin = [&scaled](int32_t inValue) { return inValue == -1 ? 0.0f : scaled(inValue); };
        item.margin = juce::FlexItem::Margin(margin(props.mMargins.mTop), margin(props.mMargins.mRight),
                                             margin(props.mMargins.mBottom), margin(props.mMargins.mLeft));
        mFlexBox.items.add(item);
    }
    juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    if (mAdaptToChildrenLength)
    {
        if (mAdaptHeight)
            area.setHeight(static_cast<float>(kUnboundedLength));
        else
            area.setWidth(static_cast<float>(kUnboundedLength));
    }
    mFlexBox.performLayout(area);

    if (mAdaptToChildrenLength)
    {
        int length = 1;
        if (!mFlexBox.items.isEmpty())
        {
            if (mFlexBox.flexWrap != juce::FlexBox::Wrap::noWrap)
            {
                int largest = 0;
                for (const ChildEntry& entry : GetChildEntries())
                {
                    const SmartComponent* child = entry.mChild.get();
                    if (child == nullptr || (!mIgnoreVisibleState && !child->isVisible()))
                        continue;
                    const FlexItem props = child->GetFlexItem();
                    const int32_t margin = mAdaptHeight ? props.mMargins.mBottom : props.mMargins.mRight;
                    largest = std::max(largest, (mAdaptHeight ? child->getBottom() : child->getRight()) +
                                                    (margin == -1 ? 0 : margin));
                }
                length = 1 + largest;
            }
            else
            {
                const juce::FlexItem& far = mFlexBox.items.getReference(mFarItemIsLast ? mFlexBox.items.size() - 1 : 0);
                const juce::Component* component = far.associatedComponent;
                if (component != nullptr)
                    length = (mAdaptHeight ? component->getBottom() + static_cast<int>(far.margin.bottom)
                                           : component->getRight() + static_cast<int>(far.margin.right)) +
                             1;
            }
        }
        if (length != (mAdaptHeight ? getHeight() : getWidth()))
        {
            const auto* view = dynamic_cast<const ViewComp*>(mRootView);
            if (mAnimateResize && view != nullptr && !view->IsResizing() && mFramesPerSecond > 0 &&
                mAnimationDuration > 0)
            {
                mAnimating = true;
                mProgress = 0.0;
                mStartLength = mAdaptHeight ? getHeight() : getWidth();
                mTargetLength = length;
                mLengthDifference = length - mStartLength;
                mGrowing = length > mStartLength;
                mLastStepMs = mClock();
                mProgressPerMs = 1.0 / mAnimationDuration;
                startTimerHz(mFramesPerSecond);
            }
            else
            {
                // Without frames or duration an animation would never end: resize at once.
                ApplyLength(length);
            }
        }
    }
    UpdateDrawableBounds();
    SetRotation(GetRotation());
    if (GetIntSignal(StandardSignal::HeightChanged) != nullptr)
        Emit(StandardSignal::HeightChanged, getHeight());
    if (GetIntSignal(StandardSignal::WidthChanged) != nullptr)
        Emit(StandardSignal::WidthChanged, getWidth());
    mLayingOut = false;
}

void Flex::ApplyLength(int inLength)
{
    SetAndRecordLength(*this, inLength, mAdaptHeight);
}

void Flex::AnimationStep()
{
    const double now = mClock();
    mProgress = std::min(1.0, mProgress + (now - mLastStepMs) * mProgressPerMs);
    mLastStepMs = now;
    const int length =
        mStartLength + static_cast<int>(mLengthDifference * Easing::Apply(mEasing, static_cast<float>(mProgress)));
    ApplyLength(length);
    if ((mGrowing && length >= mTargetLength) || (!mGrowing && length <= mTargetLength))
        StopAnimation();
}

const Flex::AttributesMap& Flex::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        const bool horizontal = mFlexBox.flexDirection == juce::FlexBox::Direction::row ||
                                mFlexBox.flexDirection == juce::FlexBox::Direction::rowReverse;
        AttributesMap map(horizontal ? "flex-horizontal" : "flex-vertical", SmartComponent::GetAttributesMap());
        const auto enumDef = [&map]<class E>(std::string_view inName, E juce::FlexBox::*inMember, bool inDerived)
        {
            map.Def(
                inName, JuceVelmoraLib::AttributeType::Int, int32_t(0),
                [inMember](const JuceVelmoraLib::AttributesHolder& inHolder)
                {
                    const auto& self = JuceVelmoraLib::AttributesMap::Cast<Flex>(inHolder);
                    return JuceVelmoraLib::AttributeValue(static_cast<int32_t>(self.mFlexBox.*inMember));
                },
                [inMember, inDerived](JuceVelmoraLib::AttributesHolder& ioHolder,
                                      const JuceVelmoraLib::AttributeValue& inValue)
                {
                    auto& self = JuceVelmoraLib::AttributesMap::Cast<Flex>(ioHolder);
                    self.mFlexBox.*inMember = static_cast<E>(JuceVelmoraLib::AttributeCast<int32_t>(inValue));
                    if (inDerived)
                        self.UpdateDerivedFlags();
                });
        };
        enumDef("direction", &juce::FlexBox::flexDirection, true);
        enumDef("wrap", &juce::FlexBox::flexWrap, true);
        enumDef("vertical-align", &juce::FlexBox::alignContent, false);
        enumDef("align-items", &juce::FlexBox::alignItems, false);
        enumDef("horizontal-align", &juce::FlexBox::justifyContent, false);
        FlexRows().EnterInto(map);
        map.DefReadWrite("animation-duration", &Flex::mAnimationDuration, int32_t(500))
            .Def(
                "easing-type", JuceVelmoraLib::AttributeType::Unsigned, uint32_t(2),
                [](const JuceVelmoraLib::AttributesHolder& inHolder)
                {
                    return JuceVelmoraLib::AttributeValue(
                        static_cast<uint32_t>(JuceVelmoraLib::AttributesMap::Cast<Flex>(inHolder).mEasing));
                },
                [](JuceVelmoraLib::AttributesHolder& ioHolder, const JuceVelmoraLib::AttributeValue& inValue)
                {
                    const auto type = JuceVelmoraLib::AttributeCast<uint32_t>(inValue);
                    if (type < static_cast<uint32_t>(Easing::kEasingTypeCount))
                        JuceVelmoraLib::AttributesMap::Cast<Flex>(ioHolder).mEasing =
                            static_cast<Easing::EasingType>(type);
                });
        return map;
    }();
    return sMap;
}

} // namespace Velmora::DeclarativeUI
