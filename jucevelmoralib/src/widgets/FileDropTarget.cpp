#include "jucevelmoralib/src/widgets/FileDropTarget.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/FileDropTarget.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kSource = VELMORA_LOCATION;
constexpr std::regex::flag_type kRegexFlags = std::regex::ECMAScript | std::regex::icase;

enum class ItemKind
{
    kNotFound,
    kFile,
    kFolder,
    kRefused, // another type, or one the file system would not tell
};

ItemKind KindOf(const std::string& inPath)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(inPath, error);
    switch (status.type())
    {
    case std::filesystem::file_type::not_found:
        return ItemKind::kNotFound;
    case std::filesystem::file_type::regular:
        return error ? ItemKind::kRefused : ItemKind::kFile;
    case std::filesystem::file_type::directory:
        return error ? ItemKind::kRefused : ItemKind::kFolder;
    default:
        return ItemKind::kRefused;
    }
}

} // namespace

FileDropTarget::FileDropTarget(const std::string& inName, FileDropTargetAttributes inAttributes)
    : SmartComponentOver(inName), FileDropTargetAttributes(std::move(inAttributes))
{
    RegisterSignal("FileDropped", DeclarativeUI::e_void_string, &mDropped);
    RegisterSignal("FileDroppedCoords", DeclarativeUI::e_void_string_int_int, &mDroppedWithPosition);
    RegisterSignal("FileDroppedVoid", DeclarativeUI::e_void_void, &mDrop);
    RegisterSignal("MultipleFilesDropped", DeclarativeUI::e_void_string, &mAllPaths);
}

FileDropTarget::~FileDropTarget() = default;

std::string FileDropTarget::WildcardToRegex(const std::string& inWildcard)
{
    static constexpr std::string_view kSpecial = "$()*+./;?[\\]^";
    std::string pattern;
    pattern.reserve(inWildcard.size() * 2);
    for (const char c : inWildcard)
    {
        if (kSpecial.find(c) == std::string_view::npos)
            pattern += c;
        else if (c == '*')
            pattern += ".*";
        else if (c == ';')
            pattern += '|';
        else if (c == '?')
            pattern += '.';
        else
        {
            pattern += '\\';
            pattern += c;
        }
    }
    return pattern;
}

std::regex FileDropTarget::CompileFilter(const std::string& inPattern)
{
    // The library reads the numbers of back-references and repetition counts into a long without a
    // bound: longer ones are refused here.
    const auto digitsAt = [&](size_t inAt)
    {
        size_t digits = 0;
        while (inAt + digits < inPattern.size() && std::isdigit(static_cast<unsigned char>(inPattern[inAt + digits])))
            ++digits;
        return digits;
    };
    bool inBraces = false;
    for (size_t i = 0; i < inPattern.size(); ++i)
    {
        const char c = inPattern[i];
        if (c == '\\')
        {
            if (digitsAt(i + 1) > 3)
                throw std::regex_error(std::regex_constants::error_backref);
            ++i;
        }
        else if (c == '{')
            inBraces = true;
        else if (c == '}')
            inBraces = false;
        else if (inBraces && digitsAt(i) > 3)
            throw std::regex_error(std::regex_constants::error_badbrace);
    }
    return std::regex(inPattern, kRegexFlags);
}

std::unique_ptr<FileDropTarget> FileDropTarget::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    FileDropTargetAttributes attributes;
    attributes.mAcceptFile = reader.Flag("accept-file", true);
    attributes.mAcceptFolder = reader.Flag("accept-folder", false);
    attributes.mAcceptMultiple = reader.Flag("accept-multiple", false);
    attributes.mUseBackgroundColour = reader.Flag("use-bg-color", false);
    attributes.mUseOpenGLOverlay = reader.Flag("use-opengl-overlay", false);
    const std::string wildcard = reader.Text("wildcard");
    const std::string regex = reader.Text("regex");
    if (const auto colour = reader.Colour("fg-color-drag"))
        attributes.mDragColour = *colour;
    attributes.mDragText = reader.Text("drag-text");

    if (!wildcard.empty() && !regex.empty())
        throw CException("filedroptarget: pattern and regex are mutually exclusive.", kSource, 167);
    if (!regex.empty())
    {
        try
        {
            attributes.mFilter = CompileFilter(regex);
        }
        catch (const std::regex_error& inError)
        {
            throw CException("Bad regex in filedroptarget: \"" + regex + "\" : " + inError.what(), kSource, 173);
        }
    }
    else if (!wildcard.empty())
    {
        try
        {
            attributes.mFilter = CompileFilter(WildcardToRegex(wildcard));
        }
        catch (const std::regex_error& inError)
        {
            throw CException("Bad wildcard in filedroptarget: \"" + wildcard + "\" : " + inError.what(), kSource, 180);
        }
    }
    return std::make_unique<FileDropTarget>(inName, std::move(attributes));
}

bool FileDropTarget::AcceptsPaths(const FileDropTargetAttributes& inAttributes, const juce::StringArray& inPaths)
{
    if (!inAttributes.mAcceptFile && !inAttributes.mAcceptFolder)
        return false;
    if (!inAttributes.mAcceptMultiple && inPaths.size() > 1)
        return false;
    for (const juce::String& text : inPaths)
    {
        const std::string path = text.toStdString();
        const ItemKind kind = KindOf(path);
        if (kind == ItemKind::kRefused)
            return false;
        if (!inAttributes.mAcceptFolder && kind != ItemKind::kFile)
            return false;
        if (!inAttributes.mAcceptFile && kind != ItemKind::kFolder)
            return false;
        // The whole path must match; a regex that cannot finish its search refuses.
        if (kind == ItemKind::kFile && inAttributes.mFilter)
        {
            try
            {
                if (!std::regex_match(path, *inAttributes.mFilter))
                    return false;
            }
            catch (const std::regex_error&)
            {
                return false;
            }
        }
    }
    return true;
}

juce::Colour FileDropTarget::ReplacedColour(const DeclarativeUI::SmartComponent& inComponent) const
{
    return mUseBackgroundColour ? inComponent.GetBackground().GetColour() : inComponent.GetForeground().GetColour();
}

void FileDropTarget::SetReplacedColour(DeclarativeUI::SmartComponent& ioComponent, juce::Colour inColour) const
{
    if (mUseBackgroundColour)
        ioComponent.GetBackground().SetColour(inColour);
    else
        ioComponent.GetForeground().SetColour(inColour);
}

void FileDropTarget::InitAfterBuild()
{
    SmartComponentOver::InitAfterBuild();
    mSavedColour = ReplacedColour(*this);
    mSavedText = GetText();
    if (!mUseOpenGLOverlay)
    {
        mOverlay = nullptr;
        return;
    }
    auto overlay = std::make_unique<OpenGLRenderedSmartComponent>(getName().toStdString() + "_OpenGLOverlay");
    overlay->CopyAttributesFrom(*this);
    if (const auto* effects = GetFXStack())
        effects->CopyTo(*overlay);
    // A child covers its parent, whatever bounds the copied attributes carried.
    overlay->setBounds(0, 0, getWidth(), getHeight());
    SetReplacedColour(*overlay, mDragColour);
    overlay->SetText(mDragText);
    addChildComponent(overlay.get());
    overlay->toFront(false);
    mOverlay = AddSmartChild(std::move(overlay));
    mOverlay->setVisible(false);
}

bool FileDropTarget::isInterestedInFileDrag(const juce::StringArray& inPaths)
{
    if (isCurrentlyBlockedByAnotherModalComponent())
        return false;
    return AcceptsPaths(*this, inPaths);
}

void FileDropTarget::fileDragEnter(const juce::StringArray&, int, int)
{
    if (mUseOpenGLOverlay)
    {
        if (mOverlay != nullptr)
            mOverlay->setVisible(true);
        return;
    }
    SetReplacedColour(*this, mDragColour);
    SetText(mDragText);
    repaint();
}

void FileDropTarget::fileDragExit(const juce::StringArray&)
{
    if (mUseOpenGLOverlay)
    {
        if (mOverlay != nullptr)
            mOverlay->setVisible(false);
        return;
    }
    SetReplacedColour(*this, mSavedColour);
    SetText(mSavedText);
    repaint();
}

void FileDropTarget::filesDropped(const juce::StringArray& inPaths, int inX, int inY)
{
    fileDragExit(inPaths);
    std::string all;
    for (int i = 0; i < inPaths.size(); ++i)
    {
        const std::string path = inPaths[i].toStdString();
        mDropped(path);
        mDroppedWithPosition(path, inX, inY);
        if (i > 0)
            all += ';';
        all += path;
    }
    mDrop();
    mAllPaths(all);
}

} // namespace Velmora::JuceVelmoraLib
