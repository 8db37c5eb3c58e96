#include "jucevelmoralib/src/declarative/TabbedGroups.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/IMotionBlurable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/TabbedGroup.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kTabbedGroupSource = VELMORA_LOCATION;
} // namespace

#define TABBED_GROUP_THROW(text) throw ::Velmora::CException((text), kTabbedGroupSource, __LINE__)

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

bool PlainBool(const XmlNode& inNode, std::string_view inName, bool inDefault)
{
    const auto* attribute = inNode.first_attribute(std::string(inName).c_str());
    return attribute == nullptr ? inDefault : xml_tools::AttributeToBool(attribute, NameOf(inNode));
}

bool ConstantBool(const XmlNode& inNode, std::string_view inName, const SShared& inShared)
{
    return XMLUtils::GetAttribute<bool>(inName, &inNode, nullptr, false, inShared.GetDoubleConstants());
}

// A plain decimal number, without constants, as atoi reads it: a text that is no number gives 0.
int32_t PlainInt(const XmlNode& inNode, std::string_view inName, int32_t inDefault)
{
    const auto* attribute = inNode.first_attribute(inName.data(), inName.size());
    return attribute != nullptr ? xml_tools::AttributeAto<int32_t>(*attribute) : inDefault;
}

void BringToFront(SmartComponent* inComponent)
{
    if (inComponent != nullptr)
        inComponent->toFront(false);
}

// The group's parameter: the first id of its "default" child's parameter attributes.
uint32_t ReadGroupParameter(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared)
{
    const XmlNode* fallback = inNode.first_node("default");
    if (fallback == nullptr)
        TABBED_GROUP_THROW("Tabbed group " + inTitle + " needs a default child with its parameter");
    const SParameterAttribute attributes = ReadParametersAttributes(*fallback, inTitle, ioShared, "param");
    if (!attributes.mParamIds.empty())
        return attributes.mParamIds.front();
    return attributes.mParamId;
}

template <class Group>
std::unique_ptr<Group> MakeControlled(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared)
{
    auto group = std::make_unique<Group>(inTitle, ioShared.GetParameterControllerGenerator(),
                                         ReadGroupParameter(inNode, inTitle, ioShared));
    group->LoadAttributes(inNode, inTitle, ioShared);
    return group;
}

void CheckOnePagePerConnection(const TabbedGroup& inGroup, std::string_view inClass)
{
    for (const auto& connection : inGroup.GetConnections())
        if (connection.mPages.size() > 1)
            throw CException(std::string(inClass) +
                                 " can only deal with 1 component per controller. Name:" + inGroup.GetListenerName(),
                             "onAllGUILoaded", 0);
}

} // namespace

// ---- TabbedGroup ----

std::unique_ptr<TabbedGroup> TabbedGroup::Create(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared)
{
    auto group = std::make_unique<TabbedGroup>(inTitle);
    group->LoadAttributes(inNode, inTitle, ioShared);
    return group;
}

const SignalRow<TabbedGroup> TabbedGroup::kSignals[] = {
    {"SwitchVisible", &TabbedGroup::mSwitchVisible},
    {"SwitchVisibleByClick", &TabbedGroup::mSwitchVisibleByClick},
    {"ChangeFinished", &TabbedGroup::mChangeFinished},
    {"ChangeFinishedForComponent", &TabbedGroup::mChangeFinishedForComponent},
};

const SlotRow<TabbedGroup> TabbedGroup::kSlots[] = {
    {"AllVisible", &TabbedGroup::AllVisible},   {"SetActive", &TabbedGroup::SetActiveFromSlot},
    {"HidePage", &TabbedGroup::HidePage},       {"ShowPage", &TabbedGroup::ShowPage},
    {"SetPrevious", &TabbedGroup::SetPrevious}, {"ResetActive", &TabbedGroup::ResetActive},
};

TabbedGroup::TabbedGroup(const std::string& inTitle) : ISmartComponentListener(inTitle)
{
    RegisterSignals(*this, kSignals);
    RegisterSlots(*this, kSlots);
}

TabbedGroup::~TabbedGroup()
{
    for (SmartComponent* component : std::unordered_set<SmartComponent*>(GetListenedComponents()))
        component->RemoveListener(this);
}

void TabbedGroup::LoadAttributes(const XmlNode& inNode, const std::string& /*inTitle*/, SShared& ioShared)
{
    mSelectOnMouseEntry = PlainBool(inNode, "select-on-mouse-entry", false);
    mSetActiveOnShow = PlainBool(inNode, "set-active-on-show", true);
    mAllOffIndex = PlainInt(inNode, "all-off-idx", -1);
    mBringToFront = ConstantBool(inNode, "bring-to-front", ioShared);
    mBringControlsToFront = ConstantBool(inNode, "bring-controls-to-front", ioShared);
    mCloseInsteadOfOpen = ConstantBool(inNode, "close-instead-of-open", ioShared);
    if (mBringToFront && mCloseInsteadOfOpen)
        TABBED_GROUP_THROW("Attributes bring-to-front and close-instead-of-open are exclusives");
}

void TabbedGroup::Listen(SmartComponent* inComponent)
{
    if (inComponent != nullptr)
        inComponent->AddListener(this);
}

void TabbedGroup::SetPageShown(SmartComponent* inPage, bool inShown) const
{
    if (inPage != nullptr)
        inPage->ShowIfPositive(inShown != mCloseInsteadOfOpen ? 1 : 0);
}

void TabbedGroup::AddConnection(ButtonBase* inButton, std::vector<SmartComponent*> inPages, SmartComponent* inOff)
{
    // Checked first, so that a refused connection leaves the group as it was.
    if (mOff != nullptr)
        TABBED_GROUP_THROW(
            "Cannot add another connection when using a tabbed group controlled by one toggle for component " +
            GetListenerName());
    const auto index = static_cast<int32_t>(mConnections.size());
    const std::string number = std::to_string(index);
    mConnections.push_back({inButton, std::move(inPages)});
    RegisterSlot<void()>("HidePage_" + number, e_void_void, [this, index] { HidePage(index); });
    RegisterSlot<void()>("SetActivePage_" + number, e_void_void, [this, index] { SetActiveFromSlot(index); });
    if (inButton != nullptr)
    {
        RegisterSlot<void()>("SetActivePage_" + inButton->getName().toStdString(), e_void_void,
                             [this, index] { SetActiveFromSlot(index); });
        Listen(inButton);
        inButton->SetToggled(index == 0);
    }
    for (SmartComponent* page : mConnections.back().mPages)
    {
        Listen(page);
        if (!mBringToFront)
            SetPageShown(page, index == 0);
        else if (index == 0)
            BringToFront(page);
    }
    if (inOff == nullptr)
        return;
    mOff = inOff;
    Listen(inOff);
    // A single toggle's second "page" is its off state: hiding it hides the on state's pages, the
    // ones "SetActivePage_1" shows.
    RegisterSlot<void()>("HidePage_1", e_void_void, [this] { HideOnPages(); });
    RegisterSlot<void()>("SetActivePage_1", e_void_void, [this] { SetActiveFromSlot(1); });
}

void TabbedGroup::ResetActive()
{
    SetActiveFromSlot(0);
}

void TabbedGroup::HideOnPages()
{
    if (mConnections.size() != 1 || mBringToFront)
        return;
    for (SmartComponent* page : mConnections.front().mPages)
        SetPageShown(page, false);
}

// Every caller is a slot: an invalid index throws to the slot's guard, which logs it.
void TabbedGroup::SetActiveFromSlot(int32_t inIndex)
{
    SetActive(inIndex, false);
}

void TabbedGroup::SetActive(int32_t inIndex, bool inByClick)
{
    if (IsSingleToggle())
    {
        SetToggleState(inIndex > 0);
        return;
    }
    if (!IsValid(inIndex))
        TABBED_GROUP_THROW("Idx " + std::to_string(inIndex) + " not valid for tabbed button group " +
                           GetListenerName());
    const Connection& active = mConnections[static_cast<size_t>(inIndex)];
    const auto isActivePage = [&](SmartComponent* inPage)
    { return std::find(active.mPages.begin(), active.mPages.end(), inPage) != active.mPages.end(); };
    bool anotherWasOn = false;
    for (size_t i = 0; i < mConnections.size(); ++i)
    {
        if (static_cast<int32_t>(i) == inIndex)
            continue;
        Connection& other = mConnections[i];
        if (other.mButton != nullptr)
        {
            if (other.mButton->IsToggled())
            {
                mPrevious = static_cast<int32_t>(i);
                anotherWasOn = true;
            }
            other.mButton->SetToggled(false);
        }
        if (!mBringToFront)
            for (SmartComponent* page : other.mPages)
                if (!isActivePage(page))
                    SetPageShown(page, false);
    }
    if (!anotherWasOn && mAllOffIndex != -1)
        mPrevious = mAllOffIndex;
    if (active.mButton != nullptr)
    {
        active.mButton->SetToggled(true);
        if (mBringControlsToFront)
            BringToFront(active.mButton);
    }
    for (SmartComponent* page : active.mPages)
    {
        if (mBringToFront)
            BringToFront(page);
        else
            SetPageShown(page, true);
    }
    EmitIndexSignals(inIndex, inByClick);
    mChangeFinished();
}

void TabbedGroup::EmitIndexSignals(int32_t inIndex, bool inByClick)
{
    if (inByClick)
        mSwitchVisibleByClick(inIndex);
    mSwitchVisible(inIndex);
    mChangeFinishedForComponent(inIndex);
}

void TabbedGroup::SetToggleState(bool inOn)
{
    if (mConnections.empty())
        return;
    const bool shown = inOn != mCloseInsteadOfOpen;
    if (mOff != nullptr)
        mOff->ShowIfPositive(shown ? 0 : 1);
    Connection& connection = mConnections.front();
    if (connection.mButton != nullptr)
    {
        connection.mButton->SetToggled(inOn);
        if (mBringControlsToFront && inOn)
            BringToFront(connection.mButton);
    }
    for (SmartComponent* page : connection.mPages)
    {
        if (page == nullptr)
            continue;
        if (!mBringToFront)
            page->ShowIfPositive(shown ? 1 : 0);
        else if (shown)
            BringToFront(page);
    }
    mChangeFinished();
}

void TabbedGroup::OnButtonActivated(SmartComponent* inComponent)
{
    auto* button = dynamic_cast<ButtonBase*>(inComponent);
    if (button == nullptr)
        return;
    if (IsSingleToggle())
    {
        SetToggleState(button->IsToggled());
        return;
    }
    for (size_t i = 0; i < mConnections.size(); ++i)
    {
        if (mConnections[i].mButton != button)
            continue;
        const int32_t index = mAllOffIndex != -1 && !button->IsToggled() ? mAllOffIndex : static_cast<int32_t>(i);
        if (!IsValid(index))
        {
            VLOG("gui", CLog::kError, "Invalid index for TabbedGroup::OnButtonActivated", VLOG_VALUE(index),
                 VLOG_VALUE(GetListenerName()));
            continue;
        }
        TabbedGroup::SetActive(index, true);
        // A connection list changed by the signals' receivers ends the walk.
        if (i >= mConnections.size())
            return;
    }
}

void TabbedGroup::HidePage(int32_t inIdx)
{
    if (!IsValid(inIdx))
    {
        const std::string& mName = GetListenerName();
        VLOG("gui", CLog::kError, "Inavlid index for TabbedGroup::HidePage ", VLOG_VALUE(inIdx), VLOG_VALUE(mName));
        return;
    }
    Connection& connection = mConnections[static_cast<size_t>(inIdx)];
    SetPageShown(connection.mButton, false);
    if (!mBringToFront)
        for (SmartComponent* page : connection.mPages)
            SetPageShown(page, false);
}

void TabbedGroup::ShowPage(int32_t inIdx)
{
    if (!IsValid(inIdx))
    {
        const std::string& mName = GetListenerName();
        VLOG("gui", CLog::kError, "Invalid index for TabbedGroup::ShowPage ", VLOG_VALUE(inIdx), VLOG_VALUE(mName));
        return;
    }
    Connection& connection = mConnections[static_cast<size_t>(inIdx)];
    SetPageShown(connection.mButton, true);
    for (SmartComponent* page : connection.mPages)
    {
        if (mBringToFront)
            BringToFront(page);
        else
            SetPageShown(page, true);
    }
}

void TabbedGroup::AllVisible()
{
    for (const Connection& connection : mConnections)
    {
        SetPageShown(connection.mButton, true);
        for (SmartComponent* page : connection.mPages)
            SetPageShown(page, true);
    }
}

void TabbedGroup::SetPrevious()
{
    if (mPrevious == -1)
        return;
    const int32_t previous = mPrevious;
    SetActiveFromSlot(previous);
    mPrevious = -1;
}

bool TabbedGroup::IsButtonOfAConnection(const SmartComponent* inComponent) const
{
    return std::any_of(mConnections.begin(), mConnections.end(),
                       [&](const Connection& inConnection) { return inConnection.mButton == inComponent; });
}

// Told from a button's mouse handlers: a failure is logged by the group's guard.
void TabbedGroup::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (!mSelectOnMouseEntry && inComponent != nullptr && IsButtonOfAConnection(inComponent))
        Guarded("click", [&] { OnButtonActivated(inComponent); });
}

void TabbedGroup::onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        Guarded("mouse enter", [&] { OnButtonActivated(inComponent); });
}

void TabbedGroup::onSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    // The pages of a group go together; the slots stay and find no connection.
    mConnections.clear();
    mOff = nullptr;
}

// ---- TabbedGroupControlled ----

std::unique_ptr<TabbedGroupControlled> TabbedGroupControlled::Create(const XmlNode& inNode, const std::string& inTitle,
                                                                     SShared& ioShared)
{
    return MakeControlled<TabbedGroupControlled>(inNode, inTitle, ioShared);
}

const SlotRow<TabbedGroupControlled> TabbedGroupControlled::kSlots[] = {
    {"ActivateParameter", &TabbedGroupControlled::ActivateParameter},
    {"ResetParameter", &TabbedGroupControlled::ResetParameter},
    {"RefreshParameter", &TabbedGroupControlled::RefreshParameter},
};

TabbedGroupControlled::TabbedGroupControlled(const std::string& inTitle, IParameterControllerGenerator* inGenerator,
                                             uint32_t inParamId)
    : TabbedGroup(inTitle), IViewControlled(inGenerator, {inParamId}, nullptr)
{
    RegisterSlots(*this, kSlots);
    const int32_t count = GetParamNbValues();
    for (int32_t i = 0; i < count; ++i)
        RegisterSlot<void()>("ActivateParameterIdx_" + std::to_string(i), e_void_void,
                             [this, i]
                             {
                                 WriteValue(GetValueForIndex(i));
                                 SetActiveBase(i);
                             });
}

void TabbedGroupControlled::ActivateParameter(int inIndex)
{
    if (GetParameterIndex() == inIndex)
        return;
    WriteValue(GetValueForIndex(inIndex));
    SetActiveBase(inIndex);
}

void TabbedGroupControlled::ResetParameter()
{
    WriteValue(GetParamController().GetDefaultValue());
    SetActiveBase(GetParameterIndex());
}

void TabbedGroupControlled::RefreshParameter()
{
    SetActiveBase(GetParameterIndex());
}

void TabbedGroupControlled::SetActiveBase(int32_t inIndex)
{
    TabbedGroup::SetActive(inIndex, false);
}

void TabbedGroupControlled::LoadAttributes(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared)
{
    TabbedGroup::LoadAttributes(inNode, inTitle, ioShared);
    mNoChangeAfterInit = PlainBool(inNode, "no-change-after-init", false);
}

int32_t TabbedGroupControlled::GetParameterIndex()
{
    return DiscreteIndexOf(GetParamController().GetValue(), GetParamNbValues());
}

float TabbedGroupControlled::GetValueForIndex(int32_t inIndex)
{
    const int32_t count = GetParamNbValues();
    if (count <= 1)
        return 0.0f;
    return static_cast<float>(inIndex) / static_cast<float>(count - 1);
}

void TabbedGroupControlled::WriteValue(float inValue)
{
    IParameterController& controller = GetParamController();
    controller.BeginEdit();
    SetValue(inValue, true);
    controller.EndEdit();
}

void TabbedGroupControlled::SyncToParameter()
{
    if (!IsFrozen())
        SetActiveBase(GetParameterIndex());
}

// A parameter notice comes from the controller's value path: an index the group does not hold is
// logged by the guard and goes no further.
void TabbedGroupControlled::OnParamChanged(uint32_t /*inParamId*/)
{
    Guarded("parameter change", [this] { SyncToParameter(); });
}

void TabbedGroupControlled::SetActive(int32_t /*inIndex*/, bool /*inByClick*/)
{
    if (!IsFrozen())
        SyncToParameter();
}

void TabbedGroupControlled::onAllGUILoaded()
{
    EmitSwitchVisible(GetParameterIndex());
    mGuiLoaded = true;
}

void TabbedGroupControlled::OnButtonActivated(SmartComponent* inComponent)
{
    auto* button = dynamic_cast<ButtonBase*>(inComponent);
    TabbedGroup::OnButtonActivated(inComponent);
    if (button == nullptr)
        return;
    const auto& connections = GetConnections();
    if (IsSingleToggle())
    {
        if (connections.front().mButton != nullptr)
            WriteValue(connections.front().mButton->IsToggled() ? 1.0f : 0.0f);
        return;
    }
    for (size_t i = 0; i < connections.size(); ++i)
        if (connections[i].mButton == button)
        {
            const bool allOff = GetAllOffIndex() != -1 && !button->IsToggled();
            WriteValue(GetValueForIndex(allOff ? GetAllOffIndex() : static_cast<int32_t>(i)));
            return;
        }
}

void TabbedGroupControlled::CheckParameter()
{
    const auto items = static_cast<int32_t>(GetParamItems().size());
    if (IsSingleToggle())
    {
        if (items != 2)
            TABBED_GROUP_THROW("Parameter used for tabbed group '" + GetListenerName() +
                               "' with 2 elements should have 2 items instead of " + std::to_string(items));
        return;
    }
    const auto connections = static_cast<int32_t>(GetConnections().size());
    if (connections != items)
        TABBED_GROUP_THROW("There is not as many parameter id as buttons in the tabbed group '" + GetListenerName() +
                           "'. comp: " + std::to_string(connections) + " param: " + std::to_string(items));
}

// ---- SlidingTabbedGroupControlled ----

std::unique_ptr<SlidingTabbedGroupControlled> SlidingTabbedGroupControlled::Create(const XmlNode& inNode,
                                                                                   const std::string& inTitle,
                                                                                   SShared& ioShared)
{
    return MakeControlled<SlidingTabbedGroupControlled>(inNode, inTitle, ioShared);
}

SlidingTabbedGroupControlled::~SlidingTabbedGroupControlled()
{
    stopTimer();
}

void SlidingTabbedGroupControlled::LoadAttributes(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared)
{
    TabbedGroupControlled::LoadAttributes(inNode, inTitle, ioShared);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const auto& constants = ioShared.GetDoubleConstants();
    const auto number = [&](std::string_view inName, double inDefault)
    {
        const auto* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        return attribute == nullptr ? inDefault : ArithmeticExpression::Evaluate(ValueOf(*attribute), constants);
    };
    mCircular = number("circular-order", 0.0) != 0.0;
    mHorizontal = number("horizontal-sliding", 0.0) != 0.0;
    mSlideMs = XMLUtils::TruncateToInt32(number("time-ms", 0.0));
    // A slide shorter than one tick still takes one step, so that its end runs.
    const int32_t steps = mSlideMs / kTickMs;
    mStepCount = steps >= 1 ? steps : 1;
    if (const auto* easing = XMLUtils::GetAttribute("easing", &inNode, style))
        mEasing = Easing::GetEasingTypeFromString(ValueOf(*easing));
}

SmartComponent* SlidingTabbedGroupControlled::FirstPage(int32_t inIndex) const
{
    const auto& connections = GetConnections();
    if (inIndex < 0 || inIndex >= static_cast<int32_t>(connections.size()))
        return nullptr;
    const auto& pages = connections[static_cast<size_t>(inIndex)].mPages;
    return pages.empty() ? nullptr : pages.front();
}

void SlidingTabbedGroupControlled::SetActive(int32_t /*inIndex*/, bool /*inByClick*/)
{
    const int32_t target = GetParameterIndex();
    const auto count = static_cast<int32_t>(GetConnections().size());
    const bool running = isTimerRunning();
    const auto finish = [this] { mInitialised = true; };
    if (running)
    {
        if (target == mTarget)
            return finish();
        if (auto* blurable = dynamic_cast<IMotionBlurable*>(FirstPage(mCurrent)))
            blurable->StopMotionBlur();
        mCurrent = mTarget;
    }
    else if (target == mCurrent)
        return finish();
    mTarget = target;
    if (mTarget >= count || mCurrent < 0 || mCurrent >= count)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        SmartComponent* page = FirstPage(i);
        if (page == nullptr)
            continue;
        if (i == mCurrent)
            page->Show();
        else if (page->isVisible())
            page->Hide();
    }
    mStep = 0;
    if (mCircular)
    {
        const int32_t d = ((mTarget - mCurrent) % count + count) % count;
        mBackward = d > count - d;
    }
    else
        mBackward = mCurrent > mTarget;
    if (running)
        return;
    if (mInitialised)
    {
        mLastEased = mBackward ? 0.0f : 1.0f;
        startTimer(kTickMs);
        return;
    }
    // The first activation of the group's life places everything at once.
    mInitialised = true;
    const auto& connections = GetConnections();
    for (int32_t i = 0; i < count; ++i)
    {
        const auto& connection = connections[static_cast<size_t>(i)];
        if (connection.mPages.empty())
            continue;
        if (connection.mPages.front() != nullptr)
            connection.mPages.front()->ShowIfPositive(i == mTarget ? 1 : 0);
        if (connection.mButton != nullptr)
            connection.mButton->SetToggled(i == mTarget);
    }
    mCurrent = mTarget;
}

void SlidingTabbedGroupControlled::Stop()
{
    stopTimer();
    mStep = 0;
}

void SlidingTabbedGroupControlled::timerCallback()
{
    ++mStep;
    // Connections dropped during a slide (a page deleted) end it.
    const auto count = static_cast<int32_t>(GetConnections().size());
    if (mCurrent < 0 || mCurrent >= count || mTarget < 0 || mTarget >= count)
        return Stop();
    SmartComponent* out = FirstPage(mCurrent);
    if (out == nullptr)
        return Stop();
    SmartComponent* in = FirstPage(mTarget);
    if (mStep < mStepCount)
    {
        const float eased = Easing::Apply(mEasing, static_cast<float>(mStep) / static_cast<float>(mStepCount));
        const float width = static_cast<float>(out->getWidth());
        const float height = static_cast<float>(out->getHeight());
        const float ox = mBackward ? eased * width : width - eased * width;
        const float oy = mBackward ? eased * height : height - eased * height;
        if (in == nullptr)
            return;
        const float speed = std::abs(eased - mLastEased);
        mLastEased = eased;
        for (SmartComponent* page : {out, in})
            if (auto* blurable = dynamic_cast<IMotionBlurable*>(page))
                blurable->SetMotionBlur(mHorizontal ? IMotionBlurable::kHorizontal : IMotionBlurable::kVertical,
                                        static_cast<float>(mHorizontal ? page->getWidth() : page->getHeight()) * 0.04f *
                                            speed);
        const int x = static_cast<int>(ox);
        const int y = static_cast<int>(oy);
        const int w = out->getWidth();
        const int h = out->getHeight();
        if (mBackward)
        {
            out->setTopLeftPosition(mHorizontal ? x : 0, mHorizontal ? 0 : y);
            in->setTopLeftPosition(mHorizontal ? x - w : 0, mHorizontal ? 0 : y - h);
        }
        else
        {
            out->setTopLeftPosition(mHorizontal ? x - w : 0, mHorizontal ? 0 : y - h);
            in->setTopLeftPosition(mHorizontal ? x : 0, mHorizontal ? 0 : y);
        }
        for (SmartComponent* page : {out, in})
            if (!page->isVisible())
                page->Show();
        return;
    }
    if (mStep == mStepCount)
    {
        for (SmartComponent* page : {out, in})
            if (auto* blurable = dynamic_cast<IMotionBlurable*>(page))
                blurable->StopMotionBlur();
        EmitSwitchVisible(mTarget);
        EmitChangeFinishedForComponent(mTarget);
        out->Hide();
        // A one-step slide never ran a moving tick: the incoming page shows here.
        if (in != nullptr && !in->isVisible())
            in->Show();
        return;
    }
    stopTimer();
    if (in != nullptr)
    {
        in->setTopLeftPosition(0, 0);
        in->repaint();
    }
    mCurrent = mTarget;
    EmitChangeFinished();
}

void SlidingTabbedGroupControlled::SyncToParameter()
{
    SetActive(GetParameterIndex(), false);
}

void SlidingTabbedGroupControlled::OnParamChanged(uint32_t /*inParamId*/)
{
    Guarded("parameter change", [this] { SyncToParameter(); });
}

void SlidingTabbedGroupControlled::onAllGUILoaded()
{
    TabbedGroupControlled::onAllGUILoaded();
    CheckOnePagePerConnection(*this, "SlidingTabbedGroupControlled");
}

// ---- Resizable tab groups ----

void ResizableTabbedGroupBase::SetBaseComponent(SmartComponent* inComponent, int32_t inWidth, int32_t inHeight)
{
    mBase = inComponent;
    if (inComponent == nullptr)
        return;
    mBaseWidth = inWidth > 0 ? inWidth : inComponent->getWidth();
    mBaseHeight = inHeight > 0 ? inHeight : inComponent->getHeight();
    inComponent->AddListener(&mListener);
}

void ResizableTabbedGroupBase::ReadResizeAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const auto& constants = ioShared.GetDoubleConstants();
    const auto integer = [&](const char* inName, int32_t inDefault)
    {
        const auto* attribute = inNode.first_attribute(inName);
        return attribute == nullptr
                   ? inDefault
                   : XMLUtils::TruncateToInt32(ArithmeticExpression::Evaluate(ValueOf(*attribute), constants));
    };
    mBaseWidth = integer("base-w", 0);
    mBaseHeight = integer("base-h", 0);
    mFlags = integer("resize-flags", 2);
    if (const auto* name = inNode.first_attribute("base-component"))
    {
        const auto& components = ioShared.GetComponents();
        const auto found = components.find(std::string(ValueOf(*name)));
        if (found != components.end() && found->second != nullptr)
        {
            mBase = found->second;
            mBase->AddListener(&mListener);
        }
    }
}

void ResizableTabbedGroupBase::ResizeTo(SmartComponent* inPage)
{
    mCurrentPage = inPage;
    // Resizing the base can resize the shown page (its child, or the base itself), which asks for
    // this again: one pass at a time, or the calls never end.
    if (mBase == nullptr || mResizing)
        return;
    const juce::ScopedValueSetter<bool> done(mResizing, true, false);
    const int width = (mFlags & 1) != 0 ? (inPage == nullptr ? 0 : inPage->getWidth()) + mBaseWidth : mBase->getWidth();
    const int height =
        (mFlags & 2) != 0 ? (inPage == nullptr ? 0 : inPage->getHeight()) + mBaseHeight : mBase->getHeight();
    mBase->setSize(width, height);
}

SmartComponent* ResizableTabbedGroupBase::VisiblePage(const TabbedGroup& inGroup)
{
    if (SmartComponent* off = inGroup.GetOffComponent(); off != nullptr && off->isVisible())
        return off;
    for (const auto& connection : inGroup.GetConnections())
        for (SmartComponent* page : connection.mPages)
            if (page != nullptr && page->isVisible())
                return page;
    return nullptr;
}

SmartComponent* ResizableTabbedGroupBase::PageFor(const TabbedGroup& inGroup, int32_t inIndex)
{
    const auto& connections = inGroup.GetConnections();
    if (inGroup.IsSingleToggle() && inIndex <= 0)
        return inGroup.GetOffComponent();
    if (inGroup.IsSingleToggle())
        inIndex = 0;
    if (inIndex < 0 || inIndex >= static_cast<int32_t>(connections.size()))
        return nullptr;
    const auto& pages = connections[static_cast<size_t>(inIndex)].mPages;
    return pages.empty() ? nullptr : pages.front();
}

void ResizableTabbedGroupBase::OnResized(const TabbedGroup& inGroup, SmartComponent* inComponent)
{
    SmartComponent* visible = VisiblePage(inGroup);
    if (visible != nullptr && visible == inComponent)
        ResizeTo(visible);
}

bool ResizableTabbedGroupBase::ForgetBase(SmartComponent* inComponent)
{
    if (inComponent != mBase)
        return false;
    mBase = nullptr;
    return true;
}

std::unique_ptr<ResizableTabbedGroup> ResizableTabbedGroup::Create(const XmlNode& inNode, const std::string& inTitle,
                                                                   SShared& ioShared)
{
    auto group = std::make_unique<ResizableTabbedGroup>(inTitle);
    group->LoadAttributes(inNode, inTitle, ioShared);
    group->ReadResizeAttributes(inNode, ioShared);
    return group;
}

void ResizableTabbedGroup::SetActive(int32_t inIndex, bool inByClick)
{
    TabbedGroup::SetActive(inIndex, inByClick);
    if (!IsSingleToggle())
        ResizeTo(PageFor(*this, inIndex));
}

void ResizableTabbedGroup::OnButtonActivated(SmartComponent* inComponent)
{
    TabbedGroup::OnButtonActivated(inComponent);
    // A click switches pages through the plain group; the frame follows the page it shows.
    if (!IsSingleToggle())
        ResizeTo(VisiblePage(*this));
}

void ResizableTabbedGroup::SetToggleState(bool inOn)
{
    TabbedGroup::SetToggleState(inOn);
    ResizeTo(PageFor(*this, inOn ? 1 : 0));
}

void ResizableTabbedGroup::onSmartComponentResized(SmartComponent* inComponent)
{
    OnResized(*this, inComponent);
}

void ResizableTabbedGroup::onSmartComponentDeleted(SmartComponent* inComponent)
{
    if (!ForgetBase(inComponent))
        TabbedGroup::onSmartComponentDeleted(inComponent);
}

void ResizableTabbedGroup::onAllGUILoaded()
{
    CheckOnePagePerConnection(*this, "ResizableTabbedGroup");
}

std::unique_ptr<ResizableTabbedGroupControlled> ResizableTabbedGroupControlled::Create(const XmlNode& inNode,
                                                                                       const std::string& inTitle,
                                                                                       SShared& ioShared)
{
    auto group = MakeControlled<ResizableTabbedGroupControlled>(inNode, inTitle, ioShared);
    group->ReadResizeAttributes(inNode, ioShared);
    return group;
}

void ResizableTabbedGroupControlled::SyncToParameter()
{
    const int32_t index = GetParameterIndex();
    TabbedGroupControlled::SyncToParameter();
    ResizeTo(PageFor(*this, index));
}

void ResizableTabbedGroupControlled::onSmartComponentResized(SmartComponent* inComponent)
{
    OnResized(*this, inComponent);
}

void ResizableTabbedGroupControlled::onSmartComponentDeleted(SmartComponent* inComponent)
{
    if (!ForgetBase(inComponent))
        TabbedGroup::onSmartComponentDeleted(inComponent);
}

} // namespace Velmora::DeclarativeUI

#undef TABBED_GROUP_THROW
