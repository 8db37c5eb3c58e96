#pragma once

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {

class BasicShared;

enum class TemplateAttributeType : int32_t
{
    kDouble = 0,
    kString = 1,
    kColour = 2,
    kIndex = 3,
};

// One declared parameter of a template: its default is kept as written by an inheriting template
// and expanded when declared by a base template.
struct TemplateAttribute
{
    std::string mName;
    std::string mDefault;
    TemplateAttributeType mType = TemplateAttributeType::kDouble;
};

// A named, parameterised piece of description. The body and owner belong to a document the builder
// keeps loaded until the build ends, so they are referred to, never copied.
struct ComponentTemplate
{
    using XmlNode = rapidxml::xml_node<>;

    const XmlNode* mBody = nullptr;
    std::vector<TemplateAttribute> mAttributes;
    // The "templates" element that declared it.
    const XmlNode* mOwner = nullptr;

    // Reads a "template-xml-file" element (the builder loads the file it names).
    using FileReader = std::function<void(const XmlNode&)>;

    // Declares the templates of one "templates" element in the context's template map; the first
    // declaration of an id wins. Without a file reader a "template-xml-file" child is refused.
    static void ReadTemplatesNode(const XmlNode& inTemplates, BasicShared& ioShared, const FileReader& inFileReader);
};

// The constants of one "template:" instance while its template's body is walked. An instance inside
// another template's body may shadow constants, which come back when it is restored; at the top level
// an existing name is an error.
class TemplateInstance
{
public:
    using XmlNode = rapidxml::xml_node<>;

    TemplateInstance(const XmlNode& inUse, const BasicShared& inShared);

    void DefineAttributeConstants(BasicShared& ioShared, const std::vector<TemplateAttribute>& inAttributes);
    // Erases what DefineAttributeConstants defined (only those, should it have failed midway) and puts
    // the shadowed constants back.
    void RestoreConstants(BasicShared& ioShared, const std::vector<TemplateAttribute>& inAttributes);

private:
    enum class Kind
    {
        kDouble = 1,
        kString = 2,
        kColour = 3,
    };
    struct SavedConstant
    {
        std::string mKey;
        Kind mKind = Kind::kDouble;
        double mDouble = 0.0;
        std::string mText;
        uint32_t mColour = 0;
    };

    void Define(BasicShared& ioShared, Kind inKind, const std::string& inKey, double inDouble, std::string inText,
                uint32_t inColour);

    std::map<std::string_view, std::string_view, std::less<>> mGiven;
    std::vector<SavedConstant> mSaved;
    size_t mDefined = 0;
};

} // namespace Velmora::DeclarativeUI
