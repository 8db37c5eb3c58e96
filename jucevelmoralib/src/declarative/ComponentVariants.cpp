#include "jucevelmoralib/src/declarative/ComponentVariants.h"

#include "jucevelmoralib/src/declarative/graphics/DrawableImage.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableLine.h"

#include "basictools/CException.h"

namespace Velmora::JuceVelmoraLib {

MouseEnterGroup::MouseEnterGroup(juce::Component& inComponent) : mComponent(&inComponent), mHelper(*this)
{
    inComponent.addMouseListener(&mHelper, true);
}

MouseEnterGroup::~MouseEnterGroup()
{
    mHelper.cancelPendingUpdate();
    if (mComponent != nullptr)
        mComponent->removeMouseListener(&mHelper);
}

void MouseEnterGroup::Record(bool inInside, const juce::MouseEvent& inEvent)
{
    mInside = inInside;
    if (mComponent != nullptr)
        mLastEvent.emplace(inEvent.getEventRelativeTo(mComponent.getComponent()));
    else
        mLastEvent.emplace(inEvent);
    mHelper.triggerAsyncUpdate();
}

void MouseEnterGroup::Update()
{
    if (mInside == mNotifiedInside || !mLastEvent)
        return;
    mNotifiedInside = mInside;
    const juce::MouseEvent event = *mLastEvent;
    if (mInside)
        OnMouseEnterGroup(event);
    else
        OnMouseExitGroup(event);
}

std::unique_ptr<IDrawable> CopyDrawable(const IDrawable* inDrawable)
{
    if (inDrawable == nullptr)
        return nullptr;
    // An image drawable is also a composite one: it is asked first.
    if (const auto* image = dynamic_cast<const DrawableImage*>(inDrawable))
        return std::make_unique<DrawableImage>(*image);
    if (const auto* composite = dynamic_cast<const ADrawable*>(inDrawable))
        return std::make_unique<ADrawable>(*composite);
    if (const auto* line = dynamic_cast<const DrawableLine*>(inDrawable))
        return std::make_unique<DrawableLine>(*line);
    throw CException("Can't copy drawable " + inDrawable->GetTitle() + ": Unknown drawable type.", "CopyDrawable",
                     __LINE__);
}

} // namespace Velmora::JuceVelmoraLib

namespace Velmora::DeclarativeUI {

namespace {

template <class Signature>
void RegisterKept(Signals& ioRegistry, const std::string& inName, SignalType inType,
                  std::unique_ptr<boost::signals2::signal<Signature>>& ioSignal)
{
    if (ioSignal == nullptr)
        ioSignal = std::make_unique<boost::signals2::signal<Signature>>();
    ioRegistry.RegisterSignal(inName, inType, ioSignal.get());
}

} // namespace

bool GroupSignals::Register(Signals& ioRegistry, const std::string& inName)
{
    if (inName == mEnterName)
        RegisterKept(ioRegistry, inName, e_void_void, mEnter);
    else if (inName == mExitName)
        RegisterKept(ioRegistry, inName, e_void_void, mExit);
    else if (inName == mOverName)
        RegisterKept(ioRegistry, inName, e_void_int, mOver);
    else
        return false;
    return true;
}

void GroupSignals::Entered()
{
    if (mEnter != nullptr)
        (*mEnter)();
    if (mOver != nullptr)
        (*mOver)(1);
}

void GroupSignals::Left()
{
    if (mExit != nullptr)
        (*mExit)();
    NotOver();
}

void GroupSignals::NotOver()
{
    if (mOver != nullptr)
        (*mOver)(0);
}

void SmartComponentOver::PaintBackground(juce::Graphics&)
{
}

void SmartComponentOver::PaintSelectionOverlay(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    SmartComponent::PaintSelectionOverlay(ioGraphics);
}

SmartComponentMouseGroup::SmartComponentMouseGroup(const std::string& inName)
    : SmartComponent(inName), JuceVelmoraLib::MouseEnterGroup(static_cast<juce::Component&>(*this))
{
}

bool SmartComponentMouseGroup::RegisterSignalImpl(const std::string& inName)
{
    return mSignals.Register(*this, inName) || SmartComponent::RegisterSignalImpl(inName);
}

bool SmartComponentMouseGroup::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "DisableMouseEvents")
        return SmartComponent::RegisterSlotImpl(inName);
    // 0 enables, any other value disables.
    RegisterSlot<void(int)>(inName, e_void_int, [this](int inValue) { mMouseEventsEnabled = inValue == 0; },
                            getName().toStdString());
    return true;
}

void SmartComponentMouseGroup::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    mSignals.NotOver();
}

void SmartComponentMouseGroup::OnMouseEnterGroup(const juce::MouseEvent&)
{
    if (mMouseEventsEnabled)
        mSignals.Entered();
}

void SmartComponentMouseGroup::OnMouseExitGroup(const juce::MouseEvent&)
{
    if (mMouseEventsEnabled)
        mSignals.Left();
}

bool DropComponentMouseGroup::RegisterSignalImpl(const std::string& inName)
{
    return mSignals.Register(*this, inName) || SmartComponent::RegisterSignalImpl(inName);
}

void DropComponentMouseGroup::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    mSignals.NotOver();
}

void DropComponentMouseGroup::itemDragEnter(const SourceDetails&)
{
    if (mDragOver)
        return;
    mDragOver = true;
    mSignals.Entered();
}

void DropComponentMouseGroup::itemDragExit(const SourceDetails& inDetails)
{
    // The container reports the real leaving at (0, 0); other exits are passing through children.
    if (!mDragOver || inDetails.localPosition != juce::Point<int>())
        return;
    mDragOver = false;
    mSignals.Left();
}

} // namespace Velmora::DeclarativeUI
