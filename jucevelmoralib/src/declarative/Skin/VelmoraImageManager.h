#pragma once

#include "jucevelmoralib/src/declarative/CaseChecker.h"
#include "jucevelmoralib/src/declarative/Skin/PictureFiles.h"

#include "basictools/stlutils/utils.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Velmora::JuceVelmoraLib {

// The skin's store of bitmaps, image strips and vector drawables (one per process,
// CSingleton<VelmoraImageManager>).
//
// Widgets keep image keys: the resource folder in which ResolveImageFile found the file followed by
// the name as the GUI description wrote it. A key may hold the path variables "__SIZE__" (the GUI
// size) and "__SHARED__" (the shared folder), replaced at every use, and may end with "[n]", frame n
// (from 1) of a strip. A strip's frames come from its ".astr" file, else from numbered files
// (knob.png: knob1.png, knob2.png ...). A relative key is looked for in the process's current folder
// first, then through the resource folders.
//
// Message thread only; no lock (the toolkit's image cache guards itself).
class VelmoraImageManager : public CaseChecker
{
public:
    struct ImageEntry
    {
        juce::Image mImage; // null for a size-only entry or an image that did not decode
        int32_t mWidth = 0;
        int32_t mHeight = 0;
    };

    VelmoraImageManager();
    ~VelmoraImageManager() override;

    // Finds the file the name stands for (for a strip: its ".astr" file when the name ends so, else
    // its first numbered frame) and gives its image key; false (outPath unchanged) when no resource
    // folder holds it. Checks the found path's letter case.
    bool ResolveImageFile(const std::string& inName, std::string& outPath, bool inStrip, bool inWarn);
    // The file to open for a key: variables replaced, a frame selector cut, a relative text found
    // through the resource folders. "" when none holds it.
    std::string GetImagePath(std::string_view inKey) const;
    // The strip file of a name: itself when it ends in ".astr", else the name with ".astr" for its
    // extension; variables replaced.
    std::string GetStripFileName(std::string_view inName) const;

    // The image of a key, kept in the toolkit's image cache; a key ending in "[n]" gives that frame
    // of its strip. Null when nothing could be loaded.
    juce::Image LoadImage(const std::string& inKey);
    // Loads the key again into the images cache.
    void ReloadImage(const std::string& inKey);
    // Registers a strip, or points a registered one at its key's current path and drops its frames.
    void ReloadImageStrip(const std::string& inKey);
    // Frame inFrame (from 1) of a strip; the reference stays valid until the strip is refreshed or
    // dropped. A frame that cannot be had logs an error and gives a shared null image.
    const juce::Image& GetImageFromStrip(const std::string& inKey, int32_t inFrame);
    // The frame size of a strip from its file header; false (out values unchanged) when unreadable.
    bool GetStripImageSize(const std::string& inKey, int32_t inFrame, int32_t& outWidth, int32_t& outHeight) const;
    // The size a PNG, GIF, JPEG or strip file states in its header, without decoding anything.
    // Only absolute paths are opened; none of an ".svg" file.
    static std::optional<ImageSize> ReadImageFileSize(const std::string& inPath);
    // The same for the file that starts at the stream's position.
    static std::optional<ImageSize> ReadImageSize(juce::InputStream& ioStream);

    // The SVG drawable of a key, owned by the manager; null (and remembered as such) when the file
    // is no SVG.
    juce::Drawable* GetDrawable(const std::string& inKey);

    // Sets "__SIZE__"; a new size name reloads the cached images and refreshes the strips.
    void SetSize(const std::string& inSizeName);
    // Finds the shared folder and sets "__SHARED__" to it (cached images stay).
    void UpdateSharedFolder();

    void ClearImagesAndStrips();
    // Forgets images and strips, resets the load time and the checked paths; drawables stay.
    void Clear();
    // The case checker's reset, which the editor host asks of every checker, is the whole Clear.
    void ClearCache() override { Clear(); }
    // Drops the cached images whose key has the same file name as the path.
    void RemoveImagesInFolder(std::string_view inPath);

    // The images cache as the widgets use it: a look-up, and an entry holding only a header size.
    const ImageEntry* FindImage(const std::string& inKey) const;
    void StoreImageSize(const std::string& inKey, int32_t inWidth, int32_t inHeight);

    std::string ResolvePathVariables(std::string_view inText) const;
    const std::string& GetSizeName() const noexcept { return mSizeName; }
    const std::string& GetSharedFolder() const noexcept { return mSharedFolder; }
    // Microseconds spent loading images and frames since the last Clear.
    uint64_t GetLoadTime() const noexcept { return mLoadTime; }

    // Strip files (".astr"): "ASTR", a reserved word, the frame count, the frame width and height,
    // then one file offset per frame, all unsigned 32-bit little-endian; each offset starts an
    // encoded PNG, JPEG or GIF picture (DecodePicture). Errors are logged; every read stays inside
    // the file.
    static juce::Image ReadStripFrame(const std::string& inPath, uint32_t inIndex);
    static juce::Image ReadStripFrame(juce::InputStream& ioStream, std::string_view inPath, uint32_t inIndex);
    // One word of a strip file; a short read logs "truncated header".
    static std::optional<uint32_t> ReadStripWord(juce::InputStream& ioStream, std::string_view inPath);

private:
    struct StripEntry
    {
        std::string mPath;
        std::map<int32_t, juce::Image> mFrames;
    };

    std::string FindImageFile(std::string_view inKey, bool inQuiet) const;
    bool StripFileExists(const std::string& inStripFileName) const;
    std::string NumberedFrameName(std::string_view inStripPath, int64_t inFrame) const;
    juce::Image ReadFrameCached(const std::string& inStripFile, int32_t inFrame);
    void AddLoadTime(std::chrono::steady_clock::time_point inStart) noexcept;

    uint64_t mLoadTime = 0;
    std::map<std::string, std::unique_ptr<juce::Drawable>, std::less<>> mDrawables;
    std::unordered_map<std::string, ImageEntry> mImages;
    std::unordered_map<std::string, StripEntry> mStrips;
    std::string mSizeName;
    std::string mSharedFolder;
    ConstantTable mPathVariables;
};

// Whether any pixel of the image is not fully transparent (an image to use as a shape).
bool HasOpaquePixel(const juce::Image& inImage);

} // namespace Velmora::JuceVelmoraLib
