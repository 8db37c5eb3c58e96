#pragma once

// The "Copy To Bank" sub-menu of the result list: one entry per user bank and "+ New Bank", which
// asks for a name and makes the bank. Every entry copies the selected preset files into its bank.
// Message thread only.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class MessagePopup;
class PresetBrowserController;
class TextInputPopup;

// A menu the result list's context menu adds: mMenu under mLabel, and each of mSubMenus under its
// title; a menu without an active item is left out.
struct MenuEntryNode
{
    std::string mLabel;
    juce::PopupMenu mMenu;
    std::map<std::string, juce::PopupMenu> mSubMenus;
};

// The controller's context-menu side as the views' library gives it: no extra entries, and the
// "Copy To Bank" sub-menu. A product derives from it for other entries.
class BrowserContextMenus : public BrowserContextMenuSide
{
public:
    explicit BrowserContextMenus(PresetBrowserController& ioController) : mController(ioController) {}

    // Extra entries for the row under the mouse (no row when a kept multiple selection is the
    // target; the number is then 0): none here.
    virtual MenuEntryNode GetResultListSubMenu(std::optional<int> inRow, int inRowNumber);
    // The bank sub-menus for these presets: "Copy To Bank" here.
    virtual MenuEntryNode GetBanksSubMenu(const std::vector<std::string>& inPaths, MessagePopup* inMessagePopup,
                                          TextInputPopup* inTextInputPopup);

protected:
    PresetBrowserController& mController;
};

// The controller's side; the standard one is installed when it has none of this kind.
BrowserContextMenus& GetContextMenus(PresetBrowserController& ioController);

// The user banks in the database's row order, then "+ New Bank". Neither popup is owned; either may
// be null (the new-bank entry then does nothing).
juce::PopupMenu GetBanksSubMenu(PresetBrowserController& ioController, const std::vector<std::string>& inPaths,
                                MessagePopup* inMessagePopup, TextInputPopup* inTextInputPopup);

// The new-bank entry: the name popup is set up with the callback below and opened.
void OpenNewBankInput(PresetBrowserController& ioController, const std::vector<std::string>& inPaths,
                      MessagePopup* inMessagePopup, TextInputPopup& ioTextInputPopup);

// The name typed for a new bank. A refused name, or a bank folder that cannot be made, shows "Cannot
// create bank" with the reason and answers false (the name popup stays open); otherwise the bank's
// folder and user row are made when missing, the presets are copied in, and the answer is true.
bool OnNewBankName(PresetBrowserController& ioController, const std::vector<std::string>& inPaths,
                   MessagePopup* inMessagePopup, const std::string& inName);

} // namespace Velmora::JuceVelmoraLib
