#include "jucevelmoralib/src/widgets/tavolaq1/BrowsableVelocityEditor.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/dialogs/VelmoraDialog.h"
#include "jucevelmoralib/src/widgets/tavolaq1/DeprecatedCurveEditors.h"

#include "basictools/CLog.h"

#include <exception>

namespace Velmora::JuceVelmoraLib {

namespace Files = VelocityCurveFiles;

// ---- Menu items ----

VelocityCurvePopupItem::VelocityCurvePopupItem(const std::string& inName, bool inUser, bool inSelected,
                                               juce::Colour inBrowserText, juce::Font inGlyphFont,
                                               bool& ioDeleteRequested)
    : SmartComponent(inName),
      mUser(inUser),
      mSelected(inSelected),
      mBrowserText(inBrowserText),
      mGlyphFont(std::move(inGlyphFont)),
      mDeleteRequested(ioDeleteRequested)
{
}

void VelocityCurvePopupItem::mouseDown(const juce::MouseEvent& inEvent)
{
    if (mUser &&
        static_cast<float>(juce::roundToInt(inEvent.mouseDownPosition.x)) > 0.93f * static_cast<float>(getWidth()))
        mDeleteRequested = true;
}

void VelocityCurvePopupItem::PaintBackground(juce::Graphics& ioGraphics)
{
    const bool highlighted = isMouseOver(true);
    const ADrawable& look = *GetCurrentDrawable();
    ioGraphics.fillAll(highlighted ? GetHoverColour() : look.GetBackground().GetColour());
    const auto height = static_cast<float>(getHeight());
    const auto width = static_cast<float>(getWidth());
    const juce::Colour text = highlighted || mSelected ? mBrowserText : look.GetTextColour();
    ioGraphics.setColour(text);
    ioGraphics.setFont(look.GetTextPart().GetFont().withHeight(juce::jlimit(0.1f, 10000.0f, 0.55f * height)));
    ioGraphics.drawText(getName(), juce::Rectangle<float>(0.09f * width, 0.0f, 0.9f * width, height),
                        juce::Justification::centredLeft, true);
    if (mUser)
    {
        ioGraphics.setFont(mGlyphFont.withHeight(0.7f * height));
        ioGraphics.drawText(juce::String::charToString(static_cast<juce::juce_wchar>(0xE905)),
                            juce::Rectangle<float>(0.9f * width, 0.0f, 0.1f * width, height),
                            juce::Justification::centred, false);
    }
}

// ---- The widget ----

struct BrowsableVelocityEditor::MenuState
{
    std::vector<std::unique_ptr<VelocityCurvePopupItem>> mItems;
    bool mDeleteRequested = false;
    int mSaveAsId = 1;
    int mItemHeight = kItemHeight;
};

std::unique_ptr<BrowsableVelocityEditor> BrowsableVelocityEditor::CreateBrowsableVelocityEditor(
    const rapidxml::xml_node<>& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    const AttributeReader reader(inNode, ioShared);
    auto widget = std::make_unique<BrowsableVelocityEditor>(inName);
    ColourRows().Read(reader, *widget);
    return widget;
}

const AttributeTable<BrowsableVelocityEditor>& BrowsableVelocityEditor::ColourRows()
{
    static const AttributeTable<BrowsableVelocityEditor> table{
        {"browser-text-color", &BrowsableVelocityEditor::mBrowserText, AttributeParse::Colour, juce::Colour()},
        {"browser-hover-color", &BrowsableVelocityEditor::mBrowserHover, AttributeParse::Colour, juce::Colour()},
    };
    return table;
}

BrowsableVelocityEditor::BrowsableVelocityEditor(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener")
{
}

BrowsableVelocityEditor::~BrowsableVelocityEditor() = default;

void BrowsableVelocityEditor::InitAfterBuild()
{
    const std::string name = getName().toStdString();
    mCurveEditor = dynamic_cast<DeprecatedVelocityCurveEditor*>(GetChild(name + " Editor", false));
    mListButton = GetChild(name + " List Button", false);
    if (mListButton != nullptr)
        mListButton->AddListener(this);
    RefreshCurveList();
    mCurrentName.clear();
    mCurrentIndex = -1;
    mItemHeightFactor = getHeight() > 0 ? static_cast<float>(kItemHeight) / static_cast<float>(getHeight()) : 0.0f;
}

void BrowsableVelocityEditor::onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent&)
{
    if (inSender != nullptr && inSender == mListButton)
        ShowCurveMenu();
}

void BrowsableVelocityEditor::RefreshCurveList()
{
    mCurves.clear();
    for (const Files::CurveEntry& entry : Files::ListCurves(Files::CurveFolder()))
        AddCurveEntry(entry.mName, entry.mUser);
}

void BrowsableVelocityEditor::AddCurveEntry(const std::string& inName, bool inUser)
{
    mCurves.push_back({inName, inUser});
}

void BrowsableVelocityEditor::ShowCurveMenu()
{
    // Loading and saving both work on the curve editor: without it there is nothing to offer.
    if (mCurveEditor == nullptr)
        return;
    RefreshCurveList();
    auto state = std::make_shared<MenuState>();
    state->mItemHeight = static_cast<int>(static_cast<float>(getHeight()) * mItemHeightFactor);
    // The entries write in the list button's text look; the delete cross is a glyph of the skin's font.
    const ADrawable& buttonLook = mListButton != nullptr ? mListButton->GetNormalDrawable() : GetNormalDrawable();
    const juce::Font font = buttonLook.GetTextPart().GetScaledFont();
    const juce::Colour textColour = buttonLook.GetTextColour();
    const juce::Font glyphFont = FontOrDefault(kGlyphFontName, "Velocity curve menu");
    for (size_t i = 0; i < mCurves.size(); ++i)
    {
        // The list is read again at every opening: a curve saved or deleted since the load shifts the
        // indices, so the loaded curve is recognised by its name and folder.
        const bool selected = !mCurveEditor->IsModified() && mCurrentIndex >= 0 && mCurves[i].mName == mCurrentName &&
                              mCurves[i].mUser == mCurrentIsUser;
        auto item = std::make_unique<VelocityCurvePopupItem>(mCurves[i].mName, mCurves[i].mUser, selected, mBrowserText,
                                                             glyphFont, state->mDeleteRequested);
        item->GetTextPart().SetFont(font);
        item->GetTextPart().SetColour(textColour);
        item->GetHoverDrawable().SetBackgroundColour(mBrowserHover);
        if (selected)
        {
            const auto lighten = [](uint8_t inC) { return static_cast<uint8_t>(255.0 - (255.0 - inC) * 0.8333333); };
            item->GetNormalDrawable().SetBackgroundColour(
                juce::Colour::fromRGBA(lighten(mBrowserHover.getRed()), lighten(mBrowserHover.getGreen()),
                                       lighten(mBrowserHover.getBlue()), mBrowserHover.getAlpha()));
        }
        item->setSize(mListButton != nullptr ? mListButton->getWidth() : getWidth(), state->mItemHeight);
        state->mItems.push_back(std::move(item));
    }
    ShowMenuOf(std::move(state));
}

void BrowsableVelocityEditor::ShowMenuOf(std::shared_ptr<MenuState> ioState)
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Velocity Curve Presets");
    for (size_t i = 0; i < ioState->mItems.size(); ++i)
        menu.addCustomItem(static_cast<int>(i) + 1, *ioState->mItems[i], ioState->mItems[i]->getWidth(),
                           ioState->mItemHeight, true, nullptr, ioState->mItems[i]->getName());
    menu.addSeparator();
    ioState->mSaveAsId = static_cast<int>(ioState->mItems.size()) + 1;
    menu.addItem(ioState->mSaveAsId, "Save As", true, false);
    juce::Component::SafePointer<BrowsableVelocityEditor> self(this);
    PickFromMenu(std::move(menu), juce::PopupMenu::Options().withTargetComponent(mListButton),
                 [self, ioState](int inResult)
                 {
                     if (self != nullptr)
                         self->OnMenuResult(ioState, inResult);
                 });
}

void BrowsableVelocityEditor::OnMenuResult(std::shared_ptr<MenuState> ioState, int inResult)
{
    const auto count = static_cast<int>(ioState->mItems.size());
    if (ioState->mDeleteRequested && inResult >= 1 && inResult <= count)
    {
        const auto index = static_cast<size_t>(inResult - 1);
        if (ioState->mItems[index]->IsUser())
        {
            Files::DeleteUserCurve(Files::CurveFolder(), ioState->mItems[index]->getName().toStdString());
            ioState->mItems.erase(ioState->mItems.begin() + inResult - 1);
        }
        ioState->mDeleteRequested = false;
        ShowMenuOf(std::move(ioState));
        return;
    }
    const int saveAs = ioState->mSaveAsId;
    RefreshCurveList();
    if (inResult >= 1 && inResult <= static_cast<int>(mCurves.size()) && inResult < saveAs)
    {
        // The list is read again after the menu: find the chosen entry by its name and its folder (a
        // user curve may carry a factory curve's name).
        const VelocityCurvePopupItem& chosen = *ioState->mItems[static_cast<size_t>(inResult - 1)];
        const std::string name = chosen.getName().toStdString();
        for (size_t i = 0; i < mCurves.size(); ++i)
            if (mCurves[i].mName == name && mCurves[i].mUser == chosen.IsUser())
            {
                LoadProfile(static_cast<int>(i));
                return;
            }
    }
    else if (inResult == saveAs)
        OpenSaveAsDialog();
}

void BrowsableVelocityEditor::LoadProfile(int inIndex)
{
    if (mCurveEditor == nullptr || inIndex < 0 || inIndex >= static_cast<int>(mCurves.size()))
        return;
    const Files::CurveEntry entry = mCurves[static_cast<size_t>(inIndex)];
    const std::string path = Files::FindCurveFile(Files::CurveFolder(), entry);
    if (path.empty())
        return;
    try
    {
        const Files::ReadResult read = Files::ReadCurveFile(path);
        if (read.mStatus == Files::ReadStatus::kNoDocument)
        {
            VLOG_AT("midi", CLog::kError, " Error on opening XML file : filename_plug_prefmidi = ", path);
            return;
        }
        if (read.mStatus == Files::ReadStatus::kIncompletePoint)
            return;
        mCurveEditor->SetPoints(read.mPoints);
        mCurveEditor->SetModified(false);
        mCurrentName = entry.mName;
        mCurrentIsUser = entry.mUser;
        mCurrentIndex = inIndex;
    }
    catch (const std::exception& inError)
    {
        VLOG_AT("description", CLog::kError, "[XML] Error on parse midi config file ", path, " : ", inError.what());
        mCurrentName.clear();
        mCurrentIndex = -1;
    }
    catch (...)
    {
        VLOG_AT("description", CLog::kError, "[XML] Error on parse midi config file ", path);
        mCurrentName.clear();
        mCurrentIndex = -1;
    }
}

void BrowsableVelocityEditor::OpenSaveAsDialog()
{
    const juce::String message = "Please choose a new name \nfor this velocity curve";
    mSaveDialog = std::make_unique<OkCancelDialog>(
        "Save current velocity curve", message,
        [this](VelmoraDialog* inDialog) { return SaveVelocityCurveFile(inDialog); }, "", "", false, nullptr, "");
    mSaveDialog->SetDescription(message, 50);
    mSaveDialog->AddNameField("velcurve", "", mCurrentName);
    juce::Component::SafePointer<BrowsableVelocityEditor> self(this);
    mSaveDialog->OpenInTempWindow(
        [self](int)
        {
            // The dialog is still on the call stack here: it goes once the call is over.
            juce::MessageManager::callAsync(
                [self]
                {
                    if (self != nullptr)
                        self->mSaveDialog.reset();
                });
        });
}

bool BrowsableVelocityEditor::SaveVelocityCurveFile(VelmoraDialog* inDialog)
{
    if (inDialog == nullptr || mCurveEditor == nullptr)
        return false;
    const std::string name = inDialog->GetAttributeValue("velcurve");
    // The typed name becomes a file name: an empty one, or one that leaves the folder, is refused.
    if (!Files::IsValidCurveName(name))
    {
        inDialog->SetErrorDescription("Please choose a valid name", false);
        return false;
    }
    const std::string path =
        Files::CurveFolder() + std::string(Files::kUserFolder) + "/" + name + std::string(Files::kExtension);
    try
    {
        if (Files::SaveUserCurve(Files::CurveFolder(), name, mCurveEditor->GetNormalisedPoints()))
            return true;
        VLOG_AT("midi", CLog::kError, " Failed to save midi config pref on file ", path);
    }
    catch (const std::exception& inError)
    {
        VLOG_AT("description", CLog::kError, "[XML] Error on write midi config file ", path, " : ", inError.what());
    }
    catch (...)
    {
        VLOG_AT("description", CLog::kError, "[XML] Error on write midi config file ", path);
    }
    return false;
}

} // namespace Velmora::JuceVelmoraLib
