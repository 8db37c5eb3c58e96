#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/IAccessibilityLayer.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/graphics/TintedDrawable.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace Velmora::DeclarativeUI {

using JuceVelmoraLib::AttributeDef;
using JuceVelmoraLib::AttributeFlags;
using JuceVelmoraLib::AttributeType;
using JuceVelmoraLib::AttributeValue;
using JuceVelmoraLib::VelmoraImageManager;
namespace Names = SmartComponentNames;

namespace {

struct StandardSignalInfo
{
    std::string_view mName;
    SignalType mType;
};

constexpr std::array<StandardSignalInfo, size_t(StandardSignal::Count)> kStandardSignals = {{
    {Names::kComponentChanged, e_void_string},
    {Names::kMouseDown, e_void_string},
    {Names::kMouseDownVoid, e_void_void},
    {Names::kMouseUpVoid, e_void_void},
    {Names::kMouseClick, e_void_int},
    {Names::kMouseDoubleClickVoid, e_void_void},
    {Names::kMouseHover, e_void_int},
    {Names::kIsVisible, e_void_void},
    {Names::kIsNotVisible, e_void_void},
    {Names::kVisibilityChanged, e_void_int},
    {Names::kSwitchToVisible, e_void_void},
    {Names::kSwitchToNotVisible, e_void_void},
    {Names::kIsShown, e_void_int},
    {Names::kEnablementChanged, e_void_int},
    {Names::kHeightChanged, e_void_int},
    {Names::kWidthChanged, e_void_int},
    {Names::kComponentDraggedY, e_void_int},
    {Names::kTextChanged, e_void_string},
    {Names::kTextChangedVoid, e_void_void},
    {Names::kNewTooltipMessage, e_void_string},
}};

bool IsUpper(char inChar)
{
    return inChar >= 'A' && inChar <= 'Z';
}

// A rectangle rounded outward to ints. An edge beyond the int range (or not a number) opens the
// rectangle on its side: the left and top become the int's lowest, the right and bottom its highest.
struct IntEdges
{
    int mLeft;
    int mTop;
    int mRight;
    int mBottom;
};

IntEdges RoundOutward(float inLeft, float inTop, float inRight, float inBottom)
{
    const auto edge = [](double inValue, int inBeyond)
    {
        return inValue >= double(std::numeric_limits<int>::min()) && inValue <= double(std::numeric_limits<int>::max())
                   ? static_cast<int>(inValue)
                   : inBeyond;
    };
    constexpr int kLowest = std::numeric_limits<int>::min();
    constexpr int kHighest = std::numeric_limits<int>::max();
    return {edge(std::floor(inLeft), kLowest), edge(std::floor(inTop), kLowest), edge(std::ceil(inRight), kHighest),
            edge(std::ceil(inBottom), kHighest)};
}

// The edges as a toolkit rectangle, its sides computed wide: the whole int range is wider than an int.
juce::Rectangle<int> ToRectangle(const IntEdges& inEdges)
{
    const auto side = [](int inFrom, int inTo)
    { return static_cast<int>(std::clamp<int64_t>(int64_t{inTo} - inFrom, 0, std::numeric_limits<int>::max())); };
    return {inEdges.mLeft, inEdges.mTop, side(inEdges.mLeft, inEdges.mRight), side(inEdges.mTop, inEdges.mBottom)};
}

// Whether the drawable's rounded corners show at its context's UI scale (1 without a context).
bool HasRoundedCornersOnScreen(const JuceVelmoraLib::ADrawable& inDrawable)
{
    const float scale = inDrawable.GetContext() != nullptr ? inDrawable.GetContext()->mUIScale : 1.0f;
    return inDrawable.GetRoundedCorners() != 0 && inDrawable.GetRoundedCornersSize() * scale > 0.0f;
}

int Place(double inValue, double inFactor)
{
    return static_cast<int>(inValue * inFactor + 0.5);
}

} // namespace

std::string AttributeNameFromCamelCase(std::string_view inCamel)
{
    std::string name;
    name.reserve(inCamel.size() + 4);
    for (size_t i = 0; i < inCamel.size(); ++i)
    {
        const char c = inCamel[i];
        if (!IsUpper(c))
        {
            name.push_back(c);
            continue;
        }
        if (i > 0)
        {
            const bool previousUpper = IsUpper(inCamel[i - 1]);
            const bool nextLower = i + 1 < inCamel.size() && !IsUpper(inCamel[i + 1]);
            if (!previousUpper || nextLower)
                name.push_back('-');
        }
        name.push_back(static_cast<char>(c - 'A' + 'a'));
    }
    return name;
}

juce::Colour ColourFromSlotText(std::string_view inText) noexcept
{
    constexpr juce::uint32 kNoColour = 0x00FFFFFFu;
    const CReading<unsigned long> read = CNumber<unsigned long>::Strto(inText, 16);
    if (!read || read.mOutOfRange)
        return juce::Colour(kNoColour);
    return juce::Colour(static_cast<juce::uint32>(read.mValue & 0xFFFFFFFFul));
}

// Listener.

ISmartComponentListener::ISmartComponentListener(std::string inName) : mListenerName(std::move(inName)) {}

ISmartComponentListener::~ISmartComponentListener()
{
    mBeingDestroyed = true;
    for (SmartComponent* component : mListenedComponents)
        component->RemoveListener(this);
    mListenedComponents.clear();
}

// Construction and destruction.

SmartComponent::SmartComponent(const std::string& inName) : juce::Component(ToJuceText(inName)), ADrawable(inName)
{
    SetRepaintsOnMouseActivity(false);
    ADrawable::SetRepaintHandler(this);
    mHoverDrawable.SetParent(static_cast<ADrawable*>(this));
    mDisableDrawable.SetParent(static_cast<ADrawable*>(this));
}

SmartComponent::~SmartComponent()
{
    const std::set<ISmartComponentListener*> listeners = mListeners;
    for (ISmartComponentListener* listener : listeners)
    {
        listener->onSmartComponentDeleted(this);
        if (!listener->mBeingDestroyed)
            listener->mListenedComponents.erase(this);
    }
    mListeners.clear();
    if (mOwnLookAndFeel != nullptr)
        setLookAndFeel(nullptr);
    mRegisterListener = nullptr;
    // Signals first, then the children while this component is still whole.
    for (auto signal = mStandardSignals.rbegin(); signal != mStandardSignals.rend(); ++signal)
        *signal = std::monostate{};
    ClearChildEntries();
}

// Listeners.

template <class F> void SmartComponent::ForEachListener(F&& inFunction)
{
    // A listener may add or remove listeners from inside a notification; one removed meanwhile is
    // skipped rather than called.
    const std::vector<ISmartComponentListener*> listeners(mListeners.begin(), mListeners.end());
    for (ISmartComponentListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            inFunction(*listener);
}

void SmartComponent::AddListener(ISmartComponentListener* inListener)
{
    if (inListener == nullptr)
        return;
    VLOG("gui", CLog::kDebug, "Add Listeners for widget ", getName().toStdString(), " : ",
         inListener->GetListenerName());
    inListener->mListenedComponents.insert(this);
    mListeners.insert(inListener);
}

void SmartComponent::RemoveListener(ISmartComponentListener* inListener)
{
    if (mListeners.erase(inListener) != 0)
        VLOG("gui", CLog::kDebug, "Remove Listeners for widget ", getName().toStdString(), " : ",
             inListener->GetListenerName());
    if (inListener != nullptr && !inListener->mBeingDestroyed)
        inListener->mListenedComponents.erase(this);
}

// Children.

void SmartComponent::AdoptSmartChild(std::unique_ptr<SmartComponent> inChild)
{
    ChildEntry entry;
    entry.mName = inChild->getName().toStdString();
    const juce::Rectangle<int> bounds = inChild->getBounds();
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    entry.mRelative = {double(float(bounds.getX()) / width), double(float(bounds.getY()) / height),
                       double(float(bounds.getWidth()) / width), double(float(bounds.getHeight()) / height)};
    entry.mUnscaled = {double(bounds.getX()), double(bounds.getY()), double(bounds.getWidth()),
                       double(bounds.getHeight())};
    mLastAddedChildName = entry.mName;
    entry.mChild = std::move(inChild);
    mChildEntries.push_back(std::move(entry));
}

void SmartComponent::LendSmartChild(SmartComponent& inChild)
{
    AdoptSmartChild(std::unique_ptr<SmartComponent>(&inChild));
}

std::unique_ptr<SmartComponent> SmartComponent::TakeChildEntry(const std::string& inName)
{
    auto entry = std::find_if(mChildEntries.begin(), mChildEntries.end(),
                              [&](const ChildEntry& inEntry) { return inEntry.mName == inName; });
    if (entry == mChildEntries.end())
        return nullptr;
    std::unique_ptr<SmartComponent> child = std::move(entry->mChild);
    mChildEntries.erase(entry);
    return child;
}

void SmartComponent::RemoveChildEntry(SmartComponent* inChild)
{
    auto entry = std::find_if(mChildEntries.begin(), mChildEntries.end(),
                              [&](const ChildEntry& inEntry) { return inEntry.mChild.get() == inChild; });
    if (entry == mChildEntries.end())
        return;
    (void)entry->mChild.release();
    mChildEntries.erase(entry);
}

void SmartComponent::DeleteChildEntry(SmartComponent* inChild)
{
    auto entry = std::find_if(mChildEntries.begin(), mChildEntries.end(),
                              [&](const ChildEntry& inEntry) { return inEntry.mChild.get() == inChild; });
    if (entry != mChildEntries.end())
        mChildEntries.erase(entry);
}

void SmartComponent::ClearChildEntries()
{
    while (!mChildEntries.empty())
        mChildEntries.pop_back();
}

SmartComponent* SmartComponent::FindChild(std::string_view inName, bool inRecursive, SmartComponent** outOwner)
{
    for (ChildEntry& entry : mChildEntries)
    {
        if (entry.mName == inName)
        {
            *outOwner = this;
            return entry.mChild.get();
        }
    }
    if (inRecursive)
    {
        for (ChildEntry& entry : mChildEntries)
            if (entry.mChild != nullptr)
                if (SmartComponent* found = entry.mChild->FindChild(inName, true, outOwner))
                    return found;
    }
    return nullptr;
}

SmartComponent* SmartComponent::GetChild(std::string_view inName, bool inRecursive)
{
    SmartComponent* owner = nullptr;
    SmartComponent* child = FindChild(inName, inRecursive, &owner);
    if (child == nullptr)
        VLOG("gui", CLog::kInfo, "Child ", std::string(inName), " not found for component ", getName().toStdString(),
             " - recursive search : ", inRecursive ? "1" : "0");
    return child;
}

SmartComponent* SmartComponent::GetRequiredChild(std::string_view inName, bool inRecursive, std::string_view inMessage)
{
    SmartComponent* child = GetChild(inName, inRecursive);
    if (child == nullptr)
        throw CException(inMessage.empty() ? "[SmartComponent] Mandatory child " + std::string(inName) + " not found"
                                           : std::string(inMessage),
                         "GetRequiredChild", 991);
    return child;
}

void SmartComponent::ThrowChildOfWrongType(std::string_view inName)
{
    throw CException("[SmartComponent] Mandatory child " + std::string(inName) +
                         " was found but didn't have the expected type",
                     "GetRequiredChildAs", 432);
}

std::unique_ptr<SmartComponent> SmartComponent::TakeChild(std::string_view inName, bool inRecursive)
{
    SmartComponent* owner = nullptr;
    SmartComponent* child = FindChild(inName, inRecursive, &owner);
    if (child == nullptr)
    {
        VLOG("gui", CLog::kInfo, "Child ", std::string(inName), " not found for component ", getName().toStdString(),
             " - recursive search : ", inRecursive ? "1" : "0");
        return nullptr;
    }
    std::unique_ptr<SmartComponent> taken = owner->TakeChildEntry(std::string(inName));
    const int index = owner->getIndexOfChildComponent(taken.get());
    if (index >= 0)
        owner->removeChildComponent(index);
    return taken;
}

SmartComponent* SmartComponent::GetSmartParent() const
{
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            return smart;
    return nullptr;
}

// Image attributes.

bool SmartComponent::SetImageAttribute(std::string_view inName, const std::string& inPath, bool inFlag)
{
    if (inPath.empty())
        return false;
    if (inPath == Names::kNoImage)
    {
        mImageAttributes[std::string(inName)] = inPath;
        return true;
    }
    std::string resolved;
    if (!CSingleton<VelmoraImageManager>::GetInstance().ResolveImageFile(inPath, resolved, false, inFlag))
        return false;
    mImageAttributes[std::string(inName)] = resolved;
    return true;
}

bool SmartComponent::SetImageStripAttribute(std::string_view inName, const std::string& inPath)
{
    if (inPath.empty())
        return false;
    auto& images = CSingleton<VelmoraImageManager>::GetInstance();
    std::string resolved;
    if (!images.ResolveImageFile(inPath, resolved, true, true))
        return false;
    images.ReloadImageStrip(resolved);
    mImageAttributes[std::string(inName)] = resolved;
    return true;
}

void SmartComponent::RemoveImageAttribute(std::string_view inName)
{
    mImageAttributes.erase(std::string(inName));
}

std::string SmartComponent::GetImageAttribute(std::string_view inName) const
{
    auto entry = mImageAttributes.find(std::string(inName));
    return entry != mImageAttributes.end() ? entry->second : std::string();
}

juce::Image SmartComponent::GetImage(std::string_view inName) const
{
    const std::string path = GetImageAttribute(inName);
    if (path.empty() || path == Names::kNoImage)
        return {};
    auto& images = CSingleton<VelmoraImageManager>::GetInstance();
    if (const auto* entry = images.FindImage(path); entry != nullptr && entry->mImage.isValid())
        return entry->mImage;
    images.ReloadImage(path);
    const auto* entry = images.FindImage(path);
    return entry != nullptr ? entry->mImage : juce::Image();
}

bool SmartComponent::GetImageSize(std::string_view inName, int& outWidth, int& outHeight) const
{
    const std::string key = GetImageAttribute(inName);
    if (key.empty() || key == Names::kNoImage)
        return false;
    auto& images = CSingleton<VelmoraImageManager>::GetInstance();
    const std::string path = images.GetImagePath(key);
    if (const auto* entry = images.FindImage(path))
    {
        outWidth = entry->mWidth;
        outHeight = entry->mHeight;
        return true;
    }
    const auto size = VelmoraImageManager::ReadImageFileSize(path);
    if (!size)
        return false;
    images.StoreImageSize(path, size->mWidth, size->mHeight);
    outWidth = size->mWidth;
    outHeight = size->mHeight;
    return true;
}

bool SmartComponent::GetImageStripFrameSize(std::string_view inName, int inFrame, int& outWidth, int& outHeight) const
{
    const std::string key = GetImageAttribute(inName);
    if (key.empty() || key == Names::kNoImage)
        return false;
    return CSingleton<VelmoraImageManager>::GetInstance().GetStripImageSize(key, inFrame, outWidth, outHeight);
}

juce::Image SmartComponent::GetImageFromStrip(std::string_view inName, int inFrame) const
{
    const std::string key = GetImageAttribute(inName);
    if (key.empty() || key == Names::kNoImage)
        return {};
    return CSingleton<VelmoraImageManager>::GetInstance().GetImageFromStrip(key, inFrame);
}

void SmartComponent::SetSizeFromImage(std::string_view inAttribute)
{
    int width = 0;
    int height = 0;
    if (!GetImageSize(inAttribute, width, height))
        return;
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

// Visibility and state.

void SmartComponent::setVisible(bool inVisible)
{
    const bool wasVisible = isVisible();
    mWantedVisible = inVisible;
    bool allowed = true;
    ForEachListener([&](ISmartComponentListener& ioListener)
                    { allowed = ioListener.onSmartComponentVisibilityChangeRequested(this, inVisible) && allowed; });
    if (allowed)
    {
        juce::Component::setVisible(inVisible);
        NotifyVisibilityChanged(isShowing());
        for (ChildEntry& entry : mChildEntries)
            if (entry.mChild != nullptr)
                entry.mChild->visibilityChanged();
    }
    Emit(StandardSignal::VisibilityChanged, inVisible ? 1 : 0);
    if (inVisible)
    {
        Emit(StandardSignal::IsVisible);
        if (!wasVisible)
            Emit(StandardSignal::SwitchToVisible);
    }
    else
    {
        Emit(StandardSignal::IsNotVisible);
        if (wasVisible)
            Emit(StandardSignal::SwitchToNotVisible);
    }
}

void SmartComponent::NotifyVisibilityChanged(bool inShowing)
{
    ForEachListener([&](ISmartComponentListener& ioListener)
                    { ioListener.onSmartComponentVisibilityChanged(this, inShowing); });
    for (ChildEntry& entry : mChildEntries)
        if (entry.mChild != nullptr && entry.mChild->isVisible())
            entry.mChild->NotifyVisibilityChanged(inShowing);
    Emit(StandardSignal::IsShown, inShowing ? 1 : 0);
}

void SmartComponent::SetAlpha(bool inAlsoChildren, float inAlpha)
{
    setAlpha(inAlpha);
    if (inAlsoChildren)
        for (ChildEntry& entry : mChildEntries)
            if (entry.mChild != nullptr)
                entry.mChild->SetAlpha(true, inAlpha);
}

bool SmartComponent::IsHovered() const
{
    return mForcedHover || isMouseOver(false);
}

void SmartComponent::SimulateHover(bool inHover, const juce::MouseEvent* inEvent)
{
    mForcedHover = inHover;
    if (RepaintsOnMouseActivity())
        RepaintPaintArea();
    if (inEvent != nullptr)
    {
        if (inHover)
            mouseEnter(*inEvent);
        else
            mouseExit(*inEvent);
    }
}

void SmartComponent::SimulateClick()
{
    const juce::MouseEvent event = MakeSimulatedEvent();
    juce::Component::SafePointer<SmartComponent> self(this);
    mouseDown(event);
    if (self == nullptr)
        return;
    // A button takes a release as a click only under the pointer.
    const bool wasForced = mForcedHover;
    mForcedHover = true;
    mouseUp(event);
    if (self != nullptr)
        mForcedHover = wasForced;
}

void SmartComponent::enablementChanged()
{
    Emit(StandardSignal::EnablementChanged, isEnabled() ? 1 : 0);
    RepaintPaintArea();
}

void SmartComponent::resized()
{
    LayoutChildren();
    UpdatePaintingUnclipped();
    ForEachListener([&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentResized(this); });
}

void SmartComponent::moved()
{
    UpdatePaintingUnclipped();
    ForEachListener([&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentMoved(this); });
}

void SmartComponent::SetComponentName(const std::string& inName)
{
    setName(ToJuceText(inName));
}

void SmartComponent::SetUrl(const std::string& inUrl)
{
    mUrl = inUrl;
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void SmartComponent::SetSelected(bool inOn)
{
    mSelected = inOn;
    RepaintPaintArea();
}

void SmartComponent::SetHighlighted(bool inOn)
{
    mHighlighted = inOn;
    RepaintPaintArea();
}

void SmartComponent::SetPaintingExtension(juce::Rectangle<double> inExtension)
{
    mPaintingExtension = inExtension;
    UpdatePaintingUnclipped();
}

void SmartComponent::SetComponentFX(std::unique_ptr<JuceVelmoraLib::ComponentFXStack> inStack)
{
    SetFXStack(std::move(inStack));
    UpdatePaintingUnclipped();
}

void SmartComponent::AddExtraDrawable(std::unique_ptr<IDrawable> inDrawable)
{
    inDrawable->SetRepaintHandler(this);
    inDrawable->SetContext(GetContext());
    inDrawable->SetReferenceBounds(getLocalBounds().toFloat());
    mExtraDrawables.push_back(std::move(inDrawable));
}

// Mouse input.

namespace {

bool IsOpenableLink(const std::string& inUrl)
{
    const auto lower = ToJuceText(inUrl).trimStart().toLowerCase();
    return lower.startsWith("http://") || lower.startsWith("https://") || lower.startsWith("mailto:");
}

SmartComponent::LinkOpener& LinkOpenerInUse()
{
    static SmartComponent::LinkOpener opener(&SmartComponent::OpenLinkWithDesktop);
    return opener;
}

} // namespace

void SmartComponent::SetLinkOpener(LinkOpener inOpener)
{
    LinkOpenerInUse() = inOpener ? std::move(inOpener) : LinkOpener(&SmartComponent::OpenLinkWithDesktop);
}

bool SmartComponent::OpenLinkWithDesktop(const std::string& inUrl)
{
    // A broken address opens nothing: its replaced form would lead elsewhere.
    if (!IsValidUtf8(inUrl))
        return false;
    juce::ChildProcess process;
    return process.start(juce::StringArray{"xdg-open", ToJuceText(inUrl)}, 0);
}

std::string SmartComponent::DescribeForLog(int inX, int inY) const
{
    std::string text = "Component " + getName().toStdString() + " (x:" + std::to_string(inX) +
                       ",y:" + std::to_string(inY) + ")(w:" + std::to_string(getWidth()) +
                       ",h:" + std::to_string(getHeight()) + ")";
    if (const juce::Component* parent = getParentComponent())
        text += " Parent " + parent->getName().toStdString() + " (w:" + std::to_string(parent->getWidth()) +
                ",h:" + std::to_string(parent->getHeight()) + ")";
    return text;
}

void SmartComponent::LogMouseEvent(const std::string& inWord, const juce::MouseEvent& inEvent)
{
    VLOG("gui_event", CLog::kInfo, inWord, " ", DescribeForLog(inEvent.x, inEvent.y), " on component ",
         getName().toStdString());
}

void SmartComponent::mouseEnter(const juce::MouseEvent& inEvent)
{
    Emit(StandardSignal::MouseHover, 1);
    LogMouseEvent("Enter", inEvent);
    ForEachListener([&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentMouseEnter(this, inEvent); });
}

void SmartComponent::mouseExit(const juce::MouseEvent& inEvent)
{
    Emit(StandardSignal::MouseHover, 0);
    LogMouseEvent("Exit", inEvent);
    ForEachListener([&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentMouseExit(this, inEvent); });
}

void SmartComponent::mouseDown(const juce::MouseEvent& inEvent)
{
    if (GetStringSignal(StandardSignal::MouseDown) != nullptr)
        Emit(StandardSignal::MouseDown, getName().toStdString());
    Emit(StandardSignal::MouseDownVoid);
    Emit(StandardSignal::MouseClick, 1);
    if ((mBuildFlags & 1u) != 0)
        VLOG("gui_event", CLog::kNotice, "Down ", DescribeForLog(inEvent.x, inEvent.y), " on component ",
             getName().toStdString());
    else
        LogMouseEvent("Down", inEvent);
    if (!isEnabled() && !mReactToMouseWhenDisabled)
        return;
    // The link is GUI text, which slots may rewrite: only web and mail addresses leave the editor.
    if (!mUrl.empty())
    {
        if (IsOpenableLink(mUrl))
            LinkOpenerInUse()(mUrl);
        else
            VLOG("gui", CLog::kWarning, "Link refused, not a web or mail address: ", mUrl);
    }
    if (mClickOnMouseDown)
        ForEachListener([&](ISmartComponentListener& ioListener)
                        { ioListener.onSmartComponentClicked(this, inEvent); });
    ForEachListener([&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentMouseDown(this, inEvent); });
}

void SmartComponent::mouseUp(const juce::MouseEvent& inEvent)
{
    Emit(StandardSignal::MouseUpVoid);
    Emit(StandardSignal::MouseClick, 0);
    LogMouseEvent("Up", inEvent);
    if (!isEnabled() && !mReactToMouseWhenDisabled)
        return;
    if (!mClickOnMouseDown)
        ForEachListener([&](ISmartComponentListener& ioListener)
                        { ioListener.onSmartComponentClicked(this, inEvent); });
    ForEachListener([&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentMouseUp(this, inEvent); });
}

void SmartComponent::mouseDrag(const juce::MouseEvent& inEvent)
{
    LogMouseEvent("Drag", inEvent);
    if (isEnabled() || mReactToMouseWhenDisabled)
        ForEachListener([&](ISmartComponentListener& ioListener)
                        { ioListener.onSmartComponentMouseDrag(this, inEvent); });
    Emit(StandardSignal::ComponentDraggedY, inEvent.y);
}

void SmartComponent::mouseMove(const juce::MouseEvent& inEvent)
{
    LogMouseEvent("Move", inEvent);
    if (isEnabled() || mReactToMouseWhenDisabled)
        ForEachListener([&](ISmartComponentListener& ioListener)
                        { ioListener.onSmartComponentMouseMove(this, inEvent); });
    if ((mBuildFlags & 1u) != 0)
        getTopLevelComponent()->setName(ToJuceText(DescribeForLog(inEvent.x, inEvent.y)));
}

void SmartComponent::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    Emit(StandardSignal::MouseDoubleClickVoid);
    LogMouseEvent("Double Click", inEvent);
    ForEachListener([&](ISmartComponentListener& ioListener)
                    { ioListener.onSmartComponentDoubleClicked(this, inEvent); });
}

// Keyboard and focus.

bool SmartComponent::keyPressed(const juce::KeyPress& inKey)
{
    if (mAccessibilityLayer != nullptr)
    {
        if (inKey.getKeyCode() == juce::KeyPress::tabKey)
        {
            juce::Component* target = FindNextFocusTarget(this, !inKey.getModifiers().isShiftDown());
            if (target == nullptr)
                target = mAccessibilityLayer->FindFirstComponent();
            if (target == nullptr)
                return false;
            target->grabKeyboardFocus();
            return true;
        }
        if (mAccessibilityLayer->HasManager())
            if (SmartComponent* target = mAccessibilityLayer->FindShortcut(ShortcutText(inKey)))
            {
                target->grabKeyboardFocus();
                return true;
            }
    }
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        if (!mClickOnReturn)
        {
            ForEachListener([&](ISmartComponentListener& ioListener)
                            { ioListener.onSmartComponentReturnKeyPressed(this); });
            return false;
        }
        const juce::MouseEvent event = MakeSimulatedEvent();
        mouseDown(event);
        mForcedHover = true;
        if (RepaintsOnMouseActivity())
            RepaintPaintArea();
        mouseUp(event);
        mForcedHover = false;
        if (RepaintsOnMouseActivity())
            RepaintPaintArea();
        return true;
    }
    bool handled = false;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        ForEachListener(
            [&](ISmartComponentListener& ioListener)
            { handled = ioListener.onSmartComponentArrowKeyPressed(this, code == juce::KeyPress::upKey) || handled; });
    else if (code == juce::KeyPress::escapeKey)
        ForEachListener([&](ISmartComponentListener& ioListener)
                        { handled = ioListener.onSmartComponentEscapeKeyPressed(this) || handled; });
    return handled;
}

namespace {

// The component that took the keys last and has not lost them since (message thread).
juce::Component::SafePointer<juce::Component> sKeysHolder;
bool sReturningKeys = false;

// Whether the component may take the keys back that the window's return of the focus took from it.
bool TakesKeysBack(juce::Component& ioComponent)
{
    return !sReturningKeys && ioComponent.isShowing() && ioComponent.getWantsKeyboardFocus();
}

void TakeKeysBack(juce::Component& ioComponent)
{
    const juce::ScopedValueSetter<bool> returning(sReturningKeys, true);
    ioComponent.grabKeyboardFocus();
}

} // namespace

// A window that gets the focus back gives the keys to the component it had when it lost them (or
// takes them itself), though a click in it has given them to another since; that one takes them
// back. To the listeners the keys have not moved: neither the toolkit's passing owner nor the one
// taking them back tells of it. Every other change of the focus tells the component that loses the
// keys first.
void SmartComponent::focusGained(FocusChangeType inCause)
{
    if (sReturningKeys)
    {
        sKeysHolder = this;
        return;
    }
    // The window gave the keys to its former owner without telling the click's component.
    juce::Component* const held = sKeysHolder.getComponent();
    if (inCause == focusChangedDirectly && held != nullptr && held != this &&
        held->getTopLevelComponent() == getTopLevelComponent() && TakesKeysBack(*held))
    {
        TakeKeysBack(*held);
        return;
    }
    sKeysHolder = this;
    ForEachListener([&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentFocusGained(this); });
}

bool SmartComponent::SettleKeysOnFocusLost(FocusChangeType inCause)
{
    const bool held = sKeysHolder == this;
    if (held)
        sKeysHolder = nullptr;
    if (sReturningKeys)
        return true;
    // The window took the keys itself from the click's component.
    juce::Component* const now = juce::Component::getCurrentlyFocusedComponent();
    if (held && inCause == focusChangedDirectly && now != nullptr && now != this && now == getTopLevelComponent() &&
        TakesKeysBack(*this))
    {
        TakeKeysBack(*this);
        return true;
    }
    return false;
}

void SmartComponent::focusLost(FocusChangeType inCause)
{
    if (!SettleKeysOnFocusLost(inCause))
        ForEachListener([&](ISmartComponentListener& ioListener) { ioListener.onSmartComponentFocusLost(this); });
}

juce::MouseEvent SmartComponent::MakeSimulatedEvent()
{
    // The desktop's main mouse source; everything else zero. The event names this component so that
    // handlers asking for positions have a component to ask.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            this, this, juce::Time(), {}, juce::Time(), 0, false);
}

// Text.

void SmartComponent::SetText(std::string_view inText)
{
    if (ADrawable::GetText() == inText)
        return;
    GetTextPart().SetText(inText);
    if (GetStringSignal(StandardSignal::TextChanged) != nullptr)
        Emit(StandardSignal::TextChanged, ADrawable::GetText());
    Emit(StandardSignal::TextChangedVoid);
    if (GetTextPart().GetLayoutMode() == JuceVelmoraLib::TextDrawable::kMultiline && mFitHeightToText)
        FitHeightToText(ADrawable::GetText(), 0);
    else if (mFitWidthToText)
        FitWidthToText();
    RepaintPaintArea();
}

void SmartComponent::UpdateEntryOf(SmartComponent& ioChild, juce::Rectangle<int> inBounds)
{
    const float scale = GetScale();
    const juce::Rectangle<float> reference = GetNearestReferenceBounds();
    if (mChildEntries.empty() || reference.getWidth() <= 0.0f || reference.getHeight() <= 0.0f)
        return;
    const float inverseWidth = 1.0f / reference.getWidth();
    const float inverseHeight = 1.0f / reference.getHeight();
    for (ChildEntry& entry : mChildEntries)
    {
        if (entry.mChild.get() != &ioChild)
            continue;
        entry.mRelative = {
            double(float(inBounds.getX()) * inverseWidth), double(float(inBounds.getY()) * inverseHeight),
            double(float(inBounds.getWidth()) * inverseWidth), double(float(inBounds.getHeight()) * inverseHeight)};
        entry.mUnscaled = {double(float(inBounds.getX()) / scale), double(float(inBounds.getY()) / scale),
                           double(float(inBounds.getWidth()) / scale), double(float(inBounds.getHeight()) / scale)};
    }
}

void SmartComponent::FitWidthToText()
{
    const auto& text = GetTextPart();
    const float measured = text.GetScaledFont().getStringWidthFloat(ToJuceText(" " + text.GetText() + " "));
    const int width = static_cast<int>(std::ceil(measured)) + 2 * mPaddingForFitToText;
    UpdateRelativePosition(getBounds().withWidth(width));
    SetWidth(width);
}

void SmartComponent::FitWidthToText(const std::string& inText, int inMargin)
{
    const juce::Font font = GetTextPart().GetScaledFont();
    const float measured = inText.empty() ? font.getHeight() : font.getStringWidthFloat(ToJuceText(inText));
    const int width = inMargin + static_cast<int>(std::ceil(measured)) + 2 * mPaddingForFitToText;
    UpdateRelativePosition(getBounds().withWidth(width));
    SetWidth(width);
}

void SmartComponent::FitHeightToText(const std::string& inText, int inExtra)
{
    const auto& text = GetTextPart();
    const float measured =
        inText.empty() ? text.GetScaledFont().getHeight() : text.GetTextBounds(inText, false).getHeight();
    const int height = static_cast<int>(std::ceil(measured)) + inExtra;
    UpdateRelativePosition(getBounds().withHeight(height));
    SetHeight(height + 2 * mPaddingForFitToText);
}

void SmartComponent::SetFitWidthToText(bool inOn)
{
    mFitWidthToText = inOn;
    if (inOn)
        mFitHeightToText = false;
}

void SmartComponent::SetFitHeightToText(bool inOn)
{
    mFitHeightToText = inOn;
    if (inOn)
        mFitWidthToText = false;
}

// Shapes.

const JuceVelmoraLib::ADrawable* SmartComponent::GetCurrentDrawable() const
{
    return const_cast<SmartComponent*>(this)->GetCurrentDrawable();
}

JuceVelmoraLib::ADrawable* SmartComponent::GetCurrentDrawable()
{
    if (!isEnabled())
        return &mDisableDrawable;
    if (IsHovered())
        return &mHoverDrawable;
    return this;
}

JuceVelmoraLib::DrawableShape SmartComponent::GetShape() const
{
    const ADrawable* current = GetCurrentDrawable();
    return current == this ? ADrawable::GetShape() : current->GetShape();
}

JuceVelmoraLib::DrawableShape SmartComponent::GetContentShape() const
{
    const ADrawable* current = GetCurrentDrawable();
    return current == this ? ADrawable::GetContentShape() : current->GetContentShape();
}

std::string SmartComponent::GetBackgroundImageAttributeName() const
{
    if (!isEnabled() && mImageAttributes.count("disable-bg-image") != 0)
        return "disable-bg-image";
    if (IsHovered() && mImageAttributes.count("bg-image-hover") != 0)
        return "bg-image-hover";
    return "bg-image";
}

// Painting.

juce::Rectangle<int> SmartComponent::GetPaintBounds()
{
    juce::Rectangle<int> bounds = getBounds();
    if (mPaintingExtension.getWidth() > 0.0 && mPaintingExtension.getHeight() > 0.0)
    {
        const double width = getWidth();
        const double height = getHeight();
        bounds = {getX() + static_cast<int>(width * mPaintingExtension.getX()),
                  getY() + static_cast<int>(height * mPaintingExtension.getY()),
                  static_cast<int>(width * mPaintingExtension.getWidth()),
                  static_cast<int>(height * mPaintingExtension.getHeight())};
    }
    const JuceVelmoraLib::ComponentFXStack* stack = GetFXStack();
    if (stack == nullptr || stack->GetEffects().empty())
        return bounds;
    const auto& effects = stack->GetEffects();
    juce::Rectangle<int> united = effects.front()->GetArea();
    for (size_t i = 1; i < effects.size(); ++i)
    {
        const juce::Rectangle<int> area = effects[i]->GetArea();
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;
        united = (united.getWidth() < 1 || united.getHeight() < 1) ? area : united.getUnion(area);
    }
    if (united.getWidth() < 1 || united.getHeight() < 1)
        return bounds;
    return (bounds.getWidth() > 0 && bounds.getHeight() > 0) ? united.getUnion(bounds) : united;
}

juce::Rectangle<int> SmartComponent::GetLocalPaintBounds()
{
    return GetPaintBounds() - getPosition();
}

void SmartComponent::UpdatePaintingUnclipped()
{
    setPaintingIsUnclipped(!getBounds().contains(GetPaintBounds()));
}

void SmartComponent::RepaintPaintArea()
{
    const juce::Rectangle<int> area = GetPaintBounds();
    juce::Component* parent = getParentComponent();
    if (parent != nullptr && !getBounds().contains(area) && getTransform().isIdentity())
        parent->repaint(area);
    else
        repaint(area - getPosition());
}

std::optional<juce::Path> SmartComponent::GetChildClipPath() const
{
    if (!mClipChildren)
        return std::nullopt;
    return (mClipInsideBorders ? GetContentShape() : GetShape()).ToPath();
}

void SmartComponent::ApplyAncestorClipPaths(juce::Graphics& ioGraphics) const
{
    for (juce::Component* ancestor = getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
    {
        const auto* smart = dynamic_cast<const SmartComponent*>(ancestor);
        if (smart == nullptr)
            continue;
        if (std::optional<juce::Path> path = smart->GetChildClipPath())
        {
            const juce::Point<float> origin = getLocalPoint(ancestor, juce::Point<float>());
            path->applyTransform(juce::AffineTransform::translation(origin));
            ioGraphics.reduceClipRegion(*path);
        }
    }
}

void SmartComponent::ExcludeRegion(juce::Graphics& ioGraphics) const
{
    if (mExcludedRegion.getWidth() <= 0.0f || mExcludedRegion.getHeight() <= 0.0f)
        return;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    ioGraphics.excludeClipRegion(
        {static_cast<int>(width * mExcludedRegion.getX()), static_cast<int>(height * mExcludedRegion.getY()),
         static_cast<int>(width * mExcludedRegion.getWidth()), static_cast<int>(height * mExcludedRegion.getHeight())});
}

void SmartComponent::paint(juce::Graphics& ioGraphics)
{
    // A saved image stands for the whole subtree while it is in force: the component's own first,
    // else an ancestor's, which already shows this component.
    if (SmartComponent* parent = GetSmartParent())
        mAncestorPaintsFromSavedImage = parent->IsPaintedFromSavedImage();
    if (!mPaintFromSavedImage && mAncestorPaintsFromSavedImage)
        return;
    const juce::Rectangle<int> area = GetLocalPaintBounds();
    juce::Graphics::ScopedSaveState state(ioGraphics);
    ApplyAncestorClipPaths(ioGraphics);
    ExcludeRegion(ioGraphics);
    if (mPaintFromSavedImage)
    {
        ioGraphics.drawImage(mSavedImage, getLocalBounds().toFloat());
        return;
    }
    // A live paint: the image is taken again when it is next needed.
    mSavedImage = juce::Image();
    RenderFX(ioGraphics, 0, area);
    PrepareBackgroundPaint();
    Guarded("paint", [&] { PaintBackground(ioGraphics); });
    if (mDisableColourSet && !mPaintsOwnDisabledLook)
        PaintDisabledOverlay(ioGraphics);
    RenderFX(ioGraphics, 1, area);
}

void SmartComponent::paintOverChildren(juce::Graphics& ioGraphics)
{
    if (IsPaintedFromSavedImage())
        return;
    {
        juce::Graphics::ScopedSaveState state(ioGraphics);
        ApplyAncestorClipPaths(ioGraphics);
        ExcludeRegion(ioGraphics);
        PaintSelectionOverlay(ioGraphics);
    }
    if (GetFXStack() != nullptr)
    {
        juce::Graphics::ScopedSaveState state(ioGraphics);
        ApplyAncestorClipPaths(ioGraphics);
        RenderFX(ioGraphics, 2, GetLocalPaintBounds());
    }
}

void SmartComponent::PaintBackground(juce::Graphics& ioGraphics)
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    if (mReplacementImage.isValid())
    {
        ioGraphics.drawImage(mReplacementImage, {0.0f, 0.0f, width, height}, juce::RectanglePlacement::stretchToFit);
        return;
    }
    const ADrawable& drawable = *GetCurrentDrawable();
    drawable.GetBackground().Fill(ioGraphics, drawable.CreateShapePath());

    const float scale = GetScale();
    const float marginX = mBgImageMargins.x * scale;
    const float marginY = mBgImageMargins.y * scale;
    const juce::Rectangle<float> destination(2.0f * marginX, 2.0f * marginY, std::max(width - 4.0f * marginX, 0.0f),
                                             std::max(height - 4.0f * marginY, 0.0f));
    PaintBackgroundImage(ioGraphics, drawable, destination);

    if (mNoiseEnabled)
    {
        const juce::Image noise = GetImage("bg-noise-texture");
        if (noise.isValid())
        {
            juce::Graphics::ScopedSaveState state(ioGraphics);
            if (HasRoundedCornersOnScreen(drawable))
                ioGraphics.reduceClipRegion(drawable.GetShape().ToPath());
            ioGraphics.setTiledImageFill(noise, 0, 0, mNoiseAlpha);
            ioGraphics.fillRect(juce::Rectangle<float>(0.0f, 0.0f, width, height));
        }
    }

    drawable.PaintStroke(ioGraphics);
    if ((mBuildFlags & 1u) != 0 && getName() != "RootWindow")
    {
        ioGraphics.drawRect(getLocalBounds(), 1);
        ioGraphics.drawText(getName(), getLocalBounds(), juce::Justification::centred, false);
    }
    drawable.PaintText(ioGraphics);
    for (const auto& extra : mExtraDrawables)
        extra->Paint(ioGraphics);
    drawable.GetForeground().Fill(ioGraphics, drawable.CreateShapePath());
}

void SmartComponent::PaintBackgroundImage(juce::Graphics& ioGraphics, const ADrawable& inDrawable,
                                          juce::Rectangle<float> inDestination)
{
    const std::string name = GetBackgroundImageAttributeName();
    const std::string path = GetImageAttribute(name);
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0)
    {
        // The cached drawable is shared: its black is the text colour for this paint only.
        if (juce::Drawable* vector = CSingleton<VelmoraImageManager>::GetInstance().GetDrawable(path))
            JuceVelmoraLib::DrawTintedWithin(*vector, ioGraphics, inDestination, inDrawable.GetTextColour());
        return;
    }
    const juce::Image image = GetImage(name);
    if (!image.isValid())
        return;
    juce::Graphics::ScopedSaveState state(ioGraphics);
    if (mBgImageCorners && HasRoundedCornersOnScreen(inDrawable))
        ioGraphics.reduceClipRegion(inDrawable.GetShape().ToPath());
    ioGraphics.drawImage(image, inDestination, juce::RectanglePlacement::stretchToFit, false);
}

void SmartComponent::PaintDisabledOverlay(juce::Graphics& ioGraphics)
{
    if (!isEnabled() && mDisableColour != juce::Colour(0x00FFFFFFu))
        GetNormalDrawable().FillWithColour(ioGraphics, mDisableColour);
}

void SmartComponent::PaintSelectionOverlay(juce::Graphics& ioGraphics)
{
    const ADrawable& normal = GetNormalDrawable();
    if (mSelected)
    {
        normal.FillWithColour(ioGraphics, juce::Colour(0x33FF0000u));
        normal.StrokeOutline(ioGraphics, juce::Colour(0xFFFF0000u), {}, 3.0f);
    }
    if (mHighlighted)
    {
        const juce::Colour background = normal.GetBackground().GetColour();
        juce::Colour outline(0xFFFFFF00u);
        if (background.getAlpha() != 0)
        {
            const float r = background.getFloatRed();
            const float g = background.getFloatGreen();
            const float b = background.getFloatBlue();
            const float brightness = std::sqrt(0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
            outline = brightness >= 0.5f ? juce::Colour(0xFF000000u) : juce::Colour(0xFFFFFFFFu);
        }
        normal.StrokeOutline(ioGraphics, outline, {}, 3.0f);
    }
}

void SmartComponent::RepaintDrawable(const IDrawable& inDrawable)
{
    const ADrawable* current = GetCurrentDrawable();
    bool shown = &inDrawable == current || &inDrawable == &current->GetBackground() ||
                 &inDrawable == &current->GetBorderPart() || &inDrawable == &current->GetTextPart() ||
                 &inDrawable == &current->GetForeground();
    for (const auto& extra : mExtraDrawables)
        shown = shown || &inDrawable == extra.get();
    if (!shown)
        return;
    const juce::Rectangle<float> pixels = inDrawable.GetPixelBounds();
    const IntEdges rounded = RoundOutward(pixels.getX(), pixels.getY(), pixels.getRight(), pixels.getBottom());
    const juce::Rectangle<int> paintArea = GetLocalPaintBounds();
    const IntEdges within{std::max(rounded.mLeft, paintArea.getX()), std::max(rounded.mTop, paintArea.getY()),
                          std::min(rounded.mRight, paintArea.getRight()),
                          std::min(rounded.mBottom, paintArea.getBottom())};
    const juce::Rectangle<int> area = ToRectangle(within);
    if (area.getWidth() > 0 && area.getHeight() > 0)
        repaint(area);
}

// Layout.

void SmartComponent::UpdateDrawableBounds()
{
    const juce::Rectangle<float> bounds(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    ADrawable::SetReferenceBounds(bounds);
    for (const auto& extra : mExtraDrawables)
        extra->SetReferenceBounds(bounds);
}

void SmartComponent::LayoutChildren()
{
    const double width = getWidth();
    const double height = getHeight();
    const double scale = GetScale();
    const double desktopScale = (GetContext() != nullptr ? double(GetContext()->mDesktopScale) : 1.0) * 0.5;
    const juce::ScopedValueSetter<bool> layingOut(mLayingOutChildren, true);
    for (ChildEntry& entry : mChildEntries)
    {
        SmartComponent* child = entry.mChild.get();
        if (child == nullptr)
            continue;
        const ChildEntry::Rect& relative = entry.mRelative;
        const ChildEntry::Rect& unscaled = entry.mUnscaled;
        switch (child->mPlacementMode)
        {
        case kRelative:
            child->setBounds(Place(relative.x, width), Place(relative.y, height), Place(relative.w, width),
                             Place(relative.h, height));
            break;
        case kUIScaled:
            child->setBounds(Place(unscaled.x, scale), Place(unscaled.y, scale), Place(unscaled.w, scale),
                             Place(unscaled.h, scale));
            break;
        case kDesktopScaled:
            child->setBounds(Place(unscaled.x, desktopScale), Place(unscaled.y, desktopScale),
                             Place(unscaled.w, desktopScale), Place(unscaled.h, desktopScale));
            break;
        default:
            break;
        }
    }
    UpdateDrawableBounds();
    SetRotation(mRotation);
    if (mOwnLookAndFeel != nullptr)
        mOwnLookAndFeel->GetScaledFont(GetScale());
    Emit(StandardSignal::HeightChanged, getHeight());
    Emit(StandardSignal::WidthChanged, getWidth());
}

bool SmartComponent::IsBeingLaidOut() const
{
    const SmartComponent* parent = GetSmartParent();
    return parent != nullptr && parent->mLayingOutChildren;
}

void SmartComponent::UpdateRelativePosition()
{
    UpdateRelativePosition(getBounds());
}

void SmartComponent::UpdateRelativePosition(juce::Rectangle<int> inBounds)
{
    if (SmartComponent* parent = GetSmartParent())
        parent->UpdateEntryOf(*this, inBounds);
}

void SmartComponent::SetRotation(float inDegrees)
{
    mRotation = inDegrees;
    if (inDegrees == 0.0f)
    {
        if (!getTransform().isIdentity())
            setTransform(juce::AffineTransform());
        return;
    }
    const juce::Rectangle<int> bounds = getBounds();
    const float centreX = static_cast<float>(bounds.getX() + bounds.getWidth() / 2);
    const float centreY = static_cast<float>(bounds.getY() + bounds.getHeight() / 2);
    setTransform(juce::AffineTransform::rotation(inDegrees * 0.017453294f, centreX, centreY));
}

float SmartComponent::GetScale() const
{
    return GetContext() != nullptr ? GetContext()->mUIScale : 1.0f;
}

juce::Rectangle<int> SmartComponent::GetScaledBounds() const
{
    const float scale = GetScale();
    const juce::Rectangle<int> bounds = getBounds();
    const auto x = float(bounds.getX());
    const auto y = float(bounds.getY());
    return ToRectangle(RoundOutward(x * scale, y * scale, (x + float(bounds.getWidth())) * scale,
                                    (y + float(bounds.getHeight())) * scale));
}

void SmartComponent::UpdateForDisplayScale()
{
    for (ChildEntry& entry : mChildEntries)
        if (entry.mChild != nullptr)
            entry.mChild->UpdateForDisplayScale();
}

void SmartComponent::SetSize(int inWidth, int inHeight)
{
    setBounds(getX(), getY(), inWidth, inHeight);
}

int SmartComponent::GetDistanceToDisplayEdge() const
{
    // localPointToGlobal carries the point through every ancestor's transform.
    const juce::Point<int> origin = localPointToGlobal(juce::Point<int>());
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(origin);
    if (display == nullptr)
        return std::numeric_limits<int>::max();
    return display->userArea.getHeight() - getY();
}

void SmartComponent::SetHeight(int inHeight)
{
    setBounds(getX(), getY(), getWidth(), inHeight);
}

void SmartComponent::SetWidth(int inWidth)
{
    setBounds(getX(), getY(), inWidth, getHeight());
}

void SmartComponent::SetContext(JuceVelmoraLib::VelmoraContext* inContext)
{
    ADrawable::SetContext(inContext);
    mHoverDrawable.SetContext(inContext);
    mDisableDrawable.SetContext(inContext);
    for (const auto& extra : mExtraDrawables)
        extra->SetContext(inContext);
}

// Standard signals.

namespace {

template <class Signature, class Object> boost::signals2::signal<Signature>* StandardSignalOf(const Object& inObject)
{
    const auto* owned = std::get_if<std::unique_ptr<boost::signals2::signal<Signature>>>(&inObject);
    return owned != nullptr ? owned->get() : nullptr;
}

// The signal object of the slot, made on the first request and kept after that, so that
// connections already made to it stay valid.
template <class Signature, class Object> boost::signals2::signal<Signature>* MakeStandardSignal(Object& ioObject)
{
    if (auto* existing = StandardSignalOf<Signature>(ioObject))
        return existing;
    auto created = std::make_unique<boost::signals2::signal<Signature>>();
    auto* signal = created.get();
    ioObject = std::move(created);
    return signal;
}

} // namespace

boost::signals2::signal<void()>* SmartComponent::GetVoidSignal(StandardSignal inSignal) const
{
    return StandardSignalOf<void()>(mStandardSignals[size_t(inSignal)]);
}

boost::signals2::signal<void(int)>* SmartComponent::GetIntSignal(StandardSignal inSignal) const
{
    return StandardSignalOf<void(int)>(mStandardSignals[size_t(inSignal)]);
}

boost::signals2::signal<void(const std::string&)>* SmartComponent::GetStringSignal(StandardSignal inSignal) const
{
    return StandardSignalOf<void(const std::string&)>(mStandardSignals[size_t(inSignal)]);
}

void SmartComponent::Emit(StandardSignal inSignal)
{
    if (auto* signal = GetVoidSignal(inSignal))
        (*signal)();
}

void SmartComponent::Emit(StandardSignal inSignal, int inValue)
{
    if (auto* signal = GetIntSignal(inSignal))
        (*signal)(inValue);
}

void SmartComponent::Emit(StandardSignal inSignal, const std::string& inValue)
{
    if (auto* signal = GetStringSignal(inSignal))
        (*signal)(inValue);
}

bool SmartComponent::RegisterSignalImpl(const std::string& inName)
{
    for (size_t i = 0; i < kStandardSignals.size(); ++i)
    {
        const StandardSignalInfo& info = kStandardSignals[i];
        if (info.mName != inName)
            continue;
        // An object made earlier is registered again rather than replaced.
        StandardSignalObject& object = mStandardSignals[i];
        switch (info.mType)
        {
        case e_void_void:
            RegisterSignal(inName, info.mType, MakeStandardSignal<void()>(object));
            break;
        case e_void_int:
            RegisterSignal(inName, info.mType, MakeStandardSignal<void(int)>(object));
            break;
        default:
            RegisterSignal(inName, info.mType, MakeStandardSignal<void(const std::string&)>(object));
            break;
        }
        return true;
    }
    return mRegisterListener != nullptr && mRegisterListener->onSmartComponentSignalRegistered(this, inName);
}

// Standard slots.

const SlotRow<SmartComponent> SmartComponent::kStandardSlots[] = {
    {"SetImage", &SmartComponent::SetImage},
    {"SetBackgroundImage", &SmartComponent::SetBackgroundImage},
    {"SetBackgroundImageHover", &SmartComponent::SetBackgroundImageHover},
    {"SetBackgroundAndHoverImages", &SmartComponent::SetBackgroundAndHoverImages},
    {"UpdateOnColorChanged", &SmartComponent::UpdateOnColorChanged},
    {"SetText", &SmartComponent::SetTextSlot},
    {"SetTextUpperCase", &SmartComponent::SetTextUpperCase},
    {"SetTextColor", &SmartComponent::SetTextColor},
    {"SetTextDisableColor", &SmartComponent::SetTextDisableColor},
    {"SetBackgroundColor", &SmartComponent::SetBackgroundColor},
    {"SetBorderColor", &SmartComponent::SetBorderColor},
    {"DisplayBorder", &SmartComponent::DisplayBorder},
    {"SetForegroundColor", &SmartComponent::SetForegroundColor},
    {"OpenComponent", &SmartComponent::OpenComponent},
    {"CloseComponent", &SmartComponent::CloseComponent},
    {"OpenComponentVoid", &SmartComponent::OpenComponentVoid},
    {"CloseComponentVoid", &SmartComponent::CloseComponentVoid},
    {"OpenOrCloseVoid", &SmartComponent::OpenOrCloseVoid},
    {"OpenOrClose", &SmartComponent::OpenOrClose},
    {"CloseOrOpen", &SmartComponent::CloseOrOpen},
    {"SetHeight", &SmartComponent::SetHeightSlot},
    {"SetWidth", &SmartComponent::SetWidthSlot},
    {"SimulateMouseClick", &SmartComponent::SimulateMouseClick},
    {"SimulateMouseDown", &SmartComponent::SimulateMouseDown},
    {"SimulateMouseUp", &SmartComponent::SimulateMouseUp},
    {"SimulateMouseHover", &SmartComponent::SimulateMouseHover},
    {"SetEnabled", &SmartComponent::SetEnabled},
    {"SetDisabled", &SmartComponent::SetDisabled},
    {"SetEnabledVoid", &SmartComponent::SetEnabledVoid},
    {"SetDisabledVoid", &SmartComponent::SetDisabledVoid},
    {"SetAlpha", &SmartComponent::SetAlphaSlot},
    {"SetInterceptMouseClick", &SmartComponent::SetInterceptMouseClick},
    {"SetInterceptMouseClickAllowClickOnChildren", &SmartComponent::SetInterceptMouseClickAllowClickOnChildren},
    {"SetNotInterceptMouseClickAllowClickOnChildren", &SmartComponent::SetNotInterceptMouseClickAllowClickOnChildren},
    {"SetUnderlined", &SmartComponent::SetUnderlined},
};

bool SmartComponent::RegisterStandardSlot(const std::string& inName)
{
    return RegisterSlotNamed(*this, kStandardSlots, inName);
}

// ---- Standard slots ----

void SmartComponent::SetImageFromSlot(const char* inAttribute, const std::string& inPath)
{
    if (inPath.empty())
        RemoveImageAttribute(inAttribute);
    else
        SetImageAttribute(inAttribute, inPath, true);
    RepaintPaintArea();
}

void SmartComponent::SetImage(const std::string& inPath)
{
    if (!inPath.empty())
        SetImageStripAttribute("image", inPath);
}

void SmartComponent::SetBackgroundImage(const std::string& inPath)
{
    SetImageFromSlot("bg-image", inPath);
}

void SmartComponent::SetBackgroundImageHover(const std::string& inPath)
{
    SetImageFromSlot("bg-image-hover", inPath);
}

void SmartComponent::SetBackgroundAndHoverImages(const std::string& inPath)
{
    if (inPath.empty())
    {
        RemoveImageAttribute("bg-image");
        RemoveImageAttribute("bg-image-hover");
    }
    else if (SetImageAttribute("bg-image", inPath, true))
        SetImageAttribute("bg-image-hover", inPath, true);
}

void SmartComponent::UpdateOnColorChanged()
{
    RefreshColours();
}

void SmartComponent::SetTextSlot(const std::string& inText)
{
    SetText(inText);
}

void SmartComponent::SetTextUpperCase(const std::string& inText)
{
    std::string upper = inText;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SetText(upper);
}

void SmartComponent::SetTextColor(const std::string& inText)
{
    const juce::Colour colour = ColourFromSlotText(inText);
    SetTextColour(colour);
    RepaintPaintArea();
}

void SmartComponent::SetTextDisableColor(const std::string& inText)
{
    const juce::Colour colour = ColourFromSlotText(inText);
    mDisableDrawable.SetTextColour(colour);
    RepaintPaintArea();
}

void SmartComponent::SetBackgroundColor(const std::string& inText)
{
    const juce::Colour colour = ColourFromSlotText(inText);
    SetBackgroundColour(colour);
    RepaintPaintArea();
}

void SmartComponent::SetBorderColor(const std::string& inText)
{
    const juce::Colour colour = ColourFromSlotText(inText);
    GetBorderPart().SetColour(colour);
    RepaintPaintArea();
}

void SmartComponent::DisplayBorder(int inValue)
{
    SetBorder(inValue > 0);
    RepaintPaintArea();
}

void SmartComponent::SetForegroundColor(const std::string& inText)
{
    const juce::Colour colour = ColourFromSlotText(inText);
    GetForeground().SetColour(colour);
    RepaintPaintArea();
}

void SmartComponent::OpenComponent(const std::string&)
{
    setVisible(true);
}

void SmartComponent::CloseComponent(const std::string&)
{
    setVisible(false);
}

void SmartComponent::OpenComponentVoid()
{
    setVisible(true);
}

void SmartComponent::CloseComponentVoid()
{
    setVisible(false);
}

void SmartComponent::OpenOrCloseVoid()
{
    setVisible(!isVisible());
}

void SmartComponent::OpenOrClose(int inValue)
{
    setVisible(inValue > 0);
}

void SmartComponent::CloseOrOpen(int inValue)
{
    setVisible(inValue <= 0);
}

void SmartComponent::SetHeightSlot(int inValue)
{
    SetHeight(inValue);
}

void SmartComponent::SetWidthSlot(int inValue)
{
    SetWidth(inValue);
}

void SmartComponent::SimulateMouseClick()
{
    SimulateClick();
}

void SmartComponent::SimulateMouseDown()
{
    mouseDown(MakeSimulatedEvent());
}

void SmartComponent::SimulateMouseUp()
{
    mouseUp(MakeSimulatedEvent());
}

void SmartComponent::SimulateMouseHover(int inValue)
{
    const juce::MouseEvent event = MakeSimulatedEvent();
    if (inValue > 0)
        mouseEnter(event);
    else
        mouseExit(event);
    mForcedHover = inValue > 0;
    if (RepaintsOnMouseActivity())
        RepaintPaintArea();
}

void SmartComponent::SetEnabled(int inValue)
{
    setEnabled(inValue > 0);
}

void SmartComponent::SetDisabled(int inValue)
{
    setEnabled(inValue <= 0);
}

void SmartComponent::SetEnabledVoid()
{
    setEnabled(true);
}

void SmartComponent::SetDisabledVoid()
{
    setEnabled(false);
}

void SmartComponent::SetAlphaSlot(int inValue)
{
    SetAlpha(false, static_cast<float>(inValue) / 255.0f);
}

void SmartComponent::SetInterceptMouseClick(int inValue)
{
    setInterceptsMouseClicks(inValue > 0, inValue > 0);
}

void SmartComponent::SetInterceptMouseClickAllowClickOnChildren(int inValue)
{
    setInterceptsMouseClicks(inValue > 0, true);
}

void SmartComponent::SetNotInterceptMouseClickAllowClickOnChildren(int inValue)
{
    setInterceptsMouseClicks(inValue == 0, true);
}

void SmartComponent::SetUnderlined(int inValue)
{
    GetTextPart().SetUnderlined(inValue > 0);
    RepaintPaintArea();
}

std::string SmartComponent::GuardOwnerName() const
{
    const std::string name = getName().toStdString();
    return name.empty() ? Slots::GuardOwnerName() : name;
}

bool SmartComponent::RegisterSlotImpl(const std::string& inName)
{
    if (RegisterStandardSlot(inName))
        return true;
    if (const JuceVelmoraLib::ComponentFXStack* stack = GetFXStack())
    {
        const std::string_view prefix = Names::kActivateComponentFXPrefix;
        for (size_t n = 1; n <= stack->GetEffects().size(); ++n)
        {
            if (inName != std::string(prefix) + std::to_string(n))
                continue;
            RegisterSlot(inName, e_void_int,
                         std::function<void(int)>(
                             [this, index = n - 1](int inValue)
                             {
                                 const JuceVelmoraLib::ComponentFXStack* effects = GetFXStack();
                                 if (effects != nullptr && index < effects->GetEffects().size())
                                 {
                                     JuceVelmoraLib::IComponentFX& effect = *effects->GetEffects()[index];
                                     if (inValue > 0 && !effect.IsOn())
                                         effect.DropCache();
                                     effect.SetOn(inValue > 0);
                                 }
                                 RepaintPaintArea();
                             }));
            return true;
        }
    }
    if (inName == Names::kTooltipDisplayOnlyParamName)
    {
        RegisterSlot(inName, e_void_int,
                     std::function<void(int)>([this](int inValue) { mTooltipParamNameOnly = inValue > 0; }));
        return true;
    }
    if (mRegisterListener != nullptr && mRegisterListener->onSmartComponentSlotRegistered(this, inName))
        return true;
    return RegisterSetAttributeSlot(inName);
}

void SmartComponent::CallSetAttribute(const std::string& inSlotName, const std::string& inAttribute,
                                      const AttributeValue& inValue)
{
    const auto& definitions = GetAttributesMap().GetDefinitions();
    auto definition = definitions.find(inAttribute);
    if (definition == definitions.end())
    {
        VLOG("gui", CLog::kError, "Slot ", inSlotName, ": attribute '", inAttribute, "' not found in component ",
             GetTitle());
        return;
    }
    if (JuceVelmoraLib::HasFlag(definition->second.mFlags, AttributeFlags::ReadOnly))
    {
        VLOG("gui", CLog::kError, "Slot ", inSlotName, ": attribute '", inAttribute, "' is read only in component ",
             GetTitle());
        return;
    }
    // A refused value goes to the slot's caller: the slot's guard logs it.
    definition->second.mSetter(*this, inValue);
}

bool SmartComponent::RegisterSetAttributeSlot(std::string_view inName)
{
    const std::string name(inName);
    if (inName == Names::kSetAttributeDouble)
    {
        RegisterSlot(inName, e_void_string_double,
                     std::function<void(const std::string&, double)>(
                         [this, name](const std::string& inAttribute, double inValue)
                         { CallSetAttribute(name, inAttribute, AttributeValue(inValue)); }));
        return true;
    }
    if (inName == Names::kSetAttributeColor)
    {
        RegisterSlot(inName, e_void_string_string,
                     std::function<void(const std::string&, const std::string&)>(
                         [this, name](const std::string& inAttribute, const std::string& inText)
                         {
                             const juce::Colour colour = ColourFromSlotText(inText);
                             CallSetAttribute(name, inAttribute, AttributeValue(colour));
                         }));
        return true;
    }
    if (inName == Names::kSetAttributeInt)
    {
        RegisterSlot(inName, e_void_string_int,
                     std::function<void(const std::string&, int)>(
                         [this, name](const std::string& inAttribute, int inValue)
                         { CallSetAttribute(name, inAttribute, AttributeValue(int64_t{inValue})); }));
        return true;
    }
    if (inName == Names::kSetAttributeStr)
    {
        RegisterSlot(inName, e_void_string_string,
                     std::function<void(const std::string&, const std::string&)>(
                         [this, name](const std::string& inAttribute, const std::string& inText)
                         { CallSetAttribute(name, inAttribute, AttributeValue::Ref(inText)); }));
        return true;
    }

    if (inName.size() <= 3 || inName.substr(0, 3) != "Set")
        return false;
    const std::string attribute = AttributeNameFromCamelCase(inName.substr(3));
    const auto& definitions = GetAttributesMap().GetDefinitions();
    auto found = definitions.find(attribute);
    if (found == definitions.end())
    {
        VLOG("gui", CLog::kWarning, "Slot ", name, ": attribute '", attribute, "' not found in component '", GetTitle(),
             "'");
        return false;
    }
    const AttributeDef& definition = found->second;
    if (JuceVelmoraLib::HasFlag(definition.mFlags, AttributeFlags::ReadOnly))
    {
        VLOG("gui", CLog::kError, "Slot ", name, ": attribute '", attribute, "' is read only in component '",
             GetTitle(), "'");
        return false;
    }
    // The map is built once and never changes, so the definition outlives every slot.
    const auto set = [this, &definition](const AttributeValue& inValue) { definition.mSetter(*this, inValue); };
    switch (definition.mType)
    {
    case AttributeType::Bool:
    case AttributeType::Int:
    case AttributeType::Unsigned:
        RegisterSlot(inName, e_void_int,
                     std::function<void(int)>([set](int inValue) { set(AttributeValue(int64_t{inValue})); }));
        break;
    case AttributeType::Float:
        RegisterSlot(inName, e_void_double,
                     std::function<void(double)>([set](double inValue) { set(AttributeValue(inValue)); }));
        break;
    case AttributeType::String:
        RegisterSlot(inName, e_void_string,
                     std::function<void(const std::string&)>([set](const std::string& inText)
                                                             { set(AttributeValue::Ref(inText)); }));
        break;
    case AttributeType::Colour:
        RegisterSlot(inName, e_void_string,
                     std::function<void(const std::string&)>([set](const std::string& inText)
                                                             { set(AttributeValue(ColourFromSlotText(inText))); }));
        break;
    }
    return true;
}

namespace {
SmartComponent::MouseWarp& CurrentMouseWarp()
{
    static SmartComponent::MouseWarp sWarp;
    return sWarp;
}

struct WarpThroughCorner
{
    bool mDecided = false;
    bool mOn = false;
};
WarpThroughCorner& CurrentWarpThroughCorner()
{
    static WarpThroughCorner sSwitch;
    return sSwitch;
}
} // namespace

void SmartComponent::DecideMouseWarpThroughCorner(int32_t inHostFamily)
{
    WarpThroughCorner& corner = CurrentWarpThroughCorner();
    if (corner.mDecided)
        return;
    corner.mDecided = true;
    corner.mOn = inHostFamily == 2;
}

void SmartComponent::WarpMouseCursor(const juce::MouseEvent& inEvent, juce::Point<int> inScreenPosition,
                                     bool inUsePosition)
{
    if (const auto& warp = CurrentMouseWarp())
    {
        warp(inEvent, inScreenPosition, inUsePosition);
        return;
    }
    auto source = inEvent.source;
    source.enableUnboundedMouseMovement(false);
    // Positions are the toolkit's logical ones: it applies its global scale factor itself.
    if (CurrentWarpThroughCorner().mOn)
        juce::Desktop::setMousePosition({-1, -1});
    juce::Desktop::setMousePosition(inUsePosition ? inScreenPosition : inEvent.getMouseDownScreenPosition());
}

SmartComponent::MouseWarp SmartComponent::SetMouseWarp(MouseWarp inWarp)
{
    return std::exchange(CurrentMouseWarp(), std::move(inWarp));
}

} // namespace Velmora::DeclarativeUI
