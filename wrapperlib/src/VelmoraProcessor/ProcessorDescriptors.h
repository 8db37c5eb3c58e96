#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib {

// One engine processor of the instrument: where its library is and under which name the
// parameters refer to it.
struct ProcessorDescriptor
{
    std::string mProcessorFullName;     // the engine library's path
    std::string mProcessorInstanceName; // unique in the list
    int32_t mProcessorId = -1;          // the position in the list
    bool mIsMain = false;
};

// The process-wide list of engine processors, filled by the main load of the contents file and
// read by the engine host. The list only grows. Its operations lock, so that two instances loading
// at once cannot race; descriptors never move, so the references handed out stay valid.
class ProcessorDescriptors
{
public:
    static ProcessorDescriptors& GetInstance();

    ProcessorDescriptors();
    virtual ~ProcessorDescriptors();
    ProcessorDescriptors(const ProcessorDescriptors&) = delete;
    ProcessorDescriptors& operator=(const ProcessorDescriptors&) = delete;

    // Appends a descriptor whose id is its position. An empty name adds nothing, is logged and
    // gives false.
    bool Add(const std::string& inFullName, const std::string& inInstanceName, bool inIsMain);

    // The first descriptor of that instance name (exact bytes); else logged, and the default one.
    const ProcessorDescriptor& FindByInstanceName(std::string_view inName) const;
    // The first descriptor marked main; else logged, and the default one.
    const ProcessorDescriptor& GetMainProcessor() const;
    // Whether a descriptor has that instance name; nothing is logged.
    bool HasInstanceName(std::string_view inName) const;
    // The first descriptor whose full name holds inText (an empty text matches the first one); else
    // logged, and the default one.
    const ProcessorDescriptor& FindByFullName(std::string_view inText) const;

    // The stand-in of failed look-ups: empty names, id -1, not main.
    const ProcessorDescriptor& GetDefault() const noexcept { return mDefault; }

    size_t GetCount() const;
    // A copy of the list, in the order of addition.
    std::vector<ProcessorDescriptor> GetDescriptors() const;

protected:
    // Appends a descriptor as given, unchecked: for lists that must show a broken entry.
    void AddUnchecked(ProcessorDescriptor inDescriptor);

private:
    const ProcessorDescriptor* FindLocked(std::string_view inName) const;

    mutable std::mutex mMutex;
    std::deque<ProcessorDescriptor> mDescriptors;
    const ProcessorDescriptor mDefault{};
};

} // namespace Velmora::WrapperLib
