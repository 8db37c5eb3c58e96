#pragma once

// The sample browsers' tests: sample trees in a temporary folder, a samples manager that only gives
// that folder, data parameters that tell their views of every notified write (as the edit
// controller's do), and GUI descriptions built under a root with the shared "MessagePopup", each
// list inside a zoomable container.

#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/samples/NewSampleBrowser.h"
#include "jucevelmoralib/src/widgets/samples/SampleBrowser.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolderExplorer.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/widgets/actions/LinkActionTestSupport.h"

#include "wrapperlib/src/Params/ISamplesManager.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/PermissionOverride.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Velmora::Testing {

class RootOnlySamplesManager : public WrapperLib::ISamplesManager
{
public:
    std::string GetFactorySamplesFolder() const override { return mFolder; }
    SampleStatus SetSamplePath(const std::string&, uint32_t, bool) override { return kSuccess; }
    const std::vector<uint32_t>& GetSampleParameters() const override { return mParams; }
    std::vector<std::string> GetSampleExtensions() const override { return {".wav"}; }
    AudioSample GetAudioSample(uint32_t) const override { return EmptyAudioSample(); }
    SampleStatus ResolveSamplePath(const AudioSample&, std::string& outPath) const override
    {
        outPath.clear();
        return kInternalError;
    }

    std::string mFolder;
    std::vector<uint32_t> mParams;
};

// Data writes tell the view too.
class NotifyingDataController : public NotifyingParameterController
{
public:
    NotifyingDataController(uint32_t inId, FakeParameterGenerator& ioOwner, DeclarativeUI::IViewControlled* inView)
        : NotifyingParameterController(inId, ioOwner, inView), mView(inView)
    {
    }
    void SetDataValue(const void* inData, size_t inSize, bool inNotify) override
    {
        FakeParameterController::SetDataValue(inData, inSize, inNotify);
        if (mView != nullptr && inNotify)
            mView->OnParamChanged(GetId());
    }

private:
    DeclarativeUI::IViewControlled* mView;
};

class SampleBrowserBuilder : public PopupBuilder
{
public:
    using PopupBuilder::PopupBuilder;
    std::unique_ptr<DeclarativeUI::IParameterController> CreateController(
        uint32_t inId, DeclarativeUI::SmartComponent*, DeclarativeUI::IViewControlled* inView) override
    {
        return std::make_unique<NotifyingDataController>(inId, generator, inView);
    }
};

// A list as the content of a zoomable container of the given size (the list's title names it).
inline std::string InZoomable(const std::string& inList, int inWidth = 200, int inHeight = 300)
{
    static int sCount = 0;
    const size_t start = inList.find("title=\"") + 7;
    const std::string title = inList.substr(start, inList.find('"', start) - start);
    return "<zoomablecomponent title=\"zoom" + std::to_string(++sCount) + "\" x=\"0\" y=\"0\" w=\"" +
           std::to_string(inWidth) + "\" h=\"" + std::to_string(inHeight) + "\" attached_comp=\"" + title + "\">" +
           inList + "</zoomablecomponent>";
}

// The components rendered one beside the other, 10 pixels apart, on a dark ground.
inline juce::Image SideBySide(const std::vector<juce::Component*>& inComponents)
{
    std::vector<juce::Image> images;
    int width = 0;
    int height = 1;
    for (auto* component : inComponents)
    {
        images.push_back(RenderComponent(*component));
        width += images.back().getWidth() + 10;
        height = std::max(height, images.back().getHeight());
    }
    juce::Image picture(juce::Image::ARGB, std::max(width, 1), height, true);
    juce::Graphics graphics(picture);
    graphics.fillAll(juce::Colour(0xFF202020u));
    int x = 0;
    for (const auto& image : images)
    {
        graphics.drawImageAt(image, x, 0);
        x += image.getWidth() + 10;
    }
    return picture;
}

// A folder with mode 000 until the object goes. Root lists it anyway: Denied tells whether the
// calling thread's file rights (see ScopedUserFileRights) really keep it out.
class UnlistableFolder
{
public:
    explicit UnlistableFolder(std::filesystem::path inPath) : mPath(std::move(inPath))
    {
        std::filesystem::permissions(mPath, std::filesystem::perms::none);
    }
    ~UnlistableFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, ignored);
    }
    UnlistableFolder(const UnlistableFolder&) = delete;
    UnlistableFolder& operator=(const UnlistableFolder&) = delete;

    bool Denied() const { return ::faccessat(AT_FDCWD, mPath.c_str(), R_OK, AT_EACCESS) != 0; }

private:
    std::filesystem::path mPath;
};

class SampleBrowserFixture : public PopupFixtureWith<SampleBrowserBuilder>
{
protected:
    SampleBrowserFixture()
    {
        root.setSize(400, 400);
        manager.mFolder = samples.Path().string();
        builder.GetShared().mSamplesManager = static_cast<WrapperLib::ISamplesManager*>(&manager);
        builder.generator.mStoreWrites = true;
        JuceVelmoraLib::SampleFolders::SetSoundDesignModeForTests(false);
    }
    ~SampleBrowserFixture() override { JuceVelmoraLib::SampleFolders::SetSoundDesignModeForTests(std::nullopt); }

    // With the shared popup first.
    void Build(const std::string& inXml) { PopupFixtureWith::Build(MessagePopupXml() + inXml); }
    std::string BuildError(const std::string& inXml) { return PopupFixtureWith::BuildError(MessagePopupXml() + inXml); }

    // A file (its folders made) below the sample root, or at an absolute path.
    std::string File(const std::string& inPath, const std::string& inContent = "RIFF")
    {
        const std::filesystem::path path = inPath.front() == '/' ? std::filesystem::path(inPath) : samples / inPath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << inContent;
        return path.string();
    }
    std::string Folder(const std::string& inPath)
    {
        const std::filesystem::path path = inPath.front() == '/' ? std::filesystem::path(inPath) : samples / inPath;
        std::filesystem::create_directories(path);
        return path.string();
    }
    std::string Root() const { return samples.Path().string(); }

    FakeParameter& DataParam(uint32_t inId, const std::string& inValue = {})
    {
        auto& param = builder.generator.mParams[inId] = FakeParameter("p" + std::to_string(inId), {}, 0.0f, 0.0f, 1024);
        param.mData.assign(inValue.begin(), inValue.end());
        return param;
    }
    std::string DataOf(uint32_t inId) const
    {
        const auto& data = builder.generator.mParams.at(inId).mData;
        return {data.begin(), data.end()};
    }
    JuceVelmoraLib::IMessagePopup& Popup() { return Get<JuceVelmoraLib::MessagePopup>("MessagePopup"); }
    std::string PopupMessage() { return Popup().mMessage->GetText(); }
    // Clicks popup button 1 ("Ok") or 2 ("Cancel").
    void ClickPopupButton(int inButton)
    {
        auto* button = builder.GetComponent("MessagePopup Buttons " + std::to_string(inButton));
        ASSERT_NE(button, nullptr);
        Popup().OnComponentClicked(button);
    }

    // The names of a list's rows, as file names.
    template <class List> static std::vector<std::string> Names(const List& inList)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < inList.GetItemCount(); ++i)
            names.push_back(std::filesystem::path(inList.GetItemBase(i)->getName().toStdString()).filename().string());
        return names;
    }

    // The row whose file name is the name, or null.
    template <class List> static DeclarativeUI::SmartComponent* Row(const List& inList, const std::string& inName)
    {
        for (size_t i = 0; i < inList.GetItemCount(); ++i)
            if (std::filesystem::path(inList.GetItemBase(i)->getName().toStdString()).filename() == inName)
                return inList.GetItemBase(i);
        return nullptr;
    }

    template <class Signature>
    static void Connect(DeclarativeUI::SmartComponent& ioSource, const std::string& inName,
                        std::function<Signature> inReceiver)
    {
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(ioSource.GetSignal(inName, info)) << inName;
        boost::any_cast<boost::signals2::signal<Signature>*>(info.value)->connect(std::move(inReceiver));
    }

    static juce::KeyPress Key(int inCode) { return juce::KeyPress(inCode); }

    TempFolder samples{"samples"};
    RootOnlySamplesManager manager;
};

} // namespace Velmora::Testing
