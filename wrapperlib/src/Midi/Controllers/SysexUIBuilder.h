#pragma once

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

class ISysexAction;
class SysexComponent;
class SysexShared;

// Turns a hardware controller's screen description into the tree under the context's root, with
// its constants, actions and connections. It keeps nothing between builds. Every failure is logged
// and the step answers false; what was built stays in the tree for the caller to destroy.
class SysexUIBuilder
{
public:
    using XmlNode = rapidxml::xml_node<>;
    // Makes the component of one element (title already read); null refuses the element.
    using ComponentFactory =
        std::function<std::unique_ptr<SysexComponent>(const XmlNode&, const std::string&, SysexShared&)>;
    // Makes and reads the action of one element.
    using ActionFactory =
        std::function<std::unique_ptr<ISysexAction>(const XmlNode&, const std::string&, SysexShared&)>;

    // The one tag table: a tag registered again replaces the factory; an empty factory removes it.
    // "syxcomponent" and the "sv3_..." tags are registered from the start.
    static void RegisterComponent(std::string_view inTag, ComponentFactory inFactory);
    // Only "tab_group" elements look factories up here; "tab_group" is registered from the start.
    static void RegisterAction(std::string_view inTag, ActionFactory inFactory);

    static bool BuildSysexBrowserFromFile(const std::string& inPath, SysexShared& ioShared);
    static bool BuildSysexBrowserFromXML(std::string inText, const std::string& inPath, SysexShared& ioShared);

    // The steps, each throwing its CException.
    static void BuildConstantsNode(const XmlNode& inNode, SysexShared& ioShared);
    // Every child element of the node, each a component of the parent at that level.
    static void BuildSysexComponentsNode(const XmlNode& inNode, SysexComponent& ioParent, int inLevel,
                                         SysexShared& ioShared);
    // One element: the component its tag makes, its attributes, its title entered, its children
    // one level down, then marked ready.
    static void BuildSysexComponentNode(const XmlNode& inElement, SysexComponent& ioParent, int inLevel,
                                        SysexShared& ioShared);
    static void BuildActionsNode(const XmlNode& inElement, SysexShared& ioShared);

    // djb2 over the bytes taken as signed, modulo 2^64.
    static constexpr uint64_t HashTag(std::string_view inTag) noexcept
    {
        uint64_t hash = 5381;
        for (const char c : inTag)
            hash = hash * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
        return hash;
    }
};

} // namespace Velmora::WrapperLib
