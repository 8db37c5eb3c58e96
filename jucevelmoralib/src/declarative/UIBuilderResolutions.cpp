// The editor's sizes: the "resolutions" element, the size parameter that stores the choice, and the
// root view, font and image set scaled to it.

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/expression/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/UIBuilderResolutions.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

// "90%" gives 90: the text without its last character read as std::stoi reads it (the number it
// starts with, "90 wide%" is 90), with its std::invalid_argument when it starts with none.
int Percentage(const std::string& inText)
{
    return CNumber<int>::Sto(std::string_view(inText).substr(0, inText.empty() ? 0 : inText.size() - 1));
}

// The same reading, without a number when the text has none.
std::optional<int> ReadPercentage(const std::string& inText)
{
    return CNumber<int>::Strto(std::string_view(inText).substr(0, inText.empty() ? 0 : inText.size() - 1)).Checked();
}

// The position of the named resolution, or the list's length.
size_t IndexOf(const std::vector<ResolutionRecord>& inList, const std::string& inName)
{
    return static_cast<size_t>(std::find_if(inList.begin(), inList.end(),
                                            [&](const ResolutionRecord& inRecord)
                                            { return inRecord.mName == inName; }) -
                               inList.begin());
}

} // namespace

IParameterController* UIBuilder::GetSizeController()
{
    if (mSizeController == nullptr && mSizeParamId != SShared::kUnknownParamId)
        mSizeController = CreateParameterController(mSizeParamId, 0, nullptr);
    return mSizeController.get();
}

void UIBuilder::SetImageSet(const std::string& inPath)
{
    CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance().SetSize(inPath);
}

std::optional<UIBuilder::DisplayArea> UIBuilder::FindRootDisplay() const
{
    if (mRootView == nullptr)
        return std::nullopt;
    const auto origin = mRootView->localPointToGlobal(juce::Point<int>());
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(origin);
    if (display == nullptr)
        return std::nullopt;
    return DisplayArea{display->userArea.getWidth(), display->userArea.getHeight(), static_cast<float>(display->scale)};
}

void UIBuilder::BuildResolutionsNode(const XmlNode* inNode)
{
    auto& list = mShared.mResolutions;
    list.clear();
    if (inNode == nullptr)
        return;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (NameOf(*child) == "xmlfile")
        {
            BuildIncludedXMLFileNode(*child);
            break;
        }
        ResolutionRecord record;
        record.mName =
            std::string(ValueOf(XMLUtils::RequireAttribute("name", child, nullptr, {}, VELMORA_LOCATION, __LINE__)));
        record.mPath = XMLUtils::GetAttributeString("path", child, nullptr, record.mName);
        const auto& constants = mShared.GetDoubleConstants();
        record.mWidth = XMLUtils::TruncateToInt32(
            ArithmeticExpression::Evaluate(XMLUtils::GetAttributeString("w", child, nullptr, "0"), constants));
        record.mHeight = XMLUtils::TruncateToInt32(
            ArithmeticExpression::Evaluate(XMLUtils::GetAttributeString("h", child, nullptr, "0"), constants));
        list.push_back(std::move(record));
    }
    IParameterController* controller = GetSizeController();
    if (controller == nullptr)
        return;
    if (!list.empty())
        SetImageSet(list.back().mPath);
    const std::vector<std::string> items = controller->GetItems();
    const std::string prefix = "The resolutions node doesn't match the size parameter: ";
    if (items.size() != list.size())
        VELMORA_THROW_FILE(prefix + "The number of resolutions is not the same.");
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] != list[i].mName)
            VELMORA_THROW_FILE(prefix + "Got \"" + items[i] + "\" in param, \"" + list[i].mName +
                               "\" in resolution node.");
}

void UIBuilder::SetResolution(const std::string& inName)
{
    if (mResolutionGuard)
        return;
    mResolutionGuard = true;
    auto* view = dynamic_cast<ViewComp*>(mRootView);
    if (view != nullptr)
        view->SetResizing(true);
    struct Release
    {
        bool& mGuard;
        ViewComp* mView;
        ~Release()
        {
            if (mView != nullptr)
                mView->SetResizing(false);
            mGuard = false;
        }
    } release{mResolutionGuard, view};

    const auto& list = mShared.mResolutions;
    mShared.mCurrentResolution = inName;
    const auto found = list.begin() + static_cast<std::ptrdiff_t>(IndexOf(list, inName));
    if (found == list.end())
    {
        if (!inName.empty())
            VLOG_AT("gui", CLog::kError, "Resolution ", inName, " not found in UIBuilder");
        if (!list.empty() && mRootView != nullptr)
            mRootView->SetSizeKeepingPosition(list.back().mWidth, list.back().mHeight);
        return;
    }
    if (GetSlotIndex() == 0)
        if (IParameterController* controller = GetSizeController())
        {
            const int32_t count = controller->GetItemCount();
            const float target =
                count <= 1 ? 0.0f : static_cast<float>(found - list.begin()) / static_cast<float>(count - 1);
            if (target != controller->GetValue())
                controller->SetValue(true, target);
        }
    UpdateImageResolution();
    UpdateRootCompSize();
    for (ResolutionListener* listener : mResolutionListeners)
        listener->OnResolutionChanged();
    // The new resolution restored the root view's base size.
    if (const auto& applyResizers = GetParts().mApplyWindowResizers)
        applyResizers(*this);
}

void UIBuilder::UpdateRootCompSize()
{
    const auto& list = mShared.mResolutions;
    const auto found = list.begin() + static_cast<std::ptrdiff_t>(IndexOf(list, mShared.mCurrentResolution));
    // Only ever asked for a listed resolution; anything else leaves the view as it is.
    if (found == list.end())
        return;
    int current = 0;
    try
    {
        current = Percentage(found->mName);
    }
    catch (const std::exception&)
    {
        VLOG_AT("gui", CLog::kError, "Resolution ", mShared.mCurrentResolution,
                " Invalid name, should be of type 90% ");
        return;
    }
    if (GetSlotIndex() != 0)
        return;
    mShared.mScaleRatio = static_cast<float>(current) / static_cast<float>(Percentage(list.back().mName));
    if (mRootView != nullptr)
    {
        if (JuceVelmoraLib::VelmoraContext* context = mRootView->GetContext())
            context->mUIScale = mShared.mScaleRatio;
        mRootView->SetSizeKeepingPosition(found->mWidth, found->mHeight);
    }
    if (CSingleton<JuceVelmoraLib::ALookAndFeel>::IsCreated())
        CSingleton<JuceVelmoraLib::ALookAndFeel>::GetInstance().GetScaledFont(mShared.mScaleRatio);
}

void UIBuilder::UpdateImageResolution()
{
    const auto& list = mShared.mResolutions;
    const auto found = list.begin() + static_cast<std::ptrdiff_t>(IndexOf(list, mShared.mCurrentResolution));
    if (found == list.end())
        return;
    // A name without a percentage is reported by UpdateRootCompSize, which leaves the view as it is.
    const std::optional<int> wanted = ReadPercentage(found->mName);
    if (!wanted)
        return;
    const auto display = FindRootDisplay();
    if (!display)
        return;
    for (const ResolutionRecord& record : list)
        if (static_cast<float>(Percentage(record.mPath)) / display->mScale >= static_cast<float>(*wanted))
        {
            if (mSwitchImageResolution)
                SetImageSet(record.mPath);
            return;
        }
    if (mSwitchImageResolution)
        SetImageSet(list.back().mPath);
}

bool UIBuilder::SelectNextResolution()
{
    const auto& list = mShared.mResolutions;
    const size_t index = IndexOf(list, mShared.mCurrentResolution);
    if (index + 1 >= list.size())
        return false;
    SetResolution(list[index + 1].mName);
    return true;
}

bool UIBuilder::SelectPreviousResolution()
{
    const auto& list = mShared.mResolutions;
    const size_t index = IndexOf(list, mShared.mCurrentResolution);
    if (index == 0)
        return false;
    SetResolution(list[index - 1].mName);
    return true;
}

void UIBuilder::SelectResolutionForDisplay()
{
    if (const auto display = FindRootDisplay())
        SelectResolutionForArea(display->mWidth, display->mHeight, display->mScale);
}

void UIBuilder::SelectResolutionForArea(int32_t inWidth, int32_t inHeight, float inScale)
{
    const auto& list = mShared.mResolutions;
    if (list.empty())
        return;
    if (IParameterController* controller = GetSizeController())
    {
        const int32_t index = controller->GetIndex();
        // An index outside the list (the reader keeps them equal) falls to the search below.
        if (index >= 0 && static_cast<size_t>(index) < list.size() &&
            list[static_cast<size_t>(index)].mWidth < inWidth && list[static_cast<size_t>(index)].mHeight < inHeight)
        {
            SetResolution(list[static_cast<size_t>(index)].mName);
            return;
        }
    }
    const ResolutionRecord* candidate = &list.front();
    for (const ResolutionRecord& record : list)
        if (FitsDisplay(record, {inWidth, inHeight, inScale}))
            candidate = &record;
    SetResolution(candidate->mName);
}

bool UIBuilder::FitsDisplay(const ResolutionRecord& inResolution, const DisplayArea& inDisplay) noexcept
{
    return static_cast<float>(inResolution.mWidth) < static_cast<float>(inDisplay.mWidth) * inDisplay.mScale &&
           inResolution.mHeight < inDisplay.mHeight;
}

} // namespace Velmora::DeclarativeUI
