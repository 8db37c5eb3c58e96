// The road of a preset library that another process holds while the editor opens: a second host
// of the same user holds the library's lock (this host takes it, as that one would), so the
// instance's library task waits for it the whole time.

#include "RoadKit.h"
#include "RoadSteps.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace VelmoraHost {
namespace {

// Openings of the editor while the library is held: each is a chance for the reinstall popup.
constexpr int kHeldOpenings = 50;

// The exclusive lock of the library's lock file, as each instance of every process takes it
// before it opens the database; let go at the end of its scope or by Release.
class LibraryLock
{
public:
    explicit LibraryLock(const fs::path& inPath)
    {
        std::error_code error;
        fs::create_directories(inPath.parent_path(), error);
        mDescriptor = ::open(inPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (mDescriptor >= 0 && ::flock(mDescriptor, LOCK_EX | LOCK_NB) != 0)
            Release();
    }
    ~LibraryLock() { Release(); }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
    bool IsHeld() const { return mDescriptor >= 0; }
    void Release()
    {
        if (mDescriptor < 0)
            return;
        ::close(mDescriptor);
        mDescriptor = -1;
    }

private:
    int mDescriptor = -1;
};

EditorStep WaitingLook(const EditorBox& inBox, const std::string& inReference, int inMaxDiffering)
{
    EditorStep step;
    step.mKind = EditorStep::kLook;
    step.mBoxes.push_back(inBox);
    step.mText = inReference;
    step.mDx = inMaxDiffering;
    step.mValue = kWaitLookSeconds;
    return step;
}

} // namespace

// While the library is held the editor opens 50 times on the synth page, each time as it opens
// over a library that serves (no popup over it), and the browser page says that the presets are
// loading; the lock let go while the browser shows, its presets come in without a click.
void HeldLibraryRoad(Road& ioRoad)
{
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data == nullptr)
    {
        ioRoad.Check(false, "held", "no XDG_DATA_HOME: the library's folder is unknown");
        return;
    }
    const fs::path lockPath = fs::path(data) / "Velmora" / "Presets" / "db.db3.lock";
    const std::string base = ioRoad.mOptions.mPng.substr(0, ioRoad.mOptions.mPng.size() - 4);
    SetRoadHost({}, base);
    LibraryLock lock(lockPath);
    ioRoad.Check(lock.IsHeld(), "held", (lock.IsHeld() ? "the host holds " : "cannot lock ") + lockPath.string());
    if (!lock.IsHeld())
        return;
    auto instance = ioRoad.Create();
    if (instance == nullptr)
        return;

    const std::string pictures = ioRoad.mOptions.mPictures;
    int plain = 0;
    std::string mismatch;
    for (int opening = 1; opening <= kHeldOpenings; ++opening)
    {
        juce::Image image;
        const EditorOpening seen = OpenEditorOnce(*instance, {}, image);
        const std::string reason = !seen.mPainted
                                       ? "no painted editor"
                                       : ComparePicture(image, (fs::path(pictures) / "editor-synth-100.png").string(),
                                                        base + "-held" + std::to_string(opening), 2, 40);
        if (reason.empty())
            ++plain;
        else if (mismatch.empty())
            mismatch = "opening " + std::to_string(opening) + ": " + reason;
    }
    ioRoad.Check(plain == kHeldOpenings, "held openings",
                 std::to_string(plain) + " of " + std::to_string(kHeldOpenings) + " show the synth page alone" +
                     (mismatch.empty() ? "" : "; " + mismatch));

    ioRoad.Picture(ioRoad.Open(*instance, "loading", {Click(kBrowsePageX, kBarY)}), "loading",
                   "editor-browser-loading-100.png");

    const auto release = [&lock]
    {
        lock.Release();
        return std::pair<bool, std::string>{true, "the host lets go of the library"};
    };
    ioRoad.Picture(
        ioRoad.Open(*instance, "released",
                    {Call(release),
                     WaitingLook({0, 0, 1000, 640}, (fs::path(pictures) / "editor-browser-100.png").string(), 40)}),
        "released", "editor-browser-100.png");
    instance->releaseResources();
}

} // namespace VelmoraHost
