// The console's editor commands: repaint zones, mouse presses and hovers, clicks on named
// components, filter tiles, playlists and text boxes, and signals sent to named slots.

#include "Remote/RemoteController.h"

#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistsMenu.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Numbers.h"

#include <iostream>

namespace Velmora::WrapperLib {

namespace {

using DeclarativeUI::SmartComponent;

// A mouse event from the main mouse source with every other field zero.
juce::MouseEvent SyntheticEvent(SmartComponent& ioComponent)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(), 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &ioComponent, &ioComponent, juce::Time(0), {}, juce::Time(0), 0, false);
}

SmartComponent* Named(DeclarativeUI::UIBuilder* inBuilder, const std::string& inName)
{
    return inBuilder != nullptr ? inBuilder->GetComponent(inName) : nullptr;
}

// A press and release over the component.
std::string ClickComponent(SmartComponent* inComponent)
{
    if (inComponent == nullptr)
        return "Error: Component doesn't exists ";
    // The press shows the component's hover look, as a real pointer over it would. A click may
    // close what it clicks: once the component is gone it is not touched again.
    const std::string name = inComponent->getName().toStdString();
    const juce::Component::SafePointer<SmartComponent> alive(inComponent);
    const juce::MouseEvent event = SyntheticEvent(*inComponent);
    inComponent->SimulateHover(true, nullptr);
    inComponent->mouseDown(event);
    if (alive != nullptr)
        inComponent->mouseUp(event);
    if (alive == nullptr)
        return "MouseClick " + name;
    inComponent->SimulateHover(false, nullptr);
    return "MouseClick " + inComponent->getName().toStdString();
}

std::optional<int> ParseDecimal(const std::string& inText)
{
    return WholeNumber<int>::Exact(inText);
}

} // namespace

std::string RemoteController::DebugRepaint(const Tokens& inTokens)
{
    const bool on = inTokens[1] == "1";
    if (DeclarativeUI::ViewComp* root = mController != nullptr ? mController->GetConsoleRootView() : nullptr)
    {
        if (root->IsRepaintHighlight() && !on)
            root->repaint();
        root->SetRepaintHighlight(on);
    }
    return {};
}

std::string RemoteController::CompleteDebugRepaint(const Tokens& inTokens, size_t inIndex)
{
    return inIndex == 1 ? CompleteWord(inTokens[1], {"0", "1"}, true) : std::string();
}

std::string RemoteController::SimulateMouse(const Tokens& inTokens)
{
    if (inTokens.size() != 4)
        return "Error: incorrect number of arguments in command 'mouse'.\n";
    const std::string& action = inTokens[1];
    // Every form names the component with word 3; "hover" takes its state from word 2.
    const std::string& name = inTokens[3];
    SmartComponent* component = Named(mController != nullptr ? mController->GetMainUIBuilder() : nullptr, name);
    if (component == nullptr)
        return "Error: Component doesn't exist " + name;
    if (action == "up")
        component->mouseUp(SyntheticEvent(*component));
    else if (action == "down")
        component->mouseDown(SyntheticEvent(*component));
    else if (action == "hover")
        component->SimulateHover(inTokens[2] == "true", nullptr);
    else
        return "Error:  Action not found " + action;
    return "Simulated " + action;
}

std::string RemoteController::SimulateClick(const Tokens& inTokens)
{
    DeclarativeUI::UIBuilder* builder = mController != nullptr ? mController->GetMainUIBuilder() : nullptr;
    if (builder == nullptr)
        return "Error: UIBuilder not ready yet";
    const std::string& what = inTokens[1];
    if (what == "playlist")
    {
        if (inTokens.size() != 3)
            return "Error: incorrect number of arguments in command 'playlist'";
        if (inTokens[2].size() >= 2)
            return "Error, should be a number between 0-9";
        const std::optional<int> index = ParseDecimal(inTokens[2]);
        if (!index)
            return "Error: Wrong index";
        auto* menu = dynamic_cast<JuceVelmoraLib::PlaylistsMenu*>(builder->GetComponent("Playlist Titles"));
        if (menu == nullptr)
            return "Error: Couldn't get [Playlist Titles] (playlistsmenu) component ";
        try
        {
            menu->SelectPlaylist(*index);
        }
        catch (const std::exception&)
        {
            return "Error: Wrong index";
        }
        return "Selected playlist " + std::to_string(*index);
    }
    if (what == "smartfilled" || what == "smartfilledchild")
    {
        if (inTokens.size() != 4)
            return "Error: incorrect number of arguments in command '" + what + "'.\n";
        auto* tiles = dynamic_cast<JuceVelmoraLib::SmartFilledComponent*>(builder->GetComponent(inTokens[2]));
        if (tiles == nullptr)
            return "Error: Component " + inTokens[2] + " doesn't exists";
        const bool child = what == "smartfilledchild";
        const std::optional<int> index = ParseDecimal(inTokens[3]);
        if (!index)
            return (child ? "Error: Wrong index " : "Error: Wrong index") + inTokens[3];
        const auto& items = tiles->GetItems();
        const bool inList = *index >= 0 && static_cast<size_t>(*index) < tiles->GetItemCount() &&
                            static_cast<size_t>(*index) < items.size();
        SmartComponent* item = inList ? items[static_cast<size_t>(*index)].get() : nullptr;
        if (!child)
            return ClickComponent(item);
        if (item == nullptr)
            return "Error: Component not found";
        juce::Component* first = item->getNumChildComponents() > 0 ? item->getChildComponent(0) : nullptr;
        return ClickComponent(dynamic_cast<SmartComponent*>(first));
    }
    if (what == "textbox")
    {
        if (inTokens.size() != 4)
            return "Error: incorrect number of arguments in command 'textbox'.\n";
        auto* box = dynamic_cast<JuceVelmoraLib::TextBox*>(builder->GetComponent(inTokens[2]));
        if (box == nullptr)
            return "Error: Component " + inTokens[2] + " doesn't exists";
        // A client's bytes go into a JUCE text: only whole UTF-8.
        const std::string& text = inTokens[3];
        if (!IsValidUtf8(text))
            return "Error: the text is not UTF-8";
        box->SetTextBoxText(text);
        return inTokens[2];
    }
    if (inTokens.size() != 2)
        return "Error: incorrect number of arguments in command 'click'.\n";
    return ClickComponent(builder->GetComponent(what));
}

std::string RemoteController::SendSignal(const Tokens& inTokens)
{
    if (inTokens.size() != 3)
        return "Error: incorrect number of arguments in command 'signal'.\n";
    DeclarativeUI::UIBuilder* builder = mController != nullptr ? mController->GetMainUIBuilder() : nullptr;
    if (builder == nullptr)
        return "Error: BaseController or UIBuilder not ready yet";
    const std::string& slot = inTokens[1];
    const std::string& name = inTokens[2];
    SmartComponent* component = nullptr;
    try
    {
        component = builder->GetComponent(name);
    }
    catch (const CException& inError)
    {
        std::cout << "Error while sending signal : " << name << " - " << inError.GetText() << std::endl;
        return "Error while sending signal : " + name;
    }
    if (component == nullptr)
        return "Error while sending signal : " + name;
    const std::string signal = "__Internal_PreActionvoid";
    DeclarativeUI::SignalConnector connector(*this, *component);
    const juce::Component::SafePointer<SmartComponent> alive(component);
    if (connector.CheckConnection(signal, slot))
    {
        if (mPreActionSignal)
            (*mPreActionSignal)();
        // A slot may destroy its own component, which drops the connection as it goes.
        if (alive != nullptr)
            connector.Disconnect(signal, slot);
        return slot + name;
    }
    CLog& log = CLog::GetInstance();
    if (log.IsEnabled("gui", CLog::kError))
    {
        log.LogWithLocation("gui", CLog::kError, "RemoteController.cpp", __LINE__, "operator()",
                            "RemoteController - Couldn't connect signal ", signal);
        log.LogWithLocation("gui", CLog::kError, "RemoteController.cpp", __LINE__, "SendSignal",
                            "RemoteController - Couldn't send signal to : ", name);
    }
    return "Error";
}

} // namespace Velmora::WrapperLib
