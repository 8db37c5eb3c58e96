#include "jucevelmoralib/src/DeclarativeUI/RootViews.h"

#include "jucevelmoralib/src/Debug/DebugWindow.h"
#include "jucevelmoralib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelmoralib/src/Preset/IPresetManager.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace Velmora::DeclarativeUI {

namespace {

namespace fs = std::filesystem;

// Whether the path, made absolute and normal, lies below the folder.
bool IsInside(const fs::path& inPath, const fs::path& inFolder)
{
    const fs::path path = fs::absolute(inPath).lexically_normal();
    const fs::path folder = fs::absolute(inFolder).lexically_normal();
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

bool IsWebAddress(const std::string& inUrl)
{
    const auto lower = juce::String(inUrl).toLowerCase();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

} // namespace

// ---- ViewComp ----

ViewComp::ViewComp(const std::string& inName) : SmartComponent(inName), mUrlOpener(&ViewComp::OpenWithDesktop)
{
    RegisterSignal<void()>("GuiWillRebuild", e_void_void, &mGuiWillRebuild);
    // 0 enables the frames, anything else stops them.
    RegisterSlot<void(int)>("SetOpenGLRendering", e_void_int,
                            [this](int inValue) { mRenderingEnabled.store(inValue == 0, std::memory_order_release); });
    mContext.mRootComponent = this;
    SetContext(&mContext);
    SetBackgroundColour(juce::Colour(0xEE2A2A2Au));
    setOpaque(true);
}

ViewComp::~ViewComp()
{
    SetContext(nullptr);
}

void ViewComp::SetBaseView(BaseView* inBaseView)
{
    mBaseView = inBaseView;
    if (mBaseView == nullptr)
        return;
    setVisible(true);
    mBaseView->addAndMakeVisible(this, -1);
    setBounds(0, 0, getWidth(), getHeight());
    FitBaseView();
    UIBuilder* builder = mBaseView->GetBuilder();
    if (builder != nullptr && !builder->GetLastError().empty())
    {
        ShowLoadingError(builder->GetLastError());
        mBaseView->SetGuiLoaded(false);
        return;
    }
    mBaseView->SetGuiLoaded(true);
}

void ViewComp::ShowLoadingError(const std::string& /*inError*/)
{
    juce::Component::SafePointer<ViewComp> self(this);
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::InfoIcon, "Error while loading the plugin interface",
                                       "Something went wrong, we strongly recommend you to reinstall the product.",
                                       "Reinstall", "Cancel", nullptr,
                                       juce::ModalCallbackFunction::create(
                                           [self](int inResult)
                                           {
                                               if (inResult != 0 && self != nullptr)
                                                   self->Reinstall();
                                           }));
}

bool ViewComp::Reinstall()
{
    if (mBaseView == nullptr || mBaseView->GetBuilder() == nullptr)
        return true;
    nlohmann::json info;
    if (!mBaseView->GetBuilder()->GetPresetManager().GetProductInformation(info, 13) || !info.is_object())
        return true;
    const auto url = info.find("ResourcesUrl");
    if (url == info.end() || !url->is_string())
        return true;
    const std::string text = url->get<std::string>();
    // The address comes from installed data; only web pages are handed to the desktop.
    if (text.empty())
        return true;
    if (!IsWebAddress(text))
    {
        VLOG_AT("gui", CLog::kWarning, "Reinstall address refused, not a web address: ", text);
        return true;
    }
    if (mUrlOpener)
        mUrlOpener(text);
    return true;
}

bool ViewComp::OpenWithDesktop(const std::string& inUrl)
{
    juce::ChildProcess process;
    return process.start(juce::StringArray{"xdg-open", juce::String(inUrl)}, 0);
}

void ViewComp::FitBaseView()
{
    if (mBaseView != nullptr)
        mBaseView->setBounds(0, 0, getWidth(), getHeight());
}

void ViewComp::resized()
{
    SmartComponent::resized();
    if (mReferenceWidth == 0.0f)
        mReferenceWidth = static_cast<float>(getWidth());
    // The base view always takes the view's size: the host window follows the base view.
    FitBaseView();
}

void ViewComp::paintOverChildren(juce::Graphics& ioGraphics)
{
    SmartComponent::paintOverChildren(ioGraphics);
    if (!mRepaintHighlight)
        return;
    auto& random = juce::Random::getSystemRandom();
    ioGraphics.setColour(juce::Colour::fromHSV(random.nextFloat(), 0.7f, 0.7f, 64.0f / 255.0f));
    ioGraphics.fillAll();
}

// ---- BaseView ----

BaseView::BaseView(UIBuilder* inBuilder, ViewComp* inViewComp, bool inGuiLoaded)
    : SmartComponent("JUCE_BASE_VIEW"), mViewComp(inViewComp), mBuilder(inBuilder), mGuiLoaded(inGuiLoaded)
{
    VLOG("gui", CLog::kNotice, "CTOR BaseView");
    if (mBuilder != nullptr)
        mBuilder->SetBaseView(this);
    ReadWatchedFiles();
}

BaseView::~BaseView()
{
    mRebuildHelper.stopTimer();
    if (mBuilder != nullptr && mBuilder->GetBaseView() == this)
        mBuilder->SetBaseView(nullptr);
    VLOG("gui", CLog::kNotice, "DTOR BaseView");
}

void BaseView::SetGuiLoaded(bool inLoaded)
{
    mGuiLoaded = inLoaded;
    repaint();
}

void BaseView::ReadWatchedFiles()
{
    const fs::path file = fs::path(Resources::GetInstance().GetResourcesFolder()) / "tmp" / "xml_files.txt";
    std::ifstream stream(file);
    if (!stream)
        return;
    try
    {
        std::string line;
        while (std::getline(stream, line))
        {
            const size_t separator = line.find(';');
            if (separator == std::string::npos || separator == 0 || separator + 1 == line.size())
                continue;
            mWatched[line.substr(0, separator)].insert(line.substr(separator + 1));
        }
    }
    catch (const std::exception& inError)
    {
        VLOG("Error while reading xml_files.txt", CLog::kError, inError.what());
    }
}

void BaseView::RefreshCopiedXmlFiles()
{
    const fs::path resources = Resources::GetInstance().GetResourcesFolder();
    for (const auto& [source, destinations] : mWatched)
        for (const std::string& destination : destinations)
        {
            if (resources.empty() || !IsInside(source, resources) || !IsInside(destination, resources))
            {
                VLOG("Error while copying xml file ", CLog::kError, source, " to ", destination,
                     " refused: outside the resources folder");
                continue;
            }
            try
            {
                std::error_code error;
                fs::remove(destination, error);
                if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
                    throw fs::filesystem_error("remove", destination, error);
                fs::copy_file(source, destination);
            }
            catch (const std::exception& inError)
            {
                VLOG("Error while copying xml file ", CLog::kError, source, " to ", destination, inError.what());
            }
        }
}

void BaseView::RequestRebuild()
{
    RefreshCopiedXmlFiles();
    ScheduleRebuild();
}

void BaseView::ScheduleRebuild()
{
    if (mViewComp != nullptr)
        mViewComp->EmitGuiWillRebuild();
    mRebuildHelper.mTarget = this;
    mRebuildHelper.startTimer(200);
}

void BaseView::RebuildHelper::timerCallback()
{
    stopTimer();
    BaseView* target = mTarget;
    if (target == nullptr)
        return;
    UIBuilder* builder = target->GetBuilder();
    if (builder == nullptr)
    {
        target->Rebuild();
        return;
    }
    const Debug::DebugWindow* window = builder->GetDebugWindow();
    const bool reopen = window != nullptr;
    const juce::Rectangle<int> bounds = reopen ? window->getBounds() : juce::Rectangle<int>();
    if (reopen)
        builder->ToggleDebugWindow(false);
    target->Rebuild();
    if (reopen && target->GetBuilder() != nullptr)
    {
        target->GetBuilder()->OpenDebugWindow(false);
        if (Debug::DebugWindow* reopened = target->GetBuilder()->GetDebugWindow())
            reopened->setBounds(bounds);
        if (target->isShowing())
            target->grabKeyboardFocus();
    }
}

void BaseView::paintOverChildren(juce::Graphics& ioGraphics)
{
    SmartComponent::paintOverChildren(ioGraphics);
    if (mGuiLoaded)
        return;
    const int w = getWidth();
    const int h = getHeight();
    ioGraphics.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x80)));
    ioGraphics.fillAll();
    const juce::Rectangle<int> panel(w / 4, h / 4, w / 2, h / 2);
    ioGraphics.setColour(juce::Colours::black);
    ioGraphics.fillRect(panel);
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.drawRect(panel.toFloat(), 1.0f);
    ioGraphics.drawText("Unexpected error on gui loading", juce::Rectangle<int>(w / 4, h / 4, w / 2, h / 8),
                        juce::Justification::centred);
    const std::string text = mBuilder != nullptr ? mBuilder->GetLastError() : std::string("Unkwown error");
    ioGraphics.drawMultiLineText(text, w / 4 + w / 16, h / 4 + h / 8, w / 2 - w / 8, juce::Justification::left);
}

void BaseView::UpdateForDisplayScale()
{
    SmartComponent::UpdateForDisplayScale();
    if (mBuilder != nullptr)
        mBuilder->UpdateImageResolution();
    repaint();
}

} // namespace Velmora::DeclarativeUI
