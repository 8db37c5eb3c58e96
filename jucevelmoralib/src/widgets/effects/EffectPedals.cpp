#include "jucevelmoralib/src/widgets/effects/EffectPedals.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cctype>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/effects/EffectPedals.cpp"

namespace Velmora::DeclarativeUI {

std::unique_ptr<EffectPedals> EffectPedals::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   SShared& ioShared)
{
    const std::vector<uint32_t> ids = DeclaredParamIds(ReadParametersAttributes(inNode, inName, ioShared, "param"));
    const JuceVelmoraLib::WidgetAttributeReader read(inNode, ioShared);
    const std::string count = read.RequiredRaw("nb-slots", {}, VELMORA_FILE, __LINE__);
    read.Required("slot-width", {}, VELMORA_FILE, __LINE__);
    // A strict decimal integer: the number the text begins with, and a text that begins with none
    // fails.
    const auto slotCount = CNumber<int>::Strto(count).Checked();
    if (!slotCount)
        VELMORA_THROW_FILE("[EffectPedals] " + inName + ": nb-slots is not a number: " + count);
    const int nbSlots = *slotCount;
    if (ids.size() < 3)
        VELMORA_THROW_FILE("[EffectPedals] " + inName + ": needs the processor, pedal and at least one slot parameter");
    // Each position needs its output pictures: a shorter list would leave positions without cables.
    if (nbSlots < static_cast<int>(ids.size()) - 1)
        VELMORA_THROW_FILE("[EffectPedals] " + inName + ": nb-slots must cover the " + std::to_string(ids.size() - 1) +
                           " positions");
    Pictures pictures;
    const auto numbered = [&](const char* inAttribute, int inLast)
    {
        std::vector<std::string> paths;
        const std::string base = read.Text(inAttribute);
        if (read.Has(inAttribute))
            for (int k = 1; k <= inLast; ++k)
                paths.push_back(base + std::to_string(k) + ".png");
        paths.resize(static_cast<size_t>(std::max(inLast, 0)));
        return paths;
    };
    if (read.Has("cable-in-img-path"))
        pictures.mInCableImage = read.Text("cable-in-img-path") + "1.png";
    pictures.mOutCableImages = numbered("cable-out-img-path", nbSlots);
    pictures.mDirectOutCableImages = numbered("cable-direct-out-img-path", nbSlots);
    pictures.mLinkCableImages = numbered("cable-link-img-path", nbSlots - 1);
    if (read.Has("cable-nostomp-img-path"))
        pictures.mNoStompCableImage = read.Text("cable-nostomp-img-path") + ".png";
    if (read.Has("cable-nostomp-direct-img-path"))
        pictures.mNoStompDirectCableImage = read.Text("cable-nostomp-direct-img-path") + ".png";
    return std::make_unique<EffectPedals>(inName, ioShared.GetParameterControllerGenerator(), ids,
                                          read.Number("slot-width", 0.0f), std::move(pictures));
}

EffectPedals::EffectPedals(const std::string& inName, IParameterControllerGenerator* inGenerator,
                           const std::vector<uint32_t>& inParamIds, float inSlotWidth, Pictures inPictures)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mSlotWidth(inSlotWidth),
      mNbPositions(static_cast<int>(inParamIds.size()) - 1),
      mPictures(std::move(inPictures))
{
    for (size_t i = 0; i < GetParamSlots().size(); ++i)
        SetParamActive(static_cast<int32_t>(i), true);
    if (inParamIds.size() >= 2)
    {
        mProcessorParamId = inParamIds[0];
        mPedalParamId = inParamIds[1];
        mSlotParamIds.assign(inParamIds.begin() + 2, inParamIds.end());
    }
    const auto positions = static_cast<size_t>(std::max(mNbPositions, 0));
    mPictures.mOutCableImages.resize(positions);
    mPictures.mDirectOutCableImages.resize(positions);
    mPictures.mLinkCableImages.resize(positions > 0 ? positions - 1 : 0);
}

int EffectPedals::IndexOf(uint32_t inParamId)
{
    return ItemIndexOf(*this, inParamId);
}

SmartComponent* EffectPedals::MakeCable(const std::string& inName, const std::string& inPicture, const char* inWhat,
                                        juce::Point<int> inPosition, juce::Point<int> inExtra, bool inBehind,
                                        bool inShown)
{
    auto owned = std::make_unique<SmartComponent>(inName);
    SmartComponent* cable = owned.get();
    int width = 0;
    int height = 0;
    if (cable->SetImageAttribute("bg-image", inPicture, true) && cable->GetImageSize("bg-image", width, height))
        cable->setBounds(inPosition.x, inPosition.y - (inExtra.y < 0 ? height : 0), width + std::max(inExtra.x, 0),
                         height + std::max(inExtra.y, 0));
    else
        // The message names the operation and line directly after the text, as the logs are read.
        VLOG("init", CLog::kError, "There is no background image for the ", inWhat, " cable ", inPicture,
             "UpdateAfterChildrenLoading", __LINE__);
    AddSmartChild(std::move(owned));
    if (inBehind)
    {
        addChildComponent(cable, 0);
        cable->toBack();
    }
    else
        addChildComponent(cable);
    cable->setVisible(inShown);
    return cable;
}

void EffectPedals::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    for (auto* child : SmartChildrenOf(*this))
    {
        const std::string name = child->getName().toStdString();
        if (name.find("Pedal") != std::string::npos)
            mPedals.push_back(child);
        else if (name.find("Effect") != std::string::npos)
            mEffects.push_back(child);
        child->setVisible(false);
        child->setAlwaysOnTop(true);
    }
    const auto width = static_cast<float>(getWidth());
    mSlotWidth = width > 0.0f ? mSlotWidth / width : 0.0f;
    const int positions = std::max(mNbPositions, 0);
    mLinkCables.assign(static_cast<size_t>(std::max(positions - 1, 0)), {});
    // Without a pedal there is no board to lay the cables on: log and leave them out.
    if (mPedals.empty())
    {
        VLOG("init", CLog::kError, "The list of pedals is empty ", "UpdateAfterChildrenLoading", __LINE__);
        return;
    }
    const int h = static_cast<int>(width * mSlotWidth);
    const juce::Rectangle<int> pedal = mPedals.front()->getBounds();
    const int px = pedal.getX();
    const int py = pedal.getY();
    const int pw = pedal.getWidth();
    for (int p = 0; p < positions; ++p)
    {
        const float left = mSlotWidth * static_cast<float>(p) * width;
        mInCables.push_back(MakeCable("In Cable " + std::to_string(p), mPictures.mInCableImage, "IN",
                                      {static_cast<int>(left), h / 6 + py}, {0, -1}, false, true));
        for (int q = p + 1; q < positions; ++q)
            mLinkCables[static_cast<size_t>(p)].push_back(MakeCable(
                "Link Cable " + std::to_string(p) + " to " + std::to_string(q),
                mPictures.mLinkCableImages[static_cast<size_t>(q - p - 1)], "link",
                {static_cast<int>(left + static_cast<float>(px + pw - h / 2)), py - h / 4}, {0, 0}, false, true));
        const juce::Point<int> out{px + pw - h / 2, py - h / 3 - 12};
        mOutCables.push_back(MakeCable("Out Cable " + std::to_string(p),
                                       mPictures.mOutCableImages[static_cast<size_t>(p)], "out", out, {20, 10}, false,
                                       true));
        mDirectOutCables.push_back(MakeCable("Out Cable " + std::to_string(p),
                                             mPictures.mDirectOutCableImages[static_cast<size_t>(p)], "direct out", out,
                                             {20, 10}, true, true));
    }
    const int y = 2 * h / 5 + 8;
    mNoStompCable = MakeCable("No Stomp Cable", mPictures.mNoStompCableImage, "no stomp",
                              {static_cast<int>(static_cast<float>(h / 3) + 2.0f * width * mSlotWidth) + 128, y},
                              {20, 10}, true, false);
    mNoStompDirectCable =
        MakeCable("No Stomp Direct Cable", mPictures.mNoStompDirectCableImage, "no stomp direct",
                  {static_cast<int>(2.0f * width * mSlotWidth + 30.0f) + 128, y}, {20, 10}, true, false);
    mBuilt = true;
}

void EffectPedals::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (!mEffects.empty() && !mPedals.empty())
        Refresh();
}

std::vector<SmartComponent*> EffectPedals::AllCables() const
{
    std::vector<SmartComponent*> cables(mInCables);
    cables.insert(cables.end(), mOutCables.begin(), mOutCables.end());
    cables.insert(cables.end(), mDirectOutCables.begin(), mDirectOutCables.end());
    for (const auto& links : mLinkCables)
        cables.insert(cables.end(), links.begin(), links.end());
    for (auto* cable : {mNoStompCable, mNoStompDirectCable})
        if (cable != nullptr)
            cables.push_back(cable);
    return cables;
}

void EffectPedals::OnParamChanged(uint32_t inParamId)
{
    if (std::find(mSlotParamIds.begin(), mSlotParamIds.end(), inParamId) != mSlotParamIds.end())
    {
        const int chosen = IndexOf(inParamId);
        // Choosing "empty" never empties another slot.
        if (chosen != 0)
            for (const uint32_t other : mSlotParamIds)
                if (other != inParamId && IndexOf(other) == chosen)
                    // Not a gesture of the user's: the chain only keeps a type in one slot.
                    GetParamControllerAt(static_cast<size_t>(GetParamIdxFromId(other))).SetValue(false, 0.0f);
    }
    Refresh();
}

void EffectPedals::Refresh()
{
    for (auto* pedal : mPedals)
        pedal->setVisible(false);
    // Indexes past the pictures (a description with too few children) show nothing.
    if (const int pedal = IndexOf(mPedalParamId); pedal >= 0 && static_cast<size_t>(pedal) < mPedals.size())
        mPedals[static_cast<size_t>(pedal)]->setVisible(true);
    for (auto* effect : mEffects)
        effect->setVisible(false);
    const auto width = static_cast<float>(getWidth());
    for (size_t i = 0; i < mSlotParamIds.size(); ++i)
    {
        const int index = IndexOf(mSlotParamIds[i]);
        if (index < 0 || static_cast<size_t>(index) >= mEffects.size())
            continue;
        auto* effect = mEffects[static_cast<size_t>(index)];
        effect->setTopLeftPosition(static_cast<int>(static_cast<float>(i + 1) * mSlotWidth * width) + 10,
                                   effect->getY());
        effect->setVisible(true);
    }
    const bool processorOn = IndexOf(mProcessorParamId) != 0;
    mActivePositions.clear();
    if (processorOn)
        mActivePositions.push_back(0);
    for (size_t i = 0; i < mSlotParamIds.size(); ++i)
        if (IndexOf(mSlotParamIds[i]) != 0)
            mActivePositions.push_back(static_cast<int>(i) + 1);
    for (auto* cable : AllCables())
        cable->setVisible(false);
    if (!mBuilt)
        return;
    if (mActivePositions.empty())
    {
        auto* cable = processorOn ? mNoStompCable : mNoStompDirectCable;
        cable->setVisible(true);
        cable->toBack();
    }
    else
    {
        const auto at = [](const std::vector<SmartComponent*>& inCables, int inPosition) {
            return static_cast<size_t>(inPosition) < inCables.size() ? inCables[static_cast<size_t>(inPosition)]
                                                                     : nullptr;
        };
        std::vector<SmartComponent*> shown{at(mInCables, mActivePositions.front())};
        for (size_t i = 1; i < mActivePositions.size(); ++i)
        {
            const int p = mActivePositions[i - 1];
            const int q = mActivePositions[i];
            shown.push_back(at(mLinkCables[static_cast<size_t>(p)], q - p - 1));
        }
        shown.push_back(at(processorOn ? mOutCables : mDirectOutCables, mActivePositions.back()));
        for (auto* cable : shown)
            if (cable != nullptr)
                cable->setVisible(true);
    }
    repaint();
}

} // namespace Velmora::DeclarativeUI
