// The multiple-step animator: its XML, its runs and the transforms it sets.

#include "jucevelmoralib/src/declarative/MultipleStepComponentAnimator.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"

#include "basictools/CException.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/MultipleStepComponentAnimator.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kMsAnimatorSource = VELMORA_LOCATION;
} // namespace

#define MS_ANIMATOR_THROW(text) throw ::Velmora::CException((text), kMsAnimatorSource, __LINE__)

namespace {

using XmlNode = rapidxml::xml_node<>;
using Rect = MultipleStepComponentAnimator::Rect;

constexpr int kTickMs = 40;

void SetSnapshotDrawing(SmartComponent& ioComponent, bool inOn)
{
    ioComponent.setBufferedToImage(inOn);
    ioComponent.repaint();
}

// A target of no width or height shrinks the component to a scale far below a pixel, never to 0:
// a transform without an inverse breaks every coordinate conversion through it.
constexpr float kLeastScale = 1e-4f;

// The transform that maps the component's own bounds onto the rectangle; a component without a
// size cannot be scaled and keeps its transform.
void MapOnto(SmartComponent& ioComponent, const Rect& inTarget)
{
    const auto bounds = ioComponent.getBounds().toFloat();
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;
    const auto scale = [](double inTarget, float inOwn)
    {
        const float value = static_cast<float>(inTarget) / inOwn;
        return std::abs(value) < kLeastScale ? std::copysign(kLeastScale, value) : value;
    };
    const float sx = scale(inTarget[2], bounds.getWidth());
    const float sy = scale(inTarget[3], bounds.getHeight());
    const float tx = (static_cast<float>(inTarget[0]) - bounds.getX()) - bounds.getX() * (sx - 1.0f);
    const float ty = (static_cast<float>(inTarget[1]) - bounds.getY()) - bounds.getY() * (sy - 1.0f);
    ioComponent.setTransform(juce::AffineTransform(sx, 0.0f, tx, 0.0f, sy, ty));
}

double Expression(const XmlNode& inNode, const char* inName, const SShared& inShared)
{
    const auto* attribute = inNode.first_attribute(inName);
    return attribute == nullptr
               ? 0.0
               : ArithmeticExpression::Evaluate(xml_tools::ValueOf(*attribute), inShared.GetDoubleConstants());
}

bool Flag(const XmlNode& inNode, const char* inName, bool inDefault)
{
    const auto* attribute = inNode.first_attribute(inName);
    return attribute == nullptr ? inDefault
                                : xml_tools::AttributeValueToBool(xml_tools::ValueOf(*attribute), "step", inName);
}

} // namespace

std::unique_ptr<MultipleStepComponentAnimator> MultipleStepComponentAnimator::Create(const XmlNode& inNode,
                                                                                     const std::string& inName,
                                                                                     SShared& ioShared)
{
    SmartComponent* root = ioShared.GetRootView();
    if (const auto* name = inNode.first_attribute("component"))
    {
        const std::string text(xml_tools::ValueOf(*name));
        const auto found = ioShared.GetComponents().find(text);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            MS_ANIMATOR_THROW("The Animator root component " + text + " has not been found.");
        root = found->second;
    }
    const SParameterAttribute parameters = ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = parameters.mParamIds;
    if (ids.empty() && parameters.mParamId != kNoParamId)
        ids.push_back(parameters.mParamId);
    auto animator =
        std::make_unique<MultipleStepComponentAnimator>(inName, ioShared.GetParameterControllerGenerator(), ids, root);
    if (!parameters.mParamIds.empty())
    {
        for (size_t i = 0; i < parameters.mParamIds.size(); ++i)
        {
            const std::string name = i < parameters.mParamNames.size() ? parameters.mParamNames[i] : std::string();
            if (name.find("Disable") != std::string::npos)
                animator->mDisableParam = parameters.mParamIds[i];
            else if (name.find("Position") != std::string::npos)
                animator->mPositionParam = parameters.mParamIds[i];
        }
    }
    else
        animator->mDisableParam = parameters.mParamId;
    if (const auto* oneWay = inNode.first_attribute("is-one-way"))
        animator->mOneWay = ActionConstants::ParseBool(xml_tools::ValueOf(*oneWay), "is-one-way",
                                                       "ms-component-animator", ioShared.GetDoubleConstants());
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (xml_tools::NameOf(*child) != "smartcomponent")
            continue;
        const std::string title =
            XMLUtils::GetRequiredStringAttribute(ioShared, "title", *child, VELMORA_LOCATION, __LINE__);
        const auto found = ioShared.GetComponents().find(title);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            throw CException("[MultipleStepComponentAnimator] Unknown component " + title, "Create", __LINE__);
        SmartComponent* component = found->second;
        for (const XmlNode* node = child->first_node(); node != nullptr; node = node->next_sibling())
        {
            if (xml_tools::NameOf(*node) != "step")
                continue;
            const auto* time = node->first_attribute("time-ms");
            if (time == nullptr)
                continue;
            AnimationStep step;
            step.mInitial = {Expression(*node, "initial-pos-x", ioShared), Expression(*node, "initial-pos-y", ioShared),
                             Expression(*node, "initial-width", ioShared),
                             Expression(*node, "initial-height", ioShared)};
            step.mFinal = {Expression(*node, "final-pos-x", ioShared), Expression(*node, "final-pos-y", ioShared),
                           Expression(*node, "final-width", ioShared), Expression(*node, "final-height", ioShared)};
            // atof of the text.
            step.mDuration = xml_tools::AttributeAto<double>(*time);
            if (const auto* easing = node->first_attribute("easing"))
                step.mEasing = Easing::GetEasingTypeFromString(xml_tools::ValueOf(*easing));
            step.mDrawAsImage = Flag(*node, "draw-as-image", true);
            step.mToFront = Flag(*node, "to-front", false);
            step.mNoStart = Expression(*node, "no-start", ioShared) != 0.0;
            animator->AddStep(component, step);
        }
        // Like every number read through the XML utilities, it may come from the node's style.
        const XmlNode* style = UIBuilderUtils::GetStyleNode(ioShared, child->first_attribute("predefined-style"));
        if (XMLUtils::GetAttribute("init-step", child, style) != nullptr)
            animator->mInitialSteps[component] = XMLUtils::GetAttribute<uint64_t>(
                "init-step", child, style, ioShared.GetDoubleConstants(), 0u, XMLUtils::kNoUnsigned64Maximum);
    }
    return animator;
}

MultipleStepComponentAnimator::MultipleStepComponentAnimator(const std::string& inName,
                                                             IParameterControllerGenerator* inGenerator,
                                                             const std::vector<uint32_t>& inParamIds,
                                                             SmartComponent* inRoot)
    : ISmartComponentListener(inName), IViewControlled(inGenerator, inParamIds, nullptr), mRoot(inRoot)
{
    if (mRoot != nullptr)
        mRoot->AddListener(this);
    RegisterSignals();
}

MultipleStepComponentAnimator::~MultipleStepComponentAnimator()
{
    stopTimer();
    if (mRoot != nullptr)
        mRoot->RemoveListener(this);
    for (auto& [component, steps] : mSteps)
        if (component != mRoot)
            component->RemoveListener(this);
}

const SlotRow<MultipleStepComponentAnimator> MultipleStepComponentAnimator::kSlots[] = {
    {"animate", &MultipleStepComponentAnimator::Animate},
    {"animateVoid", &MultipleStepComponentAnimator::AnimateVoid},
    {"interuptVoid", &MultipleStepComponentAnimator::InterruptVoid},
};

void MultipleStepComponentAnimator::RegisterSignals()
{
    RegisterSignal<void(int)>("mscompanim_isrunning", e_void_int, &mIsRunning);
    RegisterSignal<void()>("mscompanim_ended", e_void_void, &mEnded);
    RegisterSignal<void(int)>("mscompanim_direction", e_void_int, &mDirectionSignal);
    RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void MultipleStepComponentAnimator::AnimateVoid()
{
    Animate(1);
}

void MultipleStepComponentAnimator::InterruptVoid()
{
    Interrupt();
}

void MultipleStepComponentAnimator::AddStep(SmartComponent* inComponent, const AnimationStep& inStep)
{
    auto& steps = mSteps[inComponent];
    // Listened to so that a deleted component leaves every map.
    if (steps.empty() && inComponent != mRoot)
        inComponent->AddListener(this);
    steps.push_back(inStep);
}

int MultipleStepComponentAnimator::GetCurrentStep(SmartComponent* inComponent) const
{
    const auto found = mCurrentSteps.find(inComponent);
    return found == mCurrentSteps.end() ? -1 : found->second;
}

MultipleStepComponentAnimator::Rect MultipleStepComponentAnimator::Scaled(const Rect& inFractions) const
{
    const double width = mRoot != nullptr ? mRoot->getWidth() : 0.0;
    const double height = mRoot != nullptr ? mRoot->getHeight() : 0.0;
    return {inFractions[0] * width, inFractions[1] * height, inFractions[2] * width, inFractions[3] * height};
}

void MultipleStepComponentAnimator::ApplyStep(SmartComponent* inComponent, int inIndex, bool inFinal)
{
    const auto found = mSteps.find(inComponent);
    if (found == mSteps.end() || inIndex < 0 || inIndex >= static_cast<int>(found->second.size()))
        return;
    const AnimationStep& step = found->second[static_cast<size_t>(inIndex)];
    if (step.mToFront)
        inComponent->toFront(false);
    MapOnto(*inComponent, Scaled(inFinal ? step.mFinal : step.mInitial));
    mCurrentSteps[inComponent] = inIndex;
}

void MultipleStepComponentAnimator::AnimateComponent(SmartComponent* inComponent, int inDirection)
{
    const auto found = mSteps.find(inComponent);
    if (found == mSteps.end() || found->second.empty())
        return;
    const auto& steps = found->second;
    if (inDirection == 0 && mOneWay)
        return;
    if (IsDisabled())
    {
        if (inDirection == 0)
            ApplyStep(inComponent, 0, false);
        else
            ApplyStep(inComponent, static_cast<int>(steps.size()) - 1, true);
        return;
    }
    if (const auto run = mRuns.find(inComponent); run != mRuns.end())
    {
        if (!run->second.mRunning)
            return;
        // Turns back from where it stands.
        RunningStep& turning = run->second;
        turning.mDirection = 1 - turning.mDirection;
        std::swap(turning.mStart, turning.mTarget);
        turning.mElapsed = turning.mDuration - turning.mElapsed;
        return;
    }
    if (steps.front().mDrawAsImage)
        SetSnapshotDrawing(*inComponent, true);
    if (inDirection != 0)
        StartNextStep(inComponent, inDirection, -1);
    else
        StartNextStep(inComponent, 0, static_cast<int>(steps.size()));
}

void MultipleStepComponentAnimator::StartNextStep(SmartComponent* inComponent, int inDirection, int inCurrent)
{
    const auto found = mSteps.find(inComponent);
    if (found == mSteps.end())
        return;
    const auto& steps = found->second;
    const int next = inDirection == 1 ? inCurrent + 1 : inCurrent - 1;
    if (next >= 0 && next < static_cast<int>(steps.size()))
    {
        const AnimationStep& step = steps[static_cast<size_t>(next)];
        mCurrentSteps[inComponent] = next;
        RunningStep run;
        run.mIndex = next;
        run.mDirection = inDirection;
        run.mStart = Scaled(inDirection != 0 ? step.mInitial : step.mFinal);
        run.mTarget = Scaled(inDirection != 0 ? step.mFinal : step.mInitial);
        if (step.mNoStart)
        {
            const auto bounds = inComponent->getBoundsInParent();
            run.mStart = {double(bounds.getX()), double(bounds.getY()), double(bounds.getWidth()),
                          double(bounds.getHeight())};
        }
        if (step.mToFront)
            inComponent->toFront(false);
        run.mDuration = step.mDuration;
        run.mEasing = step.mEasing;
        run.mRunning = true;
        mRuns[inComponent] = run;
        return;
    }
    mRuns[inComponent] = RunningStep{};
    if (!steps.empty() && steps.front().mDrawAsImage)
        SetSnapshotDrawing(*inComponent, false);
}

void MultipleStepComponentAnimator::Stop()
{
    mRuns.clear();
    stopTimer();
    mIsRunning(0);
    mEnded();
}

void MultipleStepComponentAnimator::timerCallback()
{
    if (IsDisabled())
    {
        stopTimer();
        mIsRunning(0);
        mEnded();
        return;
    }
    if (mRuns.empty())
        return;
    const auto now = mClock();
    for (auto& [component, run] : mRuns)
    {
        if (run.mLastTick.has_value())
            run.mElapsed += static_cast<double>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - *run.mLastTick).count());
        run.mLastTick = now;
        if (run.mStart != run.mTarget)
        {
            const double progress = run.mDuration == 0.0 ? 1.0 : run.mElapsed / run.mDuration;
            const double eased = Easing::Apply(run.mEasing, static_cast<float>(std::min(progress, 1.0)));
            Rect place{};
            for (size_t i = 0; i < 4; ++i)
            {
                const double value = run.mStart[i] + eased * (run.mTarget[i] - run.mStart[i]);
                place[i] =
                    run.mTarget[i] >= run.mStart[i] ? std::min(value, run.mTarget[i]) : std::max(value, run.mTarget[i]);
            }
            MapOnto(*component, place);
        }
        if (run.mRunning && (run.mElapsed > run.mDuration || run.mDuration == 0.0))
            StartNextStep(component, run.mDirection, run.mIndex);
        startTimer(kTickMs);
    }
    mIsRunning(1);
    if (std::any_of(mRuns.begin(), mRuns.end(), [](const auto& inRun) { return inRun.second.mRunning; }))
        return;
    Stop();
}

void MultipleStepComponentAnimator::Follow(bool inForward, int inDirection)
{
    mDirection = inForward;
    stopTimer();
    for (auto& [component, steps] : mSteps)
        if (!steps.empty())
            AnimateComponent(component, inDirection);
    mDirectionSignal(inDirection);
    timerCallback();
}

void MultipleStepComponentAnimator::Animate(int inValue)
{
    Follow(inValue > 0, inValue > 0 ? 1 : inValue);
}

void MultipleStepComponentAnimator::Interrupt()
{
    // The components stay where they stand, drawn live again.
    for (const auto& [component, run] : mRuns)
        if (const auto steps = mSteps.find(component);
            steps != mSteps.end() && !steps->second.empty() && steps->second.front().mDrawAsImage)
            SetSnapshotDrawing(*component, false);
    mRuns.clear();
    if (isTimerRunning())
    {
        stopTimer();
        mIsRunning(0);
    }
}

void MultipleStepComponentAnimator::OnParamChanged(uint32_t inParamId)
{
    if (inParamId != mDisableParam && inParamId != mPositionParam)
        return;
    const float value = std::clamp(GetParamController(inParamId).GetValue(), 0.0f, 1.0f);
    if (inParamId == mDisableParam)
    {
        mDisabled = value > 0.0f;
        return;
    }
    const bool forward = value >= 0.5f;
    if (forward != mDirection && mInitialised)
        Follow(forward, forward ? 1 : 0);
}

void MultipleStepComponentAnimator::onAllGUILoaded()
{
    for (const auto& [component, index] : mInitialSteps)
        if (const auto steps = mSteps.find(component); steps != mSteps.end() && index < steps->second.size())
            ApplyStep(component, static_cast<int>(index), false);
    mInitialised = true;
    if (mPositionParam != kNoParamId)
    {
        const bool disabled = mDisabled;
        mDisabled = true;
        OnParamChanged(mPositionParam);
        mDisabled = disabled;
    }
}

void MultipleStepComponentAnimator::onSmartComponentResized(SmartComponent* inComponent)
{
    if (inComponent != mRoot)
        return;
    for (const auto& [component, index] : mCurrentSteps)
        ApplyStep(component, index, mDirection);
}

void MultipleStepComponentAnimator::onSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mRoot)
    {
        stopTimer();
        mRoot = nullptr;
    }
    mSteps.erase(inComponent);
    mInitialSteps.erase(inComponent);
    mCurrentSteps.erase(inComponent);
    mRuns.erase(inComponent);
}

} // namespace Velmora::DeclarativeUI

#undef MS_ANIMATOR_THROW
