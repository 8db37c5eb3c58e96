// The component flasher: its XML, its phases and its colour writes through the attribute maps.

#include "jucevelmoralib/src/declarative/ComponentFlasher.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"

#include "basictools/CException.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/xml_tools.h"

#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/ComponentFlasher.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kFlasherSource = VELMORA_LOCATION;
} // namespace

#define FLASHER_THROW(text) throw ::Velmora::CException((text), kFlasherSource, __LINE__)

namespace {

using XmlNode = rapidxml::xml_node<>;
using JuceVelmoraLib::AttributeFlags;
using JuceVelmoraLib::AttributeType;

constexpr uint32_t kNoColour = 0x00FFFFFFu;

juce::Colour ReadColour(SmartComponent& inComponent, const std::string& inName)
{
    const auto& definition = inComponent.GetAttributesMap().GetAttribute(inName);
    return definition.mGetter(inComponent).operator juce::Colour();
}

void WriteColour(SmartComponent& ioComponent, const std::string& inName, juce::Colour inColour)
{
    const auto& definition = ioComponent.GetAttributesMap().GetAttribute(inName);
    definition.mSetter(ioComponent, JuceVelmoraLib::AttributeValue(inColour));
    ioComponent.repaint();
}

// Milliseconds to ticks, in unsigned 32-bit arithmetic as the timing record holds them.
uint32_t Steps(double inMilliseconds, uint32_t inRate)
{
    return static_cast<uint32_t>(static_cast<uint32_t>(inMilliseconds) * inRate) / 1000u;
}

} // namespace

std::unique_ptr<ComponentFlasher> ComponentFlasher::Create(const XmlNode& inNode, const std::string& inName,
                                                           SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    const auto* style = reader.GetStyle();
    const auto& constants = ioShared.GetDoubleConstants();
    const auto number = [&](const char* inAttribute, double inDefault)
    {
        return XMLUtils::GetAttribute<double>(inAttribute, &inNode, style, constants, inDefault,
                                              std::numeric_limits<double>::max());
    };
    ComponentFlasherAttributes attributes;
    attributes.mRefreshRate = XMLUtils::TruncateToInt32(number("refresh-rate", 20.0));
    const auto rate = static_cast<uint32_t>(attributes.mRefreshRate);
    attributes.mFadeInSteps = Steps(number("fade-in", 0.0), rate);
    attributes.mHoldSteps = Steps(number("hold", 0.0), rate);
    const double fadeOut = number("fade-out", 1000.0);
    attributes.mFadeOutSteps = static_cast<uint32_t>(fadeOut) * rate < 1000u ? 1u : Steps(fadeOut, rate);
    attributes.mRefreshComponentColourOnFlash = reader.Flag("refresh-comp-color-on-flash", true);
    if (const auto* colour = inNode.first_attribute("flash-color"))
    {
        const juce::Colour parsed = JuceVelmoraLib::AColour::GetColourFromAttribute(colour, ioShared);
        attributes.mFlashAlpha = parsed.getAlpha() / 255.0f;
        attributes.mFlashColour = parsed.withAlpha(static_cast<uint8_t>(255)).getARGB();
    }
    auto flasher = std::make_unique<ComponentFlasher>(inName, attributes);
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (xml_tools::NameOf(*child) != "smartcomponent")
            continue;
        const std::string title =
            XMLUtils::GetRequiredStringAttribute(ioShared, "title", *child, VELMORA_LOCATION, __LINE__);
        const std::string attribute(xml_tools::ValueOf(
            XMLUtils::RequireAttribute("flash-type", child, nullptr, {}, VELMORA_LOCATION, __LINE__)));
        const auto found = ioShared.GetComponents().find(title);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            throw CException("[ComponentFlasher] Unknown component " + title, "Create", __LINE__);
        SmartComponent& component = *found->second;
        const auto& definitions = component.GetAttributesMap().GetDefinitions();
        const auto definition = definitions.find(attribute);
        if (definition == definitions.end())
            FLASHER_THROW("[ComponentFlasher] Unknown flash-type in component-flasher " + inName + ": " + attribute);
        if (definition->second.mType != AttributeType::Colour ||
            JuceVelmoraLib::HasFlag(definition->second.mFlags, AttributeFlags::ReadOnly))
            FLASHER_THROW("[ComponentFlasher] Attribute " + attribute + " for SmartComponent " +
                          component.getName().toStdString() + " is not a color or is read only");
        const auto* colour = child->first_attribute("flash-color");
        flasher->AddComponent(&component, attribute,
                              colour != nullptr
                                  ? JuceVelmoraLib::AColour::GetColourFromAttribute(colour, ioShared).getARGB()
                                  : kNoColour);
    }
    return flasher;
}

const SlotRow<ComponentFlasher> ComponentFlasher::kSlots[] = {
    {"FinishFlash", &ComponentFlasher::FinishFlashSlot},
    {"FlashComponents", &ComponentFlasher::FlashComponentsSlot},
    {"FlashComponentsInt", &ComponentFlasher::FlashComponentsInt},
};

ComponentFlasher::ComponentFlasher(const std::string& inName, const ComponentFlasherAttributes& inAttributes)
    : ISmartComponentListener(inName), ComponentFlasherAttributes(inAttributes)
{
    RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void ComponentFlasher::FinishFlashSlot()
{
    FinishFlash();
}

void ComponentFlasher::FlashComponentsSlot()
{
    FlashComponents();
}

void ComponentFlasher::FlashComponentsInt(int)
{
    FlashComponents();
}

ComponentFlasher::~ComponentFlasher()
{
    stopTimer();
    for (auto& [component, entry] : mEntries)
        component->RemoveListener(this);
}

void ComponentFlasher::AddComponent(SmartComponent* inComponent, const std::string& inAttributeName, uint32_t inColour)
{
    if (inComponent == nullptr)
        return;
    FlashEntry entry;
    entry.mAttributeName = inAttributeName;
    if (inColour == kNoColour)
    {
        entry.mFlashColour = juce::Colour(mFlashColour);
        entry.mFlashAlpha = mFlashAlpha;
    }
    else
    {
        const juce::Colour colour(inColour);
        entry.mFlashAlpha = colour.getAlpha() / 255.0f;
        entry.mFlashColour = colour.withAlpha(static_cast<uint8_t>(255));
    }
    entry.mBaseColour = entry.mCurrentColour = ReadColour(*inComponent, inAttributeName);
    mEntries[inComponent] = entry;
    inComponent->AddListener(this);
}

juce::Colour ComponentFlasher::Blend(const FlashEntry& inEntry) const
{
    float amount = inEntry.mFlashAlpha;
    if (mPhase == 0)
        amount = mFadeInSteps == 0 ? amount : amount * static_cast<float>(mStep) / static_cast<float>(mFadeInSteps);
    else if (mPhase == 2)
        amount = mFadeOutSteps == 0 ? 0.0f : amount * static_cast<float>(mStep) / static_cast<float>(mFadeOutSteps);
    return inEntry.mBaseColour.interpolatedWith(inEntry.mFlashColour, amount);
}

void ComponentFlasher::RestoreActiveEntries()
{
    stopTimer();
    mStep = 0;
    for (auto& [component, entry] : mEntries)
        if (entry.mActive)
            WriteColour(*component, entry.mAttributeName, entry.mBaseColour);
}

void ComponentFlasher::StartFirstPhase()
{
    if (mFadeInSteps != 0)
    {
        mPhase = 0;
        mStep = 0;
    }
    else if (mHoldSteps != 0)
    {
        mPhase = 1;
        mStep = 0;
    }
    else
    {
        mPhase = 2;
        mStep = mFadeOutSteps;
    }
}

void ComponentFlasher::StartEntry(SmartComponent* inComponent, FlashEntry& ioEntry, bool inRereadBase)
{
    if (inRereadBase)
        ioEntry.mBaseColour = ReadColour(*inComponent, ioEntry.mAttributeName);
    ioEntry.mCurrentColour = Blend(ioEntry);
    ioEntry.mActive = true;
    WriteColour(*inComponent, ioEntry.mAttributeName, ioEntry.mCurrentColour);
}

void ComponentFlasher::FlashComponents()
{
    RestoreActiveEntries();
    StartFirstPhase();
    for (auto& [component, entry] : mEntries)
        StartEntry(component, entry, mRefreshComponentColourOnFlash);
    // A rate below 1 would give no period.
    startTimer(static_cast<int>(1000.0 / std::max(1, mRefreshRate)));
}

void ComponentFlasher::FlashComponent(SmartComponent* inComponent)
{
    const auto found = mEntries.find(inComponent);
    if (found == mEntries.end())
        return;
    RestoreActiveEntries();
    StartFirstPhase();
    StartEntry(inComponent, found->second, true);
    startTimer(static_cast<int>(1000.0 / std::max(1, mRefreshRate)));
}

void ComponentFlasher::FinishFlash()
{
    RestoreActiveEntries();
}

void ComponentFlasher::onSmartComponentDeleted(SmartComponent* inComponent)
{
    mEntries.erase(inComponent);
}

void ComponentFlasher::timerCallback()
{
    const auto beginFadeOut = [this]
    {
        mPhase = 2;
        mStep = mFadeOutSteps;
        if (mStep == 0)
        {
            stopTimer();
            return false;
        }
        --mStep;
        return true;
    };
    if (mPhase == 0)
    {
        if (mStep < mFadeInSteps)
            ++mStep;
        else
        {
            mPhase = 1;
            mStep = 0;
            if (mHoldSteps > 0)
                mStep = 1;
            else if (!beginFadeOut())
                return;
        }
    }
    else if (mPhase == 1)
    {
        if (mStep < mHoldSteps)
            ++mStep;
        else if (!beginFadeOut())
            return;
    }
    else
    {
        if (mStep == 0)
        {
            stopTimer();
            return;
        }
        --mStep;
    }
    for (auto& [component, entry] : mEntries)
    {
        if (!entry.mActive)
            continue;
        // Someone else wrote the attribute: that colour stays.
        if (ReadColour(*component, entry.mAttributeName) != entry.mCurrentColour)
        {
            entry.mActive = false;
            continue;
        }
        entry.mCurrentColour = Blend(entry);
        WriteColour(*component, entry.mAttributeName, entry.mCurrentColour);
        if (mPhase == 2 && mStep == 0)
            entry.mActive = false;
    }
}

} // namespace Velmora::DeclarativeUI

#undef FLASHER_THROW
