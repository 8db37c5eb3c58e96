#pragma once

// The preset pickers' tests: a small preset database behind a browser controller, and the menu seam
// caught so that a test sees what was shown and answers for the user.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

using DeclarativeUI::ModulationManager;

// The menu as one line per item, nested menus in braces: "-" a separator, "3:Name" an item,
// "Name{...}" a sub-menu, "*" after a ticked one.
inline std::string Describe(const juce::PopupMenu& inMenu)
{
    std::string text;
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
    {
        const auto& item = it.getItem();
        if (!text.empty())
            text += " ";
        if (item.isSeparator)
            text += "-";
        else if (item.subMenu != nullptr)
            text += item.text.toStdString() + (item.isTicked ? "*" : "") + "{" + Describe(*item.subMenu) + "}";
        else
            text += std::to_string(item.itemID) + ":" + item.text.toStdString() + (item.isTicked ? "*" : "");
    }
    return text;
}

class PickerManager : public IPresetManager
{
};

// Instrument 13: factory bank "Alpha" with Warm (Pad, Choir) and Deep (Bass); user bank "Mine" with
// Lead One (Lead), Pad Two (Pad, Atmosphere), the multi-part Layers (Pad) and the hidden Ghost.
class PresetPickerFixture : public DatabaseFixture
{
protected:
    PresetPickerFixture()
    {
        auto controller = std::make_unique<PresetBrowserController>(DatabasePath(), &mManager,
                                                                    std::vector<std::string>{"Tessary V2"});
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        mController->Initialize(false, false, false);
        Model().UpsertInstrument(13);
        Add("Warm", "Alpha", true, "Pad", "Choir", {"Soft", "Warm"});
        Add("Deep", "Alpha", true, "Bass", "", {"Soft"});
        Add("Lead One", "Mine", false, "Lead", "", {"Warm"});
        Add("Pad Two", "Mine", false, "Pad", "Atmosphere", {});
        Add("Layers", "Mine", false, "Pad", "", {}, 1);
        Add("Ghost", "Mine", false, "Pad", "", {}, 0, 1);
        mManager.mCurrentPresetId.mInstrumentKey = 13;
        mPrevious = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                mShown.push_back(Describe(inMenu));
                mPending = std::move(inDone);
            });
    }
    ~PresetPickerFixture() override { JuceVelmoraLib::SetMenuPickRunner(std::move(mPrevious)); }

    PresetBrowserModel& Model() { return *mController->GetModel(); }

    void Add(const std::string& inName, const std::string& inBank, bool inFactory, const std::string& inType,
             const std::string& inSubtype, std::vector<std::string> inCharacs, int inMode = 0, int inHidden = 0,
             int inKey = 13)
    {
        PresetDataId id(inName, inBank, inMode);
        id.mInstrumentKey = inKey;
        id.mFactory = inFactory;
        id.mType = inType;
        id.mSubtype = inSubtype;
        id.mSoundDesigner = "Jo";
        id.mHidden = inHidden;
        if (!inCharacs.empty())
            id.mCharacteristics["Characteristics"] = std::move(inCharacs);
        const int32_t key = Model().AddOrUpdatePreset(id, (mFolder / (inBank + "-" + inName)).string(), 0);
        ASSERT_GT(key, 0) << inName;
        if (!id.mCharacteristics.empty())
        {
            CharacteristicKeys keys = Model().LoadCharacteristicKeys();
            mController->LinkPresetCharacteristics(id.mCharacteristics, std::to_string(key), keys, false);
        }
    }

    PickerManager mManager;
    PresetBrowserController* mController = nullptr;
    JuceVelmoraLib::MenuPickRunner mPrevious;
    std::vector<std::string> mShown;
    std::function<void(int)> mPending;
};

} // namespace Velmora::JuceVelmoraLib::Testing
