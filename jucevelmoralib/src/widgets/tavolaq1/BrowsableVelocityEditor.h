#pragma once

// A velocity-curve editor with a library of saved curves: its list button opens a menu of the
// factory and user ".vel" files; an entry loads its curve, the cross on a user entry deletes the
// file (and the menu opens again), "Save As" names the current curve in a dialog. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/tavolaq1/VelocityCurveFiles.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

template <class Record> class AttributeTable;
class DeprecatedVelocityCurveEditor;
class OkCancelDialog;
class VelmoraDialog;

class VelocityCurvePopupItem : public DeclarativeUI::SmartComponent
{
public:
    VelocityCurvePopupItem(const std::string& inName, bool inUser, bool inSelected, juce::Colour inBrowserText,
                           juce::Font inGlyphFont, bool& ioDeleteRequested);
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    bool IsUser() const noexcept { return mUser; }
    bool IsSelected() const noexcept { return mSelected; }
    const juce::Font& GetGlyphFont() const noexcept { return mGlyphFont; }

private:
    bool mUser;
    bool mSelected;
    juce::Colour mBrowserText;
    juce::Font mGlyphFont;
    bool& mDeleteRequested;
};

class BrowsableVelocityEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int kItemHeight = 52;

    // "browsablevelocityeditor": "browser-text-color" and "browser-hover-color" on the node or its style.
    static std::unique_ptr<BrowsableVelocityEditor> CreateBrowsableVelocityEditor(const rapidxml::xml_node<>& inNode,
                                                                                  const std::string& inName,
                                                                                  DeclarativeUI::SShared& ioShared);
    explicit BrowsableVelocityEditor(const std::string& inName);
    ~BrowsableVelocityEditor() override;

    void InitAfterBuild() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;

    void RefreshCurveList();
    void AddCurveEntry(const std::string& inName, bool inUser);
    // Opens the menu of curves at the list button.
    void ShowCurveMenu();
    void LoadProfile(int inIndex);
    void OpenSaveAsDialog();
    // The Save As dialog's OK: true (the dialog closes) once the file is written.
    bool SaveVelocityCurveFile(VelmoraDialog* inDialog);

    const std::vector<VelocityCurveFiles::CurveEntry>& GetCurves() const noexcept { return mCurves; }
    const std::string& GetCurrentName() const noexcept { return mCurrentName; }
    int GetCurrentIndex() const noexcept { return mCurrentIndex; }
    DeprecatedVelocityCurveEditor* GetCurveEditor() const noexcept { return mCurveEditor; }
    OkCancelDialog* GetSaveDialog() const noexcept { return mSaveDialog.get(); }

private:
    struct MenuState;
    // The menu's colours.
    static const AttributeTable<BrowsableVelocityEditor>& ColourRows();
    void ShowMenuOf(std::shared_ptr<MenuState> ioState);
    void OnMenuResult(std::shared_ptr<MenuState> ioState, int inResult);

    DeprecatedVelocityCurveEditor* mCurveEditor = nullptr;
    DeclarativeUI::SmartComponent* mListButton = nullptr;
    std::vector<VelocityCurveFiles::CurveEntry> mCurves;
    std::string mCurrentName;
    bool mCurrentIsUser = false;
    int mCurrentIndex = -1;
    float mItemHeightFactor = 0.0f;
    juce::Colour mBrowserText{0x00000000u};
    juce::Colour mBrowserHover{0x00000000u};
    std::unique_ptr<OkCancelDialog> mSaveDialog;
};

} // namespace Velmora::JuceVelmoraLib
