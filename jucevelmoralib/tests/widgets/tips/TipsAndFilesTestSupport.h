#pragma once

// The drop target, parameter buttons, tips widgets, copy button and file browser built by the
// builder from small GUI descriptions under a root, over fake parameters whose controllers leave
// presses alone; menus are caught instead of shown, and signals are recorded as texts.

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/Highlightable.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"
#include "jucevelmoralib/tests/widgets/MenuTestSupport.h"
#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Testing {

// A control with a highlighted region of its own, as the knob method expects.
class HighlightableStub : public DeclarativeUI::SmartComponent, public DeclarativeUI::Highlightable
{
public:
    using SmartComponent::SmartComponent;
    uint32_t GetHighlightParamId() const override { return mRegionId; }
    void AddHighlight() override { ++mAdded; }
    void RemoveHighlight() override { ++mRemoved; }
    uint32_t mRegionId = 40;
    int mAdded = 0;
    int mRemoved = 0;
};

class TipsBuilder : public WithFakeParameters<DeclarativeUI::UIBuilder, PressTakingGenerator>
{
public:
    using WithFakeParameters::WithFakeParameters;

protected:
    std::unique_ptr<DeclarativeUI::SmartComponent> CreateProductWidget(const XmlNode& inNode,
                                                                       const std::string& inName) override
    {
        if (xml_tools::NameOf(inNode) == "test-highlightable")
            return std::make_unique<HighlightableStub>(inName);
        return nullptr;
    }
};

class TipsFixture : public ::testing::Test
{
protected:
    struct CaughtMenu
    {
        juce::PopupMenu mMenu;
        std::function<void(int)> mDone;
    };

    TipsFixture()
    {
        root.setSize(400, 300);
        builder.generator.mStoreWrites = true;
        mPreviousShower = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone) {
                menus.push_back({std::move(inMenu), std::move(inDone)});
            });
    }
    ~TipsFixture() override { JuceVelmoraLib::SetMenuPickRunner(std::move(mPreviousShower)); }

    void Build(const std::string& inXml) { BuildUnder(builder, root, documents, inXml); }
    std::string BuildError(const std::string& inXml)
    {
        return ErrorTextOf([&] { Build(inXml); });
    }
    template <class T> T& Get(const std::string& inName)
    {
        auto* component = dynamic_cast<T*>(builder.GetComponent(inName));
        EXPECT_NE(component, nullptr) << inName;
        return *component;
    }
    FakeParameter& Param(uint32_t inId) { return builder.generator.mParams[inId]; }
    std::vector<std::string>& Writes() { return builder.generator.mWrites; }
    // The menu's items as "id text", ticked ones with " *".
    static std::vector<std::string> Items(const juce::PopupMenu& inMenu) { return MenuItemTexts(inMenu); }
    // A button of the shared popup, clicked.
    void ClickPopupButton(int inIndex)
    {
        auto& popup = Get<JuceVelmoraLib::MessagePopup>("MessagePopup");
        ASSERT_TRUE(popup.mButtons[inIndex].mCallback != nullptr);
        if (popup.mButtons[inIndex].mCallback() && popup.mButtons[inIndex].mClosesPopup)
            popup.Hide();
    }

    // Every emission of the signal as a text: the name, then the arguments.
    void Record(DeclarativeUI::Signals& ioSource, const std::string& inName)
    {
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(ioSource.GetSignal(inName, info)) << inName;
        using namespace DeclarativeUI;
        switch (info.type)
        {
        case e_void_void:
            boost::any_cast<boost::signals2::signal<void()>*>(info.value)
                ->connect([this, inName] { seen.push_back(inName); });
            break;
        case e_void_int:
            boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)
                ->connect([this, inName](int inA) { seen.push_back(inName + " " + std::to_string(inA)); });
            break;
        case e_void_int_int:
            boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.value)
                ->connect([this, inName](int inA, int inB)
                          { seen.push_back(inName + " " + std::to_string(inA) + " " + std::to_string(inB)); });
            break;
        case e_void_string_int_int:
            boost::any_cast<boost::signals2::signal<void(const std::string&, int, int)>*>(info.value)
                ->connect(
                    [this, inName](const std::string& inA, int inB, int inC)
                    { seen.push_back(inName + " " + inA + " " + std::to_string(inB) + " " + std::to_string(inC)); });
            break;
        default:
            boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.value)
                ->connect([this, inName](const std::string& inA) { seen.push_back(inName + " " + inA); });
            break;
        }
    }

    static void SetRegion(FakeParameter& ioParam, float inStart, float inEnd)
    {
        ioParam.mDataSize = 8;
        ioParam.mData.resize(8);
        const float ends[2] = {inStart, inEnd};
        std::memcpy(ioParam.mData.data(), ends, sizeof(ends));
    }

    RecordingPresetManager presets;
    FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    TipsBuilder builder{presets, midi, &root, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    std::vector<CaughtMenu> menus;
    std::vector<std::string> seen;

private:
    JuceVelmoraLib::MenuPickRunner mPreviousShower;
};

} // namespace Velmora::Testing
