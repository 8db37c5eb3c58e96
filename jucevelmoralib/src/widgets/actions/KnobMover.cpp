// The knob mover, its copies and their drawing.

#include "jucevelmoralib/src/widgets/actions/KnobMover.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/widgets/legacy/Slider.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/KnobMover.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kKnobMoverSource = VELMORA_LOCATION;
} // namespace

#define KNOB_MOVER_THROW(text) throw ::Velmora::CException((text), kKnobMoverSource, __LINE__)

namespace {

using XmlNode = rapidxml::xml_node<>;
using JuceVelmoraLib::SliderStyle;

// The text as written, without constants.
std::string RequiredText(const XmlNode& inNode, const char* inName)
{
    return std::string(
        xml_tools::ValueOf(XMLUtils::RequireAttribute(inName, &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__)));
}

// The value the source slider shows, discrete positions and reversal applied.
float DisplayedValue(JuceVelmoraLib::Slider& ioSource)
{
    float value = ioSource.GetParamController().GetValue();
    if (const int positions = ioSource.GetNbDiscretizationSteps(); positions > 0)
    {
        const int count = ioSource.GetParamNbValues();
        const int index = count < 1 ? 0 : std::clamp(static_cast<int>(value * static_cast<float>(count)), 0, count - 1);
        value = positions == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(positions - 1);
    }
    return ioSource.IsReversed() ? 1.0f - value : value;
}

juce::Rectangle<int> SourceBounds(const juce::Component* inSource)
{
    return inSource == nullptr ? juce::Rectangle<int>() : inSource->getBounds();
}

} // namespace

FakeSlider::FakeSlider(JuceVelmoraLib::Slider* inSource)
    : SmartComponent("Fake " + inSource->getName().toStdString()), mSlider(inSource)
{
}

int FakeSlider::GetFrame() const
{
    const int frames = mSlider != nullptr ? mSlider->GetImageNb() : 0;
    if (frames <= 0)
        return 1;
    return std::clamp(1 + static_cast<int>(static_cast<float>(frames) * mValue), 1, frames);
}

void FakeSlider::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mSlider == nullptr)
        return;
    const int frames = mSlider->GetImageNb();
    const SliderStyle style = mSlider->GetStyle();
    const int width = getWidth();
    const int height = getHeight();
    const auto drawWhole = [&](const juce::Image& inImage, int inX, int inY, int inWidth, int inHeight)
    {
        if (inImage.isValid())
            ioGraphics.drawImage(inImage, inX, inY, inWidth, inHeight, 0, 0, inImage.getWidth(), inImage.getHeight());
    };
    if (style == SliderStyle::kRotaryKnob ||
        (frames > 0 && (style == SliderStyle::kVerticalFader || style == SliderStyle::kHorizontalFader)))
    {
        drawWhole(mSlider->GetImageFromStrip("image", GetFrame()), 0, 0, width, height);
        return;
    }
    const juce::Image image = mSlider->GetImage("image");
    if (!image.isValid() || image.getWidth() == 0 || image.getHeight() == 0)
        return;
    if (style == SliderStyle::kVerticalFader)
    {
        const int scaled = image.getHeight() * width / image.getWidth();
        drawWhole(image, 0, static_cast<int>(static_cast<float>(height - scaled) * (1.0f - mValue)), width, scaled);
    }
    else if (style == SliderStyle::kHorizontalFader)
    {
        const int scaled = image.getWidth() * height / image.getHeight();
        drawWhole(image, static_cast<int>(mValue * static_cast<float>(width - scaled)), 0, scaled, height);
    }
}

FakeComponent::FakeComponent(SmartComponent* inSource)
    : SmartComponent("Fake " + inSource->getName().toStdString()), mComponent(inSource)
{
}

void FakeComponent::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mComponent != nullptr)
        mComponent->PaintBackground(ioGraphics);
}

KnobMover::Timing KnobMover::ReadAttributes(const XmlNode& inNode)
{
    Timing timing;
    // As written, by atoi.
    timing.mTimeMs = xml_tools::AttributeAto<int>(
        XMLUtils::RequireAttribute("time-ms", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__));
    timing.mNbStep = xml_tools::AttributeAto<int>(
        XMLUtils::RequireAttribute("nb-step", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__));
    timing.mType = RequiredText(inNode, "type");
    return timing;
}

std::unique_ptr<KnobMover> KnobMover::Create(const XmlNode& inNode, const std::string& inName,
                                             SmartComponent* inContainer, SShared& ioShared)
{
    const Timing timing = ReadAttributes(inNode);
    if (timing.mType != "show" && timing.mType != "hide")
        KNOB_MOVER_THROW("Invalid type for knob mover: valid types are 'show' and 'hide'.");
    // Each step divides the time by the count.
    if (timing.mNbStep < 1)
        KNOB_MOVER_THROW("[Fake Animator] nb-step must be at least 1 in " + inName);
    auto mover =
        std::make_unique<KnobMover>(inName, inContainer, std::max(1, timing.mTimeMs), timing.mNbStep, timing.mType);
    mover->GetComponents(inNode, ioShared);
    return mover;
}

KnobMover::KnobMover(const std::string& inName, SmartComponent* inComponent, int inTimeMs, int inNbStep,
                     const std::string& inType)
    : ISmartComponentListener(inName),
      mComponent(inComponent),
      mTimeMs(inTimeMs),
      mNbStep(std::max(1, inNbStep)),
      mType(inType)
{
    RegisterSlot<void()>("StartAnimation", e_void_void, [this] { StartAnimation(); });
    RegisterSlot<void()>("StopAnimation", e_void_void, [this] { StopAnimation(); });
    RegisterSignal<void()>("AnimationEnded", e_void_void, &mAnimationEnded);
    RegisterSignal<void()>("AnimationLastStep", e_void_void, &mAnimationLastStep);
    if (mComponent != nullptr)
        mComponent->AddListener(this);
}

KnobMover::~KnobMover()
{
    stopTimer();
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
    DeleteCopies();
}

void KnobMover::DeleteCopies()
{
    mFakeSliders.clear();
    mFakeComponents.clear();
}

void KnobMover::GetComponents(const XmlNode& inNode, SShared& ioShared)
{
    DeleteCopies();
    if (mComponent == nullptr)
        return;
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view tag = xml_tools::NameOf(*child);
        if (tag != "knob" && tag != "smartcomponent")
            KNOB_MOVER_THROW("[Fake Animator] Unknown node " + std::string(tag));
        const std::string title =
            XMLUtils::GetRequiredStringAttribute(ioShared, "title", *child, VELMORA_LOCATION, __LINE__);
        const auto found = ioShared.GetComponents().find(title);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            KNOB_MOVER_THROW("The child component " + title + " has not been found.");
        if (tag == "knob")
        {
            auto* slider = dynamic_cast<JuceVelmoraLib::Slider*>(found->second);
            if (slider == nullptr)
                KNOB_MOVER_THROW("The child component " + title + " is not a slider.");
            mFakeSliders.push_back(std::make_unique<FakeSlider>(slider));
        }
        else
            mFakeComponents.push_back(std::make_unique<FakeComponent>(found->second));
    }
    const auto place = [this](SmartComponent& ioCopy, const juce::Component* inSource)
    {
        ioCopy.setBounds(SourceBounds(inSource));
        mComponent->addChildComponent(ioCopy);
        ioCopy.setVisible(false);
    };
    for (const auto& copy : mFakeSliders)
        place(*copy, copy->mSlider.getComponent());
    for (const auto& copy : mFakeComponents)
        place(*copy, copy->mComponent.getComponent());
    mComponent->setVisible(false);
}

void KnobMover::StartAnimation()
{
    if (mComponent == nullptr)
        return;
    stopTimer();
    const bool show = mType == "show";
    for (const auto& copy : mFakeSliders)
    {
        if (copy->mSlider == nullptr)
            copy->mStartValue = copy->mEndValue = copy->mValue = 0.5f;
        else
        {
            const float value = DisplayedValue(*copy->mSlider);
            copy->mStartValue = show ? 0.5f : value;
            copy->mValue = copy->mStartValue;
            copy->mEndValue = show ? value : 0.5f;
            if (copy->getBounds() != SourceBounds(copy->mSlider.getComponent()))
                copy->setBounds(SourceBounds(copy->mSlider.getComponent()));
        }
        copy->setVisible(true);
    }
    for (const auto& copy : mFakeComponents)
    {
        if (copy->mComponent != nullptr && copy->getBounds() != SourceBounds(copy->mComponent.getComponent()))
            copy->setBounds(SourceBounds(copy->mComponent.getComponent()));
        copy->setVisible(true);
        copy->setAlpha(show ? 0.0f : 1.0f);
    }
    mComponent->setVisible(true);
    startTimer(mTimeMs / mNbStep);
}

void KnobMover::StopAnimation()
{
    stopTimer();
}

void KnobMover::timerCallback()
{
    if (mComponent == nullptr)
    {
        stopTimer();
        return;
    }
    if (mStep >= mNbStep - 1)
    {
        stopTimer();
        for (const auto& copy : mFakeSliders)
            copy->setVisible(false);
        mAnimationEnded();
        mStep = 0;
        mComponent->setVisible(false);
        return;
    }
    if (mStep == mNbStep - 2)
        mAnimationLastStep();
    for (const auto& copy : mFakeSliders)
        copy->mValue += (copy->mEndValue - copy->mStartValue) / static_cast<float>(mNbStep);
    const float progress = static_cast<float>(mStep) / static_cast<float>(mNbStep);
    for (const auto& copy : mFakeComponents)
        copy->setAlpha(mType == "show" ? progress : 1.0f - progress);
    mComponent->repaint();
    ++mStep;
}

void KnobMover::onSmartComponentDeleted(SmartComponent* inComponent)
{
    stopTimer();
    DeleteCopies();
    // Only the container is listened to.
    if (inComponent == mComponent)
        mComponent = nullptr;
}

} // namespace Velmora::DeclarativeUI

#undef KNOB_MOVER_THROW
