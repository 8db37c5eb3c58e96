#pragma once

// The tag and playlist views built by the builder from small GUI descriptions over a library
// folder whose preset manager owns the browser controller, with the shared popups, scripted popup
// menus and the clicks a user gives.

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/presets/UserPresets/UserPresetsViewBase.h"
#include "jucevelmoralib/src/presets/UserPresets/UserPresetsWidgets.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/core/LibraryFixture.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

inline std::string TextInputPopupXml()
{
    return R"(<text-input-popup title="TextInputPopup" x="0" y="0" w="50" h="40" hide="1">
              <label title="TextInputPopup Title" x="0" y="0" w="50" h="8"/>
              <label title="TextInputPopup Message" x="0" y="8" w="50" h="8"/>
              <textbox title="TextInputPopup Text Entry" x="0" y="18" w="50" h="8" editable="1"/>
              <ibutton title="TextInputPopup Buttons 1" x="0" y="30" w="20" h="8"/>
              <ibutton title="TextInputPopup Buttons 2" x="25" y="30" w="20" h="8"/></text-input-popup>)";
}

// Connects a callback to a registered signal of a component.
template <class Signature>
void Listen(DeclarativeUI::Signals& ioSource, const std::string& inName, std::function<Signature> inCallback)
{
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(ioSource.GetSignal(inName, info)) << inName;
    boost::any_cast<boost::signals2::signal<Signature>*>(info.value)->connect(std::move(inCallback));
}

// Runs a registered slot without arguments.
inline void CallVoidSlot(DeclarativeUI::Slots& ioTarget, const std::string& inName)
{
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(ioTarget.GetSlot(inName, info)) << inName;
    boost::any_cast<std::function<void()>>(info.value)();
}

// A source of presets for drops: a component with an explicit list, or reading paths itself.
class FakePresetSource : public juce::Component, public IPresetDragSource
{
public:
    std::string GetDraggedPresetPath() override { return mPresets.empty() ? std::string() : mPresets.front().path; }
    std::vector<DraggedPreset> GetDraggedPresets() override { return mPresets; }
    int GetDraggedPresetCount() override { return static_cast<int>(mPresets.size()); }
    std::vector<DraggedPreset> mPresets;
};

class UserPresetsViewFixture : public LibraryFixture
{
protected:
    UserPresetsViewFixture()
    {
        juce::MessageManager::getInstance();
        root.setSize(400, 1000);
        mPreviousShower = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                mMenus.push_back(ItemTexts(inMenu));
                inDone(mMenuAnswer);
            });
    }
    ~UserPresetsViewFixture() override
    {
        JuceVelmoraLib::SetMenuPickRunner(std::move(mPreviousShower));
        root.ClearChildEntries();
        Velmora::Testing::RunPostedMessages();
    }

    static std::vector<std::string> ItemTexts(const juce::PopupMenu& inMenu)
    {
        std::vector<std::string> texts;
        for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
            texts.push_back(it.getItem().text.toStdString() + (it.getItem().isEnabled ? "" : " (off)"));
        return texts;
    }

    void Build(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
            "<components>" + Velmora::Testing::MessagePopupXml() + TextInputPopupXml() + inXml + "</components>")));
        builder.BuildComponentsNode(*documents.back()->GetFirstElement(), root, 0);
        for (const auto& entry : builder.GetShared().GetComponents())
            if (entry.second != nullptr)
                entry.second->InitAfterAllGUILoaded(builder.GetShared());
        Velmora::Testing::RunPostedMessages();
    }
    template <class T> T& Get(const std::string& inName)
    {
        auto* component = dynamic_cast<T*>(builder.GetComponent(inName));
        EXPECT_NE(component, nullptr) << inName;
        return *component;
    }
    IPlaylistController& Playlists() { return GetPlaylistController(mPresetManager, mController); }

    // A press and release on the component: dragged when the release is elsewhere.
    static void Click(DeclarativeUI::SmartComponent& ioComponent,
                      juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> middle(static_cast<float>(ioComponent.getWidth()) / 2.0f,
                                        static_cast<float>(ioComponent.getHeight()) / 2.0f);
        ioComponent.SimulateHover(true);
        ioComponent.mouseDown(Velmora::Testing::MakeMouseEvent(ioComponent, middle, inMods, middle));
        ioComponent.mouseUp(Velmora::Testing::MakeMouseEvent(ioComponent, middle, inMods, middle));
        ioComponent.SimulateHover(false);
    }
    static juce::DragAndDropTarget::SourceDetails At(juce::Component* inSource, int inX, int inY,
                                                     const std::string& inDescription)
    {
        return {juce::var(juce::String(inDescription)), inSource, {inX, inY}};
    }
    MessagePopup& Message() { return Get<MessagePopup>("MessagePopup"); }
    TextInputPopup& TextInput() { return Get<TextInputPopup>("TextInputPopup"); }

    Velmora::Testing::FakeMidiAssignmentManager midi;
    // A drag container, as the editor's root is.
    DeclarativeUI::ViewComp root{"root"};
    Velmora::Testing::PopupBuilder builder{mPresetManager, midi, &root, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    std::vector<std::vector<std::string>> mMenus;
    int mMenuAnswer = 0;
    JuceVelmoraLib::MenuPickRunner mPreviousShower;
};

} // namespace Velmora::JuceVelmoraLib::Testing
