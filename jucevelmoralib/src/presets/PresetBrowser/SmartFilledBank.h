#pragma once

// The bank selectors: filter tiles listing the preset banks, whose items open a menu (right click or
// Control-click) that deletes, renames or exports the bank and imports or deletes its picture.
// Everything else is the filter tile's. Message thread only.

#include "jucevelmoralib/src/presets/PresetBrowser/BankPictures.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledVariants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;

template <class Base> class ISmartFilledBank : public Base
{
public:
    // The menu entries' numbers.
    enum MenuEntry : int
    {
        kDeleteBank = 1,
        kRenameBank = 2,
        kExportBank = 3,
        kImportImage = 4,
        kDeleteImage = 5,
    };
    static constexpr int kRenameMaxLength = 24;

    template <class... Args> explicit ISmartFilledBank(Args&&... inArgs) : Base(std::forward<Args>(inArgs)...)
    {
        InitIcons();
    }
    ~ISmartFilledBank() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    // After a new picture was written.
    virtual void OnBankImageChanged(const std::string& inImagePath) = 0;

    // The confirmation's "Ok": deletes the bank waiting for it. False without a browser controller
    // (the popup stays). A deletion the controller refuses is reported in the message popup.
    bool ConfirmDeleteBank();
    // Replaces the bank's picture file with the image (none: removes it). The image goes to a
    // temporary beside the file and is renamed over it, so a failure keeps the old picture. False
    // when the name or path is refused or the file could not be written or removed.
    bool SetBankImage(const std::string& inBankName, const std::string& inImagePath,
                      const std::optional<juce::Image>& inImage);
    // Menu entry 4 once a file was chosen: the file's centred square becomes the bank's picture.
    void ImportBankImage(const std::string& inBankName, const juce::File& inSource);

    // Whether the click asks for the menu: the right button, or the left one with Control held.
    static bool IsMenuClick(const juce::MouseEvent& inEvent);
    // "Factory", the other factory bank names and the player's factory bank open no menu.
    static bool HasNoBankMenu(const std::string& inName);
    // The menu of a bank item; empty when the bank offers nothing.
    juce::PopupMenu BuildBankMenu(const std::string& inName);
    void RunMenuEntry(int inEntry, const std::string& inName);
    // The pack-image folder's file of the bank; "" for a name that is not one path component.
    std::string GetBankPicturePath(const std::string& inName) const;
    PresetBrowserController* GetBrowserController() const;

    const std::string& GetBankToDelete() const noexcept { return mBankToDelete; }
    // Where pictures live; empty: the resources' pack-image folder.
    std::string mPackImagesFolder;

protected:
    std::string mBankToDelete;
    juce::DrawableText mDeleteIcon;
    juce::DrawableText mRenameIcon;
    juce::DrawableText mExportIcon;
    juce::DrawableText mImportImageIcon;

private:
    void InitIcons();
    void RenameBank(const std::string& inOldName, const std::string& inNewName);
    void ShowMessage(int inKind, const std::string& inTitle, const std::string& inMessage);
};

class SmartFilledBankImage final : public ISmartFilledBank<SmartFilledWithImage>
{
public:
    // The creator of "smartfilledbankimage".
    static std::unique_ptr<SmartFilledBankImage> Create(const XmlNode& inNode, const std::string& inName,
                                                        DeclarativeUI::SShared& ioShared);
    using ISmartFilledBank::ISmartFilledBank;

    class SmartFilledBankImageAH : public DeclarativeUI::SmartComponent::SmartComponentAH
    {
    public:
        explicit SmartFilledBankImageAH(SmartFilledBankImage& inTile)
            : SmartComponentAH(inTile, juce::AccessibilityRole::ignored)
        {
        }
    };

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void DecorateItem(EditableButton& ioItem, const std::string& inName, bool inSelected, bool inKnown) override;
    void OnBankImageChanged(const std::string& inImagePath) override;
};

class SmartFilledBankList final : public ISmartFilledBank<SmartFilledComponent>
{
public:
    // The creator of "smartfilledbanklist".
    static std::unique_ptr<SmartFilledBankList> Create(const XmlNode& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared);
    using ISmartFilledBank::ISmartFilledBank;

    void OnBankImageChanged(const std::string& inImagePath) override;
};

extern template class ISmartFilledBank<SmartFilledWithImage>;
extern template class ISmartFilledBank<SmartFilledComponent>;

} // namespace Velmora::JuceVelmoraLib
