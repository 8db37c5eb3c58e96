#include "VST3/ParamGroups.h"

#include "Params/ParamDescriptor.h"

#include <algorithm>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kMasterGroup = "Master";
constexpr std::string_view kMainSection = "Main";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool IsDigit(char inCharacter)
{
    return inCharacter >= '0' && inCharacter <= '9';
}

std::string_view Trim(std::string_view inText)
{
    const size_t first = inText.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const size_t last = inText.find_last_not_of(kWhiteSpace);
    return inText.substr(first, last - first + 1);
}

// The named element of the list, created when missing: the preferred name goes first, any other
// name last.
template <class Element>
Element& FindOrAdd(std::vector<Element>& ioList, const std::string& inName, std::string_view inFirst)
{
    const auto found =
        std::find_if(ioList.begin(), ioList.end(), [&](const Element& inElement) { return inElement.mName == inName; });
    if (found != ioList.end())
        return *found;
    Element element;
    element.mName = inName;
    return *ioList.insert(inName == inFirst ? ioList.begin() : ioList.end(), std::move(element));
}

} // namespace

std::string RemoveNamePrefix(std::string_view inText, std::string_view inPrefix)
{
    if (!inText.starts_with(inPrefix))
        return std::string(inText);
    const std::string_view rest = Trim(inText.substr(inPrefix.size()));
    if (rest.empty() || IsDigit(rest.front()))
        return std::string(inText);
    return std::string(rest);
}

std::vector<ParamGroup> GroupParameters(int32_t inCount,
                                        const std::function<const ParamDescriptor&(int32_t)>& inDescriptorOf)
{
    std::vector<ParamGroup> groups;
    for (int32_t index = 0; index < inCount; ++index)
    {
        const ParamDescriptor& descriptor = inDescriptorOf(index);
        const bool saved =
            (descriptor.mBehaviourFlags & (BehaviourFlag::kSavedInState | BehaviourFlag::kSavedInPreset)) != 0;
        if (descriptor.mHostFlags == HostFlag::kIsMidiCcHelper || !saved)
            continue;

        const std::string group =
            descriptor.GetParentGroupName().empty() ? std::string(kMasterGroup) : descriptor.GetParentGroupName();
        std::string section = descriptor.GetGroupName().empty() ? std::string(kMainSection) : descriptor.GetGroupName();
        // "Osc 12" gives "Osc ": a numbered group's words without its number.
        std::string_view base = group;
        while (!base.empty() && IsDigit(base.back()))
            base.remove_suffix(1);

        std::string name = descriptor.GetDisplayName();
        name = RemoveNamePrefix(name, group + " " + section);
        if (!base.empty())
            name = RemoveNamePrefix(name, std::string(base) + " " + section);
        name = RemoveNamePrefix(name, section);
        name = RemoveNamePrefix(name, group);
        if (!base.empty())
            name = RemoveNamePrefix(name, base);
        section = RemoveNamePrefix(section, group);

        ParamGroup& groupEntry = FindOrAdd(groups, group, kMasterGroup);
        ParamSection& sectionEntry = FindOrAdd(groupEntry.mSections, section, kMainSection);
        sectionEntry.mEntries.push_back({index, std::move(name)});
    }
    return groups;
}

} // namespace Velmora::WrapperLib
