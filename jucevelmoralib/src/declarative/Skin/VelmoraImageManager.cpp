#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/stlutils/Numbers.h"

#include <filesystem>
#include <new>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Skin/VelmoraImageManager.cpp"

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = "gui";
constexpr std::string_view kSizeVariable = "__SIZE__";
constexpr std::string_view kSharedVariable = "__SHARED__";
constexpr std::string_view kStripExtension = ".astr";
constexpr int64_t kStripHeaderSize = 20;

// The lines the error messages name: skins' authors know them, so they stay put when this file changes.
constexpr int kDrawableLine = 231;
constexpr int kStripFrameLine = 270;
constexpr int kStripRegisterLine = 373;

template <class... Pieces> void LogErrorAt(int inLine, std::string_view inFunction, const Pieces&... inPieces)
{
    CLog& log = CLog::GetInstance();
    if (log.IsEnabled(kCategory, CLog::kError))
        log.LogWithLocation(kCategory, CLog::kError, VELMORA_FILE, inLine, inFunction, inPieces...);
}

bool IsDirectPath(std::string_view inPath) noexcept
{
    return !inPath.empty() && (inPath.front() == '/' || inPath.front() == '~');
}

// The text without a trailing frame selector "[n]".
std::string_view WithoutFrameSelector(std::string_view inText) noexcept
{
    if (!inText.ends_with(']'))
        return inText;
    const size_t open = inText.rfind('[');
    return open == std::string_view::npos ? inText : inText.substr(0, open);
}

std::string CurrentFolder()
{
    std::error_code error;
    return fs::current_path(error).string();
}

uint32_t LittleEndian32(const uint8_t* inBytes) noexcept
{
    return uint32_t{inBytes[0]} | uint32_t{inBytes[1]} << 8 | uint32_t{inBytes[2]} << 16 | uint32_t{inBytes[3]} << 24;
}

// The file opened for reading; a relative path is taken in the working folder, as the system's own
// file calls would. Null for a path the toolkit cannot name.
std::string Absolute(const std::string& inPath)
{
    return inPath.front() == '/' ? inPath : JoinPath(CurrentFolder(), inPath);
}

std::unique_ptr<juce::FileInputStream> OpenFile(const std::string& inPath)
{
    if (inPath.empty())
        return nullptr;
    const std::optional<juce::File> file = ToJuceFile(Absolute(inPath));
    if (!file)
        return nullptr;
    return std::make_unique<juce::FileInputStream>(*file);
}

// Whether the relative text names a file of the working folder.
bool IsInWorkingFolder(const std::string& inRelative)
{
    std::error_code error;
    return fs::is_regular_file(fs::path(CurrentFolder()) / inRelative, error);
}

const juce::Image& NullImage()
{
    static const juce::Image null;
    return null;
}

} // namespace

VelmoraImageManager::VelmoraImageManager()
{
    mImages.max_load_factor(1.0f);
    mStrips.max_load_factor(1.0f);
}

VelmoraImageManager::~VelmoraImageManager() = default;

std::string VelmoraImageManager::ResolvePathVariables(std::string_view inText) const
{
    return ResolveConstant(inText, mPathVariables);
}

std::string VelmoraImageManager::FindImageFile(std::string_view inKey, bool inQuiet) const
{
    const std::string resolved(WithoutFrameSelector(ResolvePathVariables(inKey)));
    if (IsDirectPath(resolved))
        return ExpandHomeFolder(resolved);
    if (IsInWorkingFolder(resolved))
        return JoinPath(CurrentFolder(), resolved);
    std::string found;
    // Found nowhere: the text itself, which names no file, so that nothing loads from it.
    if (!Resources::GetInstance().FindFile(resolved, found, true, inQuiet))
        return resolved;
    return IsDirectPath(found) ? found : JoinPath(CurrentFolder(), found);
}

std::string VelmoraImageManager::GetImagePath(std::string_view inKey) const
{
    return FindImageFile(inKey, false);
}

std::string VelmoraImageManager::GetStripFileName(std::string_view inName) const
{
    if (GetFileExtension(inName) == kStripExtension)
        return ResolvePathVariables(inName);
    std::string name(RemoveTrailingSeparators(RemoveExtension(inName)));
    name += kStripExtension;
    return ResolvePathVariables(name);
}

bool VelmoraImageManager::StripFileExists(const std::string& inStripFileName) const
{
    const std::string path = FindImageFile(inStripFileName, true);
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

std::string VelmoraImageManager::NumberedFrameName(std::string_view inStripPath, int64_t inFrame) const
{
    std::string name(RemoveExtension(inStripPath));
    name += std::to_string(inFrame);
    name += GetFileExtension(inStripPath);
    return name;
}

bool VelmoraImageManager::ResolveImageFile(const std::string& inName, std::string& outPath, bool inStrip, bool inWarn)
{
    const std::string resolved = ResolvePathVariables(inName);
    const Resources& resources = Resources::GetInstance();
    std::string folder;
    std::string searched;
    bool found = false;
    if (inStrip)
    {
        if (GetFileExtension(resolved) == kStripExtension)
        {
            searched = GetStripFileName(resolved);
            found = resources.FindFileInSearchPaths(searched, folder, false);
        }
        if (!found)
        {
            searched = NumberedFrameName(resolved, 1);
            found = resources.FindFileInSearchPaths(searched, folder, inWarn);
        }
    }
    if (!found)
    {
        searched = WithoutFrameSelector(resolved);
        if (!resources.FindFileInSearchPaths(searched, folder, inWarn))
            return false;
    }
    if (!IsDirectPath(folder + searched))
        folder = JoinPath(CurrentFolder(), folder);
    outPath = folder + inName;
    CheckCase(ExpandHomeFolder(folder + searched));
    return true;
}

void VelmoraImageManager::AddLoadTime(std::chrono::steady_clock::time_point inStart) noexcept
{
    const auto elapsed = std::chrono::steady_clock::now() - inStart;
    mLoadTime += static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

juce::Image VelmoraImageManager::LoadImage(const std::string& inKey)
{
    VLOG(kCategory, CLog::kInfo, "[VelmoraImageManager] Load image from file ", inKey);
    const std::string path = GetImagePath(inKey);
    if (path.empty())
        return {};
    const auto start = std::chrono::steady_clock::now();
    if (!inKey.ends_with(']'))
    {
        // Kept in the toolkit's cache under the key its own file loader uses, decoded by ours.
        juce::Image image;
        if (auto file = OpenFile(path); file != nullptr && file->openedOk())
        {
            const int64_t hash = file->getFile().hashCode64();
            image = juce::ImageCache::getFromHashCode(hash);
            if (!image.isValid())
            {
                juce::BufferedInputStream stream(*file, 4096);
                image = DecodePicture(stream, path);
                if (image.isValid())
                    juce::ImageCache::addImageToCache(image, hash);
            }
        }
        AddLoadTime(start);
        return image;
    }
    const size_t open = inKey.rfind('[');
    if (open == std::string::npos)
    {
        VLOG(kCategory, CLog::kError, "[VelmoraImageManager] Cannot load specific image from strip file defined as \"",
             inKey, "\" : missing [ ");
        return {};
    }
    // std::stoi of the text after "[": the "]" ends the number.
    const auto frame = CNumber<int32_t>::Strto(std::string_view(inKey).substr(open + 1)).Checked();
    if (!frame)
    {
        VLOG(kCategory, CLog::kError, "[VelmoraImageManager] Cannot load specific image from strip file defined as ",
             inKey);
        return {};
    }
    juce::Image image = GetImageFromStrip(inKey.substr(0, open), *frame);
    AddLoadTime(start);
    return image;
}

void VelmoraImageManager::ReloadImage(const std::string& inKey)
{
    if (inKey.empty())
        return;
    juce::Image image = LoadImage(ResolvePathVariables(inKey));
    ImageEntry& entry = mImages[inKey];
    entry.mWidth = image.getWidth();
    entry.mHeight = image.getHeight();
    entry.mImage = std::move(image);
}

void VelmoraImageManager::ReloadImageStrip(const std::string& inKey)
{
    std::string path = ResolvePathVariables(inKey);
    try
    {
        auto [entry, inserted] = mStrips.try_emplace(inKey);
        entry->second.mPath = std::move(path);
        if (!inserted)
            entry->second.mFrames.clear();
    }
    catch (const std::bad_alloc&)
    {
        LogErrorAt(kStripRegisterLine, "ReloadImageStrip", "image was not found : ", path, "(", inKey, ")");
    }
}

const juce::Image& VelmoraImageManager::GetImageFromStrip(const std::string& inKey, int32_t inFrame)
{
    auto strip = mStrips.find(inKey);
    if (strip == mStrips.end())
    {
        ReloadImageStrip(inKey);
        strip = mStrips.find(inKey);
        if (strip == mStrips.end())
            return NullImage();
    }
    StripEntry& entry = strip->second;
    if (const auto frame = entry.mFrames.find(inFrame); frame != entry.mFrames.end())
        return frame->second;

    std::string source = GetStripFileName(entry.mPath);
    juce::Image image;
    if (GetFileExtension(entry.mPath) == kStripExtension || StripFileExists(source))
        image = ReadFrameCached(source, inFrame);
    else
    {
        source = NumberedFrameName(entry.mPath, inFrame);
        image = LoadImage(source);
    }
    if (!image.isValid())
    {
        LogErrorAt(kStripFrameLine, "GetImageFromStrip", "image was not found : ", source, "(", inKey, ")");
        return NullImage();
    }
    return entry.mFrames.insert_or_assign(inFrame, std::move(image)).first->second;
}

juce::Image VelmoraImageManager::ReadFrameCached(const std::string& inStripFile, int32_t inFrame)
{
    VLOG(kCategory, CLog::kInfo, "[VelmoraImageManager] Load image from strip file ", inStripFile);
    const std::string path = GetImagePath(inStripFile);
    if (path.empty())
        return {};
    const auto start = std::chrono::steady_clock::now();
    const int64_t index = int64_t{inFrame} - 1;
    const juce::String hashText = ToJuceText(path) + ":" + juce::String(index);
    const int64_t hash = hashText.hashCode64();
    juce::Image image = juce::ImageCache::getFromHashCode(hash);
    if (!image.isValid())
    {
        // Frame numbers below 1 wrap, as unsigned indexes, far beyond any frame count.
        image = ReadStripFrame(path, static_cast<uint32_t>(index));
        if (image.isValid())
            juce::ImageCache::addImageToCache(image, hash);
    }
    AddLoadTime(start);
    return image;
}

bool VelmoraImageManager::GetStripImageSize(const std::string& inKey, int32_t inFrame, int32_t& outWidth,
                                            int32_t& outHeight) const
{
    const std::string stripFile = GetStripFileName(inKey);
    const std::string file = GetFileExtension(inKey) == kStripExtension || StripFileExists(stripFile)
                                 ? stripFile
                                 : NumberedFrameName(inKey, inFrame);
    const auto size = ReadImageFileSize(GetImagePath(file));
    if (!size)
        return false;
    outWidth = size->mWidth;
    outHeight = size->mHeight;
    return true;
}

std::optional<ImageSize> VelmoraImageManager::ReadImageFileSize(const std::string& inPath)
{
    if (inPath.ends_with(".svg"))
        return std::nullopt;
    const auto file = OpenFile(inPath);
    if (file == nullptr || !file->openedOk())
        return std::nullopt;
    return ReadImageSize(*file);
}

std::optional<ImageSize> VelmoraImageManager::ReadImageSize(juce::InputStream& ioStream)
{
    return ReadPictureSize(ioStream);
}

juce::Drawable* VelmoraImageManager::GetDrawable(const std::string& inKey)
{
    if (const auto found = mDrawables.find(inKey); found != mDrawables.end())
        return found->second.get();
    try
    {
        const std::string path = GetImagePath(inKey);
        if (path.empty())
            return nullptr;
        std::unique_ptr<juce::Drawable> drawable;
        // A path that is still relative was found nowhere: it names no file, so no drawable is kept.
        if (IsDirectPath(path))
        {
            const std::optional<juce::File> file = ToJuceFile(path);
            if (!file)
            {
                LogErrorAt(kDrawableLine, "GetDrawable", "drawable image path is not valid UTF-8 : ", inKey);
                return nullptr;
            }
            drawable = juce::Drawable::createFromSVGFile(*file);
        }
        auto& stored = mDrawables[inKey];
        stored = std::move(drawable);
        return stored.get();
    }
    catch (const std::exception&)
    {
        LogErrorAt(kDrawableLine, "GetDrawable", "drawable image was not found : ", inKey);
        return nullptr;
    }
}

void VelmoraImageManager::SetSize(const std::string& inSizeName)
{
    mPathVariables.insert_or_assign(std::string(kSizeVariable), inSizeName);
    if (inSizeName == mSizeName)
        return;
    mSizeName = inSizeName;
    for (auto& [key, entry] : mImages)
    {
        if (!entry.mImage.isValid())
            continue;
        entry.mImage = LoadImage(ResolvePathVariables(key));
        entry.mWidth = entry.mImage.getWidth();
        entry.mHeight = entry.mImage.getHeight();
    }
    for (auto& [key, strip] : mStrips)
    {
        strip.mPath = ResolvePathVariables(key);
        strip.mFrames.clear();
    }
    juce::ImageCache::releaseUnusedImages();
}

void VelmoraImageManager::UpdateSharedFolder()
{
    const Resources& resources = Resources::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();
    const std::string programData = resources.GetProgramDataFolder();
    const auto exists = [](const std::string& inPath)
    {
        std::error_code error;
        return !inPath.empty() && fs::exists(inPath, error);
    };
    // Without a resources folder the candidates built on it would name the working folder.
    std::string shared;
    if (!resourcesFolder.empty() && exists(resourcesFolder + "../Shared"))
        shared = resourcesFolder + "../Shared";
    else if (!programData.empty() && exists(JoinPath(JoinPath(programData, kVendorFolderName), "Shared")))
        shared = JoinPath(JoinPath(programData, kVendorFolderName), "Shared");
    else if (!resourcesFolder.empty())
        shared = std::string(GetParentFolder(resourcesFolder)) + "/Shared";
    if (shared == mSharedFolder)
        return;
    mSharedFolder = shared;
    mPathVariables.insert_or_assign(std::string(kSharedVariable), shared);
}

void VelmoraImageManager::ClearImagesAndStrips()
{
    mImages.clear();
    mStrips.clear();
    juce::ImageCache::releaseUnusedImages();
}

void VelmoraImageManager::Clear()
{
    mLoadTime = 0;
    mImages.clear();
    mStrips.clear();
    CaseChecker::ClearCache();
}

void VelmoraImageManager::RemoveImagesInFolder(std::string_view inPath)
{
    const std::string_view name = GetFileName(inPath);
    std::erase_if(mImages, [name](const auto& inEntry) { return GetFileName(inEntry.first) == name; });
}

const VelmoraImageManager::ImageEntry* VelmoraImageManager::FindImage(const std::string& inKey) const
{
    const auto found = mImages.find(inKey);
    return found != mImages.end() ? &found->second : nullptr;
}

void VelmoraImageManager::StoreImageSize(const std::string& inKey, int32_t inWidth, int32_t inHeight)
{
    mImages.insert_or_assign(inKey, ImageEntry{{}, inWidth, inHeight});
}

std::optional<uint32_t> VelmoraImageManager::ReadStripWord(juce::InputStream& ioStream, std::string_view inPath)
{
    uint8_t bytes[4];
    if (ioStream.read(bytes, sizeof(bytes)) != static_cast<int>(sizeof(bytes)))
    {
        VLOG(kCategory, CLog::kError, "Failed to read image strip file '", inPath, "': truncated header");
        return std::nullopt;
    }
    return LittleEndian32(bytes);
}

juce::Image VelmoraImageManager::ReadStripFrame(const std::string& inPath, uint32_t inIndex)
{
    const std::optional<juce::File> named = inPath.empty() ? std::nullopt : ToJuceFile(Absolute(inPath));
    if (!named)
    {
        VLOG(kCategory, CLog::kError, "Failed to read image strip file '", inPath, "': its path is not valid UTF-8");
        return {};
    }
    juce::FileInputStream file(*named);
    if (file.failedToOpen())
    {
        VLOG(kCategory, CLog::kError, "Failed to read image strip file '", inPath,
             "': ", file.getStatus().getErrorMessage().toStdString());
        return {};
    }
    juce::BufferedInputStream stream(file, 4096);
    return ReadStripFrame(stream, inPath, inIndex);
}

juce::Image VelmoraImageManager::ReadStripFrame(juce::InputStream& ioStream, std::string_view inPath, uint32_t inIndex)
{
    const auto magic = ReadStripWord(ioStream, inPath);
    if (!magic || *magic != kStripFileMagic)
        return {};
    const auto reserved = ReadStripWord(ioStream, inPath);
    const auto count = reserved ? ReadStripWord(ioStream, inPath) : std::nullopt;
    if (!count)
        return {};
    if (inIndex >= *count)
    {
        VLOG(kCategory, CLog::kError, "Trying to read bad strip index ", inIndex, " in file '", inPath, "' containing ",
             *count, " images.");
        return {};
    }
    const int64_t entry = kStripHeaderSize + int64_t{4} * inIndex;
    if (ioStream.getPosition() != entry && !ioStream.setPosition(entry))
        return {};
    const auto offset = ReadStripWord(ioStream, inPath);
    // A frame must start inside the file; the decoder then reads no further than the file's end.
    if (!offset || *offset >= ioStream.getTotalLength() || !ioStream.setPosition(*offset))
        return {};
    return DecodePicture(ioStream, inPath);
}

bool HasOpaquePixel(const juce::Image& inImage)
{
    if (!inImage.isValid())
        return false;
    const juce::Image::BitmapData data(inImage, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (data.getPixelColour(x, y).getAlpha() != 0)
                return true;
    return false;
}

} // namespace Velmora::JuceVelmoraLib
