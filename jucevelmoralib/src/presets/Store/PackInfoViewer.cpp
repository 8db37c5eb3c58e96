#include "jucevelmoralib/src/presets/Store/PackInfoViewer.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/SafeInput.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/core/Store/CatalogueSource.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/widgets/ResultList.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Lumaket/PackInfoViewer.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

std::unique_ptr<PackInfoViewer> PackInfoViewer::Create(const std::string& inName, IPresetManager& ioManager,
                                                       DeclarativeUI::SShared& ioShared)
{
    FontTable fonts;
    for (const char* constant : {"STORE_FONT", "STORE_BOLD_FONT"})
        fonts[constant] = XMLUtils::GetConstStringAlias(ioShared, constant);
    ColourTable colours;
    for (const char* constant : {"STORE_TEXT_COLOR", "STORE_BRIGHT_TEXT_COLOR"})
        colours[constant] = juce::Colour(ioShared.ParseColour(constant));
    auto* controller = dynamic_cast<LumaketController*>(ioManager.GetPresetBrowserController());
    if (controller == nullptr)
        throw CException("Can't use PackInfoViewer if there's no LumaketController !", VELMORA_LOCATION, __LINE__);
    return std::make_unique<PackInfoViewer>(inName, *controller, std::move(fonts), std::move(colours));
}

PackInfoViewer::PackInfoViewer(const std::string& inName, LumaketController& ioController, FontTable inFonts,
                               ColourTable inColours)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mController(ioController),
      mFonts(std::move(inFonts)),
      mColours(std::move(inColours))
{
    RegisterSlot<void(int)>("UpdatePackInfo", DeclarativeUI::e_void_int,
                            [this](int)
                            {
                                const PresetPackInfo pack = mController.GetCurrentPack();
                                SetPackInfo(pack);
                            });
    RegisterSlot<void()>("PackStateChanged", DeclarativeUI::e_void_void, [this] { UpdatePriceAndCount(); });
}

void PackInfoViewer::InitAfterBuild()
{
    mName = GetChild("Pack Info Name");
    mBaseline = GetChild("Pack Info Baseline");
    mDescription = GetChild("Pack Info Description");
    mShortDescription = GetChild("Pack Info Description Short");
    mDescriptionViewport = dynamic_cast<ZoomableComponent*>(GetChild("Pack Info Desc Viewport"));
    mPrice = GetChild("Pack Info Price");
    mCount = GetChild("Pack Info Count");
    mIcon = GetChild("Pack Info Icon");
    mInstruments = GetChild("Pack Info Instruments");
    mInstrumentIcons = dynamic_cast<SmartFilledComponent*>(GetChild("Pack Info Inst Icons"));
}

void PackInfoViewer::Show()
{
    SmartComponent::Show();
    const PresetPackInfo pack = mController.GetCurrentPack();
    SetPackInfo(pack);
}

std::string PackInfoViewer::SoundCountText(int32_t inCount)
{
    return std::to_string(inCount) + " Sound" + (inCount >= 2 ? "s" : "");
}

void PackInfoViewer::SetPackInfo(const PresetPackInfo& inPack)
{
    mShown = inPack.GetShortInfo();
    if (mName != nullptr)
        mName->SetText(inPack.name);
    if (mBaseline != nullptr)
        mBaseline->SetText(inPack.baseline);
    if (mIcon != nullptr && !inPack.icons_folder.empty())
    {
        const std::string path = GetPackIconPath(inPack, mController.GetIconsRoot());
        if (path != mIcon->GetImageAttribute("bg-image"))
        {
            if (path.empty())
                mIcon->RemoveImageAttribute("bg-image");
            else
                mIcon->SetImageAttribute("bg-image", path, true);
        }
    }
    if (mInstruments != nullptr)
    {
        // Joined by position: a parent without a name still takes its place in the list.
        std::string names;
        for (size_t i = 0; i < inPack.parents.size(); ++i)
            names += (i == 0 ? "" : ", ") + inPack.parents[i].second;
        mInstruments->SetText(names);
    }
    if (mInstrumentIcons != nullptr)
    {
        std::vector<std::string> icons;
        IPresetManager* manager = mController.GetPresetManager();
        const std::filesystem::path root = mController.GetIconsRoot();
        // Pictures only from a single folder name below the catalogue's icons.
        const bool usable =
            !root.empty() && IsSafePathElement(inPack.icons_folder) && inPack.icons_folder.front() != '.';
        for (const auto& [id, name] : inPack.parents)
        {
            if (manager != nullptr && (manager->IsSpecialInstrument1(id) || manager->IsSpecialInstrument2(id) ||
                                       manager->IsSpecialInstrument3(id) || manager->IsSpecialInstrument4(id) ||
                                       manager->IsSpecialInstrument5(id)))
                continue;
            if (usable)
                icons.push_back((root / inPack.icons_folder / (std::to_string(id) + ".png")).string());
        }
        mInstrumentIcons->SetItems(icons, false, true);
    }
    mPresetCount = inPack.preset_count;
    UpdatePriceAndCount();
    repaint();
    for (SmartComponent* description : {mDescription, mShortDescription})
        if (description != nullptr)
            description->SetText(inPack.description);
}

void PackInfoViewer::UpdatePriceAndCount()
{
    std::string priceText;
    if (mPrice != nullptr)
    {
        priceText = mShown.is_free || mShown.is_currently_free ? std::string("Free") : mShown.price;
        mPrice->SetText(priceText);
        mPrice->repaint();
    }
    if (mCount != nullptr)
    {
        std::string text = SoundCountText(mPresetCount);
        if (mPrice != nullptr)
        {
            const juce::Font font = ResultListFont(mPrice->GetFontName(), mPrice->GetFontSize());
            const int x = mPrice->getX() +
                          static_cast<int>(std::ceil(font.getStringWidthFloat(ToJuceText(priceText)))) +
                          static_cast<int>(8.0f * GetScale());
            if (x != mCount->getX())
            {
                mCount->setBounds(x, mCount->getY(), mCount->getWidth(), mCount->getHeight());
                // The placement record follows, so that the layout below keeps the caption there.
                for (DeclarativeUI::ChildEntry& entry : GetChildEntries())
                    if (entry.mChild.get() == mCount)
                    {
                        if (getWidth() > 0)
                            entry.mRelative.x = double(x) / getWidth();
                        if (GetScale() > 0.0f)
                            entry.mUnscaled.x = double(x) / GetScale();
                    }
                mCount->repaint();
            }
            if (!priceText.empty())
                text = "\xE2\x80\xA2 " + text;
        }
        mCount->SetText(text);
    }
    LayoutChildren();
}

} // namespace Velmora::JuceVelmoraLib
