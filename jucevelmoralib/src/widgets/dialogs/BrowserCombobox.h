#pragma once

// The preset forms' choice field: a text box with a drop-down button beside it, offering the bank
// names the browser knows ("Packs") or the built-in types with their sub-types ("Types", where
// " + New" lets the user type a new sub-type of a type). The text box stays an ordinary text field.
// Built for "browsercombobox"; the popups also see its plain form, a component whose text box is the
// first child named with "text". Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class ButtonBase;
class SShared;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class PresetBrowserController;
class TextBox;

class BrowserCombobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    enum ItemKind : int
    {
        kTypes = 0,
        kPacks = 1,
        kFixedList = 2,
    };

    // The plain form, without a browser behind it.
    explicit BrowserCombobox(const std::string& inName);
    // Throws std::runtime_error when the preset manager holds no browser controller.
    BrowserCombobox(const std::string& inName, IPresetManager& ioManager, bool inFixedButtonWidth);

    // "browsercombobox": "fixed-button-w", and the required "item-type" ("Types", "Packs", else a fixed
    // list).
    static std::unique_ptr<BrowserCombobox> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   IPresetManager& ioManager, DeclarativeUI::SShared& ioShared);

    // Null when it has none.
    virtual TextBox* GetTextBox();

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    bool keyPressed(const juce::KeyPress& inKey) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent& inEvent) override;
    void onSmartComponentEditEnded(DeclarativeUI::SmartComponent* inChild, bool inCommitted) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* inChild,
                                       const juce::MouseEvent& inEvent) override;
    bool onSmartComponentArrowKeyPressed(DeclarativeUI::SmartComponent* inChild, bool inIsUp) override;
    void focusGained(FocusChangeType inCause) override;
    void focusLost(FocusChangeType inCause) override;
    // Disabled, the button hides and an ellipsizing text box takes its place; enabled, the reverse.
    void enablementChanged() override;
    void SetText(std::string_view inText) override;

    // "SetEllipsis", "SetNoEllipsis": narrow the ellipsizing text box by the combobox's height, or widen
    // it back.
    void SetEllipsis();
    void SetNoEllipsis();

    // Refreshes the entries and shows the menu of the kind; the choice is applied when it comes. Opened
    // from the text box, a new entry chosen there leaves the text typeable.
    void OpenDropDown(bool inFromTextBox = false);
    // The types menu over the current entries, numbering sub-types from 1 across the types, then one
    // " + New" per type.
    juce::PopupMenu BuildTypesMenu();
    void ApplyTypesChoice(int inItem);
    void ApplyFlatChoice(int inItem);
    // The bank names or the types as the browser knows them now.
    void RefreshItems();

    ItemKind mItemKind = kFixedList;
    std::vector<std::string> mItems;
    std::vector<std::string> mSubtypes;
    std::string mType;
    std::string mLastType;
    bool mNewEntry = false;
    bool mEllipsisLayout = false;
    bool mFixedButtonWidth = false;
    TextBox* mTextBox = nullptr;
    DeclarativeUI::ButtonBase* mButton = nullptr;
    boost::signals2::signal<void(int)> mTextIsEditable;
    // Tells its listeners whether its text can be typed now ("TextIsEditable").
    void EmitTextIsEditable(int inEditable) { mTextIsEditable(inEditable); }

private:
    void OpenForTyping();
    void ResizeForButton(int inTextWidthChange);
    void SetChosenText(const std::string& inText);

    IPresetManager* mPresetManager = nullptr;
    PresetBrowserController* mBrowserController = nullptr;
    // The type of each " + New" item, in menu order, and the number of the first.
    std::vector<std::string> mNewEntryTypes;
    int mFirstNewEntryItem = 0;
    std::vector<std::string> mSubtypeTypes;
    // The enablement the layout was last made for: repeated notifications resize only once.
    bool mLaidOutEnabled = true;
};

} // namespace Velmora::JuceVelmoraLib
