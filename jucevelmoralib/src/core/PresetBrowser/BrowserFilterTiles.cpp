#include "jucevelmoralib/src/core/PresetBrowser/BrowserFilterTiles.h"

#include "basictools/CException.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

namespace Velmora::JuceVelmoraLib {

namespace {

SmartFilledControllerSettings BankSettings()
{
    SmartFilledControllerSettings settings("Packs", "pack", "Banks", "p");
    settings.mSorted = false;
    return settings;
}

} // namespace

void BrowserFilterTiles::Configure(PresetBrowserController* inBrowser)
{
    mBanks.Configure(BankSettings(), inBrowser);
    mTypes.Configure({"Types_V2", "type_v2", "Types", "t"}, inBrowser);
    mSubtypes.Configure({"Subtypes_V2", "subtype_v2", "Subtypes", "st"}, inBrowser);
    mSubtypes.mEmptyNameActive = false;
    mVariations.Configure({"Variations", "instrument_variation_key_id", "Instruments", "v"}, inBrowser);
    mVariations.mUseDisplayName = true;
    const InstrumentVariationInfo* variations = FindInstrumentVariations(kProductInstrumentKey);
    mVariations.mEnabled = variations != nullptr && variations->mSeparateEntries;
    mArtists.Configure({"Artists", "artist", "Artists", "a"}, inBrowser);
    SmartFilledControllerSettings characteristics("Characteristics", "", "Styles", "c");
    characteristics.mMultiSelect = true;
    mCharacteristics.Configure(characteristics, inBrowser);
    SmartFilledControllerSettings designers("Sound_Designers", "sound_designer", "Sound Designers", "sd");
    designers.mSorted = false;
    mDesigners.Configure(designers, inBrowser);
    mSoundBanks.Configure(BankSettings(), inBrowser);
}

std::array<SmartFilledController*, 8> BrowserFilterTiles::All()
{
    return {&mCharacteristics, &mTypes, &mSubtypes, &mVariations, &mDesigners, &mBanks, &mArtists, &mSoundBanks};
}

void BrowserFilterTiles::RefreshViews()
{
    for (SmartFilledController* controller : All())
        controller->SetExpanded(controller->IsExpanded());
}

void BrowserFilterTiles::ForgetViews()
{
    for (SmartFilledController* controller : All())
        controller->ClearViews();
}

void BrowserFilterTiles::MarkForUpdate()
{
    for (SmartFilledController* filter :
         {static_cast<SmartFilledController*>(&mCharacteristics), static_cast<SmartFilledController*>(&mVariations),
          static_cast<SmartFilledController*>(&mArtists), static_cast<SmartFilledController*>(&mTypes),
          static_cast<SmartFilledController*>(&mBanks), static_cast<SmartFilledController*>(&mDesigners)})
        filter->mMatchingEnabled = true;
}

void BrowserFilterTiles::Bind(IPresetBrowserView& inView)
{
    const auto find = [&](const char* inName) { return inView.FindFilterView(inName); };
    ISmartFilledView* listPacks = find("List Packs Filter");
    ISmartFilledView* gridPacks = find("Grid Packs Filter");
    if (listPacks == nullptr && gridPacks == nullptr)
        throw CException("SmartFilledComponent named \"List Packs Filter\" or \"Grid Packs Filter\" not found",
                         "setBrowserComponent", __LINE__);
    ISmartFilledView* listTypes = find("List Types Filter");
    ISmartFilledView* gridTypes = find("Grid Types Filter");
    if (listTypes == nullptr && gridTypes == nullptr)
        throw CException("SmartFilledComponent named \"List Types Filter\" or \"Grid Types Filter\" not found",
                         "setBrowserComponent", __LINE__);
    struct Binding
    {
        ISmartFilledView* mView;
        SmartFilledController* mController;
        const char* mGroup; // characteristics: the group view's group
        bool mHome;
    };
    const Binding bindings[] = {
        {listPacks, &mBanks, nullptr, false},
        {gridPacks, &mBanks, nullptr, false},
        {listTypes, &mTypes, nullptr, false},
        {gridTypes, &mTypes, nullptr, false},
        {find("List Subtypes Filter"), &mSubtypes, nullptr, false},
        {find("List Designers Filter"), &mDesigners, nullptr, false},
        {find("Grid Designers Filter"), &mDesigners, nullptr, false},
        {find("List Artists Filter"), &mArtists, nullptr, false},
        {find("List Characteristics Styles Filter"), &mCharacteristics, "Styles", false},
        {find("Grid Characteristics Styles Filter"), &mCharacteristics, "Styles", false},
        {find("List Characteristics Genres Filter"), &mCharacteristics, "Genres", false},
        {find("Grid Characteristics Genres Filter"), &mCharacteristics, "Genres", false},
        {find("List Characteristics Characteristics Filter"), &mCharacteristics, "Characteristics", false},
        {find("Grid Characteristics Characteristics Filter"), &mCharacteristics, "Characteristics", false},
        {find("Browser Sound Banks Filter"), &mSoundBanks, nullptr, false},
        {find("Home Instruments Filter"), &mVariations, nullptr, true},
        {find("Home Types Filter"), &mTypes, nullptr, true},
        {find("Home Designers Filter"), &mDesigners, nullptr, true},
        {find("Home Banks Filter"), &mBanks, nullptr, true},
    };
    for (const Binding& binding : bindings)
    {
        ISmartFilledView* view = binding.mView;
        if (view == nullptr)
            continue;
        if (binding.mGroup == nullptr)
        {
            view->SetOnlyActiveTiles(true);
            for (int tile = 0, count = view->GetTileCount(); tile < count; ++tile)
                view->UpdateTile(tile);
            view->ResizeToPreferredSize();
        }
        view->SetController(binding.mController);
        if (binding.mGroup != nullptr)
        {
            mCharacteristics.AddGroupView({binding.mGroup, view});
        }
        else if (!binding.mHome)
        {
            binding.mController->AddView(view);
        }
        else
        {
            binding.mController->SetHomeView(view);
            if (binding.mController == &mBanks)
                mBanks.RefreshHomeView();
            else
                view->SetItems(binding.mController->GetItems(), false, true);
        }
    }
}

} // namespace Velmora::JuceVelmoraLib
