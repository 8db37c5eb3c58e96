#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledBank.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetExchange.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetInfoRecord.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/presets/PresetBrowser/EditableButton.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetExchangeCommands.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/PopupsHelper.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include <filesystem>
#include <random>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDeleteGlyph = "\xEE\xA8\x8A";
constexpr const char* kRenameGlyph = "\xEE\xA7\xBE";
constexpr const char* kExportGlyph = "\xEE\xA8\x9A";
constexpr const char* kImportImageGlyph = "\xEE\xA8\x9B";
constexpr const char* kBankSuffix =
    ": preset bank. Navigate through banks with Tab, Press Enter to select one or Escape to stop browsing.";

void SetUpIcon(juce::DrawableText& ioIcon, const juce::Font& inFont, const char* inGlyph)
{
    ioIcon.setFont(inFont, true);
    ioIcon.setJustification(juce::Justification::centred);
    ioIcon.setText(juce::String::fromUTF8(inGlyph));
    ioIcon.setColour(juce::Colours::white);
}

std::unique_ptr<juce::Drawable> Copy(const juce::DrawableText& inIcon)
{
    return inIcon.createCopy();
}

} // namespace

//--- The template.

template <class Base> ISmartFilledBank<Base>::~ISmartFilledBank() = default;

template <class Base> void ISmartFilledBank<Base>::InitIcons()
{
    // The four glyphs live in the product's own glyph font ("Velmora.ttf"); the bundle's other icon
    // font has none at these code points. The tiles are made before any look-and-feel is theirs.
    const juce::Font glyphs = CSingleton<ALookAndFeel>::GetInstance().GetGlyphFont();
    SetUpIcon(mDeleteIcon, glyphs, kDeleteGlyph);
    SetUpIcon(mRenameIcon, glyphs, kRenameGlyph);
    SetUpIcon(mExportIcon, glyphs, kExportGlyph);
    SetUpIcon(mImportImageIcon, glyphs, kImportImageGlyph);
}

template <class Base> bool ISmartFilledBank<Base>::IsMenuClick(const juce::MouseEvent& inEvent)
{
    // On Linux the toolkit counts only the right button as a menu click; Control-click opens it too.
    return inEvent.mods.isPopupMenu() || inEvent.mods.isCtrlDown();
}

template <class Base> bool ISmartFilledBank<Base>::HasNoBankMenu(const std::string& inName)
{
    return IsProductFactoryBank(inName);
}

template <class Base> PresetBrowserController* ISmartFilledBank<Base>::GetBrowserController() const
{
    SmartFilledController* controller = this->GetController();
    return controller != nullptr ? controller->GetOwner() : nullptr;
}

template <class Base> std::string ISmartFilledBank<Base>::GetBankPicturePath(const std::string& inName) const
{
    // Bank names come from the database and from imported presets.
    if (!IsSafePathElement(inName))
        return {};
    // Without a shared folder no bank has a picture: the menu then offers none to delete, quietly.
    std::string folder = mPackImagesFolder;
    if (folder.empty() && Resources::GetInstance().TryGetSharedFolder())
        folder = GetPackImagesFolderOrEmpty();
    return folder.empty() ? std::string() : folder + "/" + inName + ".png";
}

template <class Base>
void ISmartFilledBank<Base>::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                     const juce::MouseEvent& inEvent)
{
    if (!IsMenuClick(inEvent))
        return Base::onSmartComponentClicked(inComponent, inEvent);
    auto* item = dynamic_cast<EditableButton*>(inComponent);
    if (item == nullptr)
        return;
    // The press toggled the item as a selection would; a menu click selects nothing.
    const auto& items = this->GetItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item)
            this->RefreshItem(i);
    const std::string name = item->GetText();
    if (HasNoBankMenu(name))
        return;
    juce::PopupMenu menu = BuildBankMenu(name);
    if (menu.getNumItems() == 0)
        return;
    PickFromMenu(menu, juce::PopupMenu::Options().withTargetComponent(item).withMinimumWidth(item->getWidth()),
                 [safe = juce::Component::SafePointer<ISmartFilledBank>(this), name](int inEntry)
                 {
                     if (safe != nullptr && inEntry != 0)
                         safe->RunMenuEntry(inEntry, name);
                 });
}

template <class Base> juce::PopupMenu ISmartFilledBank<Base>::BuildBankMenu(const std::string& inName)
{
    juce::PopupMenu menu;
    PresetBrowserController* browser = GetBrowserController();
    const bool userBank = browser != nullptr && browser->IsExistingBank(inName);
    IPresetManager* manager = browser != nullptr ? browser->GetPresetManager() : nullptr;
    const bool designer = manager != nullptr && manager->IsSoundDesignMode();
    // Deleting a bank that is not a user bank would remove shipped presets: only the sound designer may.
    if (userBank || designer)
        menu.addItem(
            juce::PopupMenu::Item(ToJuceText("Delete bank " + inName)).setID(kDeleteBank).setImage(Copy(mDeleteIcon)));
    if (!userBank)
        return menu;
    menu.addItem(
        juce::PopupMenu::Item(ToJuceText("Rename bank " + inName)).setID(kRenameBank).setImage(Copy(mRenameIcon)));
    menu.addItem(
        juce::PopupMenu::Item(ToJuceText("Export bank " + inName)).setID(kExportBank).setImage(Copy(mExportIcon)));
    menu.addItem(juce::PopupMenu::Item("Import image").setID(kImportImage).setImage(Copy(mImportImageIcon)));
    const std::string picture = GetBankPicturePath(inName);
    std::error_code error;
    if (!picture.empty() && fs::exists(picture, error))
        menu.addItem(juce::PopupMenu::Item("Delete image").setID(kDeleteImage).setImage(Copy(mDeleteIcon)));
    return menu;
}

template <class Base>
void ISmartFilledBank<Base>::ShowMessage(int inKind, const std::string& inTitle, const std::string& inMessage)
{
    if (MessagePopup* popup = this->GetMessagePopup())
        ShowMessagePopup(*popup, inKind, inTitle, inMessage);
}

template <class Base> void ISmartFilledBank<Base>::RunMenuEntry(int inEntry, const std::string& inName)
{
    const std::string component = this->getName().toStdString();
    switch (inEntry)
    {
    case kDeleteBank:
    {
        VLOG("gui", CLog::kInfo, "Right-Click - Delete ", component);
        mBankToDelete = inName;
        MessagePopup* popup = this->GetMessagePopup();
        if (popup == nullptr)
            return;
        popup->SetPopupType(IMessagePopup::kDeleteKind);
        popup->SetMessage("Are you sure you want to delete bank " + inName +
                          " ? This will delete any presets it contains. This process cannot be undone.");
        popup->SetButton(
            0, "Ok",
            [safe = juce::Component::SafePointer<ISmartFilledBank>(this)]
            { return safe != nullptr && safe->ConfirmDeleteBank(); },
            true, true);
        popup->SetButton(
            1, "Cancel", [] { return true; }, true, true);
        popup->Show();
        return;
    }
    case kRenameBank:
    {
        TextInputPopup* input = this->GetTextInputPopup();
        if (input == nullptr)
            return;
        input->Setup(
            [safe = juce::Component::SafePointer<ISmartFilledBank>(this), inName](const std::string& inTyped)
            {
                if (safe != nullptr)
                    safe->RenameBank(inName, inTyped);
                return true;
            },
            inName, "Please choose a new name for this bank :", kRenameGlyph, kRenameMaxLength);
        input->Show();
        return;
    }
    case kExportBank:
    {
        VLOG("gui", CLog::kInfo, "Right-Click - Export ", component);
        PresetBrowserController* browser = GetBrowserController();
        IPresetManager* manager = browser != nullptr ? browser->GetPresetManager() : nullptr;
        if (PresetExchangeCommands* commands = manager != nullptr ? PresetExchangeCommands::Find(*manager) : nullptr)
            commands->ExportBank(inName);
        return;
    }
    case kImportImage:
    {
        VLOG("gui", CLog::kInfo, "Right-Click - Import Pack Image ", component);
        FileChooserRequest request;
        request.mTitle = "Import png Image";
        request.mPatterns = "*.png";
        request.mFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        LaunchFileChooser(request,
                          [safe = juce::Component::SafePointer<ISmartFilledBank>(this),
                           inName](const juce::Array<juce::File>& inFiles)
                          {
                              if (safe != nullptr && !inFiles.isEmpty())
                                  safe->ImportBankImage(inName, inFiles.getFirst());
                          });
        return;
    }
    case kDeleteImage:
    {
        if (!SetBankImage(inName, GetBankPicturePath(inName), std::nullopt))
            ShowMessage(IMessagePopup::kErrorKind, {}, "The image of bank " + inName + " could not be deleted.");
        return;
    }
    default:
        return;
    }
}

template <class Base> bool ISmartFilledBank<Base>::ConfirmDeleteBank()
{
    PresetBrowserController* browser = GetBrowserController();
    if (browser == nullptr)
        return false;
    if (!browser->DeleteBank(mBankToDelete))
    {
        // The confirmation closes when this returns; the error opens after it.
        const std::string message = "The bank " + mBankToDelete + " could not be deleted.";
        juce::MessageManager::callAsync(
            [safe = juce::Component::SafePointer<ISmartFilledBank>(this), message]
            {
                if (safe != nullptr)
                    safe->ShowMessage(IMessagePopup::kErrorKind, {}, message);
            });
    }
    return true;
}

template <class Base>
void ISmartFilledBank<Base>::RenameBank(const std::string& inOldName, const std::string& inNewName)
{
    PresetBrowserController* browser = GetBrowserController();
    // The field comes filled with the old name: confirmed as it is, there is nothing to rename.
    if (browser == nullptr || inNewName == inOldName)
        return;
    std::string error;
    PresetInfoRecord edit;
    PresetInfoRecord selection;
    edit.mPackName = inNewName;
    selection.mPackName = inOldName;
    selection.mInstrumentKey = std::to_string(browser->GetCurrentPresetId().mInstrumentKey);
    edit.mInstrumentKey = selection.mInstrumentKey;
    if (browser->CheckPresetInfoChange(edit, selection, error) && browser->RenameBank(inOldName, inNewName))
        return;
    if (error.empty())
        error = browser->BankNameExists(inNewName) ? "A bank of this name already exists."
                                                   : "This bank name is not allowed.";
    ShowMessage(IMessagePopup::kInfoKind, "Operation canceled", error);
}

template <class Base>
void ISmartFilledBank<Base>::ImportBankImage(const std::string& inBankName, const juce::File& inSource)
{
    const std::string destination = GetBankPicturePath(inBankName);
    if (destination.empty())
    {
        VLOG("preset", CLog::kError, "could not find bank image for : ", destination, ". error : no pack image folder");
        return;
    }
    // A file that reads as no picture, or as one without a pixel, is the user's pick: nothing to store.
    const juce::Image square = CropToCentredSquare(ReadBankPictureFile(inSource));
    if (!square.isValid())
        return;
    if (!SetBankImage(inBankName, destination, square))
        ShowMessage(IMessagePopup::kErrorKind, {}, "The image of bank " + inBankName + " could not be written.");
}

template <class Base>
bool ISmartFilledBank<Base>::SetBankImage(const std::string& inBankName, const std::string& inImagePath,
                                          const std::optional<juce::Image>& inImage)
{
    if (inImagePath.empty() || !IsSafePathElement(inBankName))
        return false;
    const fs::path target(inImagePath);
    std::error_code error;
    bool written = true;
    if (inImage.has_value())
    {
        fs::create_directories(target.parent_path(), error);
        std::random_device random;
        const fs::path temporary =
            target.parent_path() / ("." + target.filename().string() + ".part-" + std::to_string(random()));
        if (const std::optional<juce::File> file = ToJuceFile(temporary.string()))
        {
            juce::FileOutputStream stream(*file, 16384);
            juce::PNGImageFormat png;
            written = stream.openedOk() && png.writeImageToStream(*inImage, stream);
            stream.flush();
            written = written && !stream.getStatus().failed();
        }
        else
            written = false;
        if (written)
            fs::rename(temporary, target, error);
        if (!written || error)
        {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            VLOG("preset", CLog::kError, "could not write bank image : ", inImagePath);
            return false;
        }
    }
    else if (fs::exists(target, error))
    {
        fs::remove(target, error);
        written = !error;
        if (error)
            VLOG("preset", CLog::kError, "could not remove bank image : ", inImagePath, " : ", error.message());
    }
    CSingleton<VelmoraImageManager>::GetInstance().RemoveImagesInFolder(inImagePath);
    juce::ImageCache::releaseUnusedImages();
    this->mImageCache.erase(inBankName);
    if (inImage.has_value())
        OnBankImageChanged(inImagePath);
    else if (SmartFilledController* controller = this->GetController())
        controller->RefreshViews();
    return written;
}

template class ISmartFilledBank<SmartFilledWithImage>;
template class ISmartFilledBank<SmartFilledComponent>;

//--- The two selectors.

std::unique_ptr<SmartFilledBankImage> SmartFilledBankImage::Create(const XmlNode& inNode, const std::string& inName,
                                                                   DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    auto tile = std::make_unique<SmartFilledBankImage>(
        inName, ReadFilledComponentData(inNode, ioShared), reader.Integer("image-horizontal-padding", 15),
        reader.Integer("image-top-padding", 15), reader.Integer("image-corner", 0));
    tile->SetAccessibilitySuffix(kBankSuffix);
    return tile;
}

std::unique_ptr<juce::AccessibilityHandler> SmartFilledBankImage::createAccessibilityHandler()
{
    return std::make_unique<SmartFilledBankImageAH>(*this);
}

void SmartFilledBankImage::DecorateItem(EditableButton& ioItem, const std::string& inName, bool inSelected,
                                        bool inKnown)
{
    SmartFilledWithImage::DecorateItem(ioItem, inName, inSelected, inKnown);
    SetAccessibilitySuffix(kBankSuffix);
    ioItem.setTitle(ToJuceText(inName + kBankSuffix));
}

void SmartFilledBankImage::OnBankImageChanged(const std::string& inImagePath)
{
    CSingleton<VelmoraImageManager>::GetInstance().ReloadImage(inImagePath);
    if (SmartFilledController* controller = GetController())
        controller->RefreshViews();
    repaint();
}

std::unique_ptr<SmartFilledBankList> SmartFilledBankList::Create(const XmlNode& inNode, const std::string& inName,
                                                                 DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<SmartFilledBankList>(inName, ReadFilledComponentData(inNode, ioShared));
}

void SmartFilledBankList::OnBankImageChanged(const std::string& /*inImagePath*/)
{
    if (SmartFilledController* controller = GetController())
        controller->RefreshViews();
}

} // namespace Velmora::JuceVelmoraLib
