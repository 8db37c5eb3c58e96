// Predefined styles: declaration, inheritance, style files, loops, arrays and conditions, and the
// removal of an included file's styles.

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLLoops.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/UIBuilderStyles.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using XmlNode = UIBuilder::XmlNode;

std::string TitleOf(const XmlNode& inNode, const SShared& inShared)
{
    return inShared.BasicShared::SubstituteConstants(
        xml_tools::ValueOf(XMLUtils::RequireAttribute("title", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__)));
}

[[noreturn]] void ThrowUnknownChild(std::string_view inName)
{
    VELMORA_THROW_FILE("predefined-styles    - Node not existing    " + std::string(inName));
}

// The value of an <if> of the styles reader, truncated: only 0 and 1 are accepted (any positive
// value with "positive_or_negative").
bool StylesIfHolds(const XmlNode& inNode, const SShared& inShared)
{
    const auto& constant = XMLUtils::RequireAttribute("constant", &inNode, nullptr, "if", VELMORA_LOCATION, __LINE__);
    const double value = std::trunc(XMLUtils::EvaluateExpression(inShared, xml_tools::ValueOf(constant)));
    if (inNode.first_attribute("positive_or_negative") != nullptr && value > 0)
        return true;
    if (value == 0)
        return false;
    if (value == 1)
        return true;
    VELMORA_THROW_FILE("<if>: constant must evaluate to 0 or 1.");
}

// A zero-terminated copy in the document's memory: readers may take names and values as C strings.
char* CopyText(rapidxml::xml_document<>& ioDocument, std::string_view inText)
{
    char* copy = ioDocument.allocate_string(nullptr, inText.size() + 1);
    std::copy(inText.begin(), inText.end(), copy);
    copy[inText.size()] = '\0';
    return copy;
}

} // namespace

UIBuilder::XmlNode* UIBuilder::CloneNodeWithConstants(rapidxml::xml_document<>& ioDocument, std::string_view inName,
                                                      XmlNode* ioParent, const XmlNode& inSource,
                                                      bool inSubstitute) const
{
    // Names and values are copied into the document too: the source's text may be released first.
    XmlNode* copy =
        ioDocument.allocate_node(rapidxml::node_element, CopyText(ioDocument, inName), nullptr, inName.size());
    if (ioParent != nullptr)
        ioParent->append_node(copy);
    for (const auto* attribute = inSource.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string value = inSubstitute
                                      ? mShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*attribute))
                                      : std::string(xml_tools::ValueOf(*attribute));
        copy->append_attribute(ioDocument.allocate_attribute(CopyText(ioDocument, xml_tools::NameOf(*attribute)),
                                                             CopyText(ioDocument, value), attribute->name_size(),
                                                             value.size()));
    }
    for (const XmlNode* child = inSource.first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            CloneNodeWithConstants(ioDocument, xml_tools::NameOf(*child), copy, *child, inSubstitute);
    return copy;
}

void UIBuilder::BuildPredefinedStylesNode(const XmlNode* inNode)
{
    if (inNode == nullptr)
        return;
    const auto newCopyDocument = [this]() -> rapidxml::xml_document<>&
    { return *mStyleCopies.emplace_back(std::make_unique<rapidxml::xml_document<>>()); };
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name = xml_tools::NameOf(*child);
        if (name == "predef-xml-file")
            ApplyPredefinedStylesFile(*child);
        else if (name == "predefined-style")
            AddPredefinedStyle(*child);
        else if (name == "array")
        {
            // Every duplicate is known before any is read, so grammar errors come first.
            const auto duplicates = XMLUtils::ReplaceNodeGetListOfAliasMap(*child, mShared);
            for (const auto& duplicate : duplicates)
            {
                XMLUtils::OverrideStringConstants(mShared, duplicate.aliases);
                const XmlNode* styles = duplicate.node->first_node("predefined-styles");
                xml_tools::CheckRequiredNode(styles, VELMORA_FILE, __LINE__, "predefined-styles");
                BuildPredefinedStylesNode(
                    CloneNodeWithConstants(newCopyDocument(), "predefined-styles", nullptr, *styles, true));
            }
        }
        else if (name == "for")
        {
            auto variables = XMLUtils::ParseForNode(*child, mShared);
            for (;;)
            {
                bool ended = false;
                for (auto& variable : variables)
                    ended = !XMLUtils::StepForLoopVariable(variable, mShared, true) || ended;
                if (ended)
                    break;
                BuildPredefinedStylesNode(CloneNodeWithConstants(newCopyDocument(), "for", nullptr, *child, true));
            }
        }
        else if (name == "if")
        {
            if (StylesIfHolds(*child, mShared))
                BuildPredefinedStylesNode(child);
        }
        else
            ThrowUnknownChild(name);
    }
}

void UIBuilder::ApplyPredefinedStylesFile(const XmlNode& inNode)
{
    const std::string name = mShared.BasicShared::SubstituteConstants(
        xml_tools::ValueOf(XMLUtils::RequireAttribute("filename", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__)));
    IncludeGuard depth(mIncludeDepth, name);
    const std::string previous = mCurrentFile;
    mCurrentFile = name;
    // Kept until the build ends: the styles point into it.
    mStyleDocuments.push_back(OpenDescriptionResource(name));
    const XmlNode* root = mStyleDocuments.back()->GetFirstElement();
    if (const XmlNode* constants = root->first_node("constants"))
        BuildConstantsAndMacrosNode(constants, true);
    BuildPredefinedStylesNode(root->first_node("predefined-styles"));
    mCurrentFile = previous;
}

void UIBuilder::AddPredefinedStyle(const XmlNode& inNode)
{
    const std::string title = TitleOf(inNode, mShared);
    const XmlNode* style = &inNode;
    std::string name = title;
    if (const size_t colon = title.find(':'); colon != std::string::npos)
    {
        name = title.substr(0, colon);
        const std::string parentName = title.substr(colon + 1);
        const auto parent = mShared.GetStyles().find(parentName);
        if (parent == mShared.GetStyles().end())
            VELMORA_THROW_FILE("Style    " + parentName + " not found in predefined styles so " + name +
                               " can't inherits from");
        // A snapshot of the parent in a document of our own, with the element's attributes over it.
        auto& document = *mStyleCopies.emplace_back(std::make_unique<rapidxml::xml_document<>>());
        XmlNode* copy =
            CloneNodeWithConstants(document, xml_tools::NameOf(*parent->second), nullptr, *parent->second, false);
        document.append_node(copy);
        auto& declaring = const_cast<XmlNode&>(inNode);
        while (auto* attribute = declaring.first_attribute())
        {
            if (auto* same = copy->first_attribute(attribute->name(), attribute->name_size()))
                copy->remove_attribute(same);
            copy->prepend_attribute(document.allocate_attribute(CopyText(document, xml_tools::NameOf(*attribute)),
                                                                CopyText(document, xml_tools::ValueOf(*attribute)),
                                                                attribute->name_size(), attribute->value_size()));
            // The declaring element keeps nothing, so removing an included file's styles passes it over.
            declaring.remove_attribute(attribute);
        }
        for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
            if (child->type() == rapidxml::node_element)
                CloneNodeWithConstants(document, xml_tools::NameOf(*child), copy, *child, false);
        if (auto* ownTitle = copy->first_attribute("title"))
            copy->remove_attribute(ownTitle);
        style = copy;
    }
    if (!mShared.GetStyles().emplace(name, style).second)
        VELMORA_THROW_FILE("Style    " + name + " already found    in predefined styles");
}

void UIBuilder::CleanPredefinedStylesFromNode(const XmlNode& inNode)
{
    UIBuilderUtils::ForEachNode(inNode, mShared, {},
                                [this](const XmlNode& inChild)
                                {
                                    const std::string_view name = xml_tools::NameOf(inChild);
                                    if (name == "predefined-style")
                                    {
                                        if (inChild.first_attribute() != nullptr)
                                            mShared.GetStyles().erase(TitleOf(inChild, mShared));
                                    }
                                    else if (name != "predef-xml-file")
                                        ThrowUnknownChild(name);
                                });
}

} // namespace Velmora::DeclarativeUI
