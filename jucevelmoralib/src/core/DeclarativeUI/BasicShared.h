#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/ComponentTemplate.h"

#include "basictools/expression/ConstantTable.h"
#include "basictools/stlutils/utils.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

class Signals;
class Slots;

// Colour constants by name, as 32-bit ARGB words (alpha in the top byte), ordered byte-wise by name.
// The skin's colour parser fills and reads it; this context stays free of the GUI toolkit.
using ColourConstantTable = std::map<std::string, uint32_t, std::less<>>;

// The constants through which an XML description's attributes are read: named texts, named numbers
// and the description's syntax version. Every reader of a description (the GUI builder's context
// derives from it, the parameter actions use it directly) gets one by reference.
//
// Texts refer to text constants in one of two ways, chosen by the syntax version: from version 2
// on, "${name}" references (ExpandVariables); before, bare constant names (ResolveConstant).
class BasicShared
{
public:
    BasicShared();
    virtual ~BasicShared();
    BasicShared(const BasicShared&) = delete;
    BasicShared& operator=(const BasicShared&) = delete;

    // The text with its text-constant references replaced in this context's syntax. Unknown or
    // unbalanced "${...}" references throw; the bare-name syntax never does.
    virtual std::string SubstituteConstants(std::string_view inText) const;

    // The signal registry of the source of that name, the slot registry of the destination of that
    // name (components and listeners of a GUI build); null when there is none. A plain context has
    // neither.
    virtual Signals* GetSignals(std::string_view inName) const;
    virtual Slots* GetSlots(std::string_view inName) const;

    // A colour text as a 32-bit ARGB word. The skin's grammar lives with the GUI toolkit: a plain
    // context refuses every colour with a CException naming the text.
    virtual uint32_t ParseColour(std::string_view inText) const;

    // The predefined style of that name. A plain context has no styles and refuses every name with a
    // CException naming it.
    virtual const rapidxml::xml_node<char>* FindStyle(std::string_view inName) const;

    // Component templates by identifier.
    using TemplateMap = std::map<std::string, ComponentTemplate, std::less<>>;
    TemplateMap& GetComponentTemplates() noexcept { return mComponentTemplates; }
    const TemplateMap& GetComponentTemplates() const noexcept { return mComponentTemplates; }

    // True exactly while a template's definition is walked.
    bool IsInTemplate() const noexcept { return mInTemplate; }
    void SetInTemplate(bool inInTemplate) noexcept { mInTemplate = inInTemplate; }

    ConstantTable& GetStringConstants() noexcept { return mStringConstants; }
    const ConstantTable& GetStringConstants() const noexcept { return mStringConstants; }
    DoubleConstantTable& GetDoubleConstants() noexcept { return mDoubleConstants; }
    const DoubleConstantTable& GetDoubleConstants() const noexcept { return mDoubleConstants; }
    ColourConstantTable& GetColourConstants() noexcept { return mColourConstants; }
    const ColourConstantTable& GetColourConstants() const noexcept { return mColourConstants; }

    // The description's "syntax_version" (1 when it has none); above 1 selects "${name}" references.
    void SetSyntaxVersion(int32_t inVersion) noexcept;
    int32_t GetSyntaxVersion() const noexcept { return mSyntaxVersion; }
    bool UsesDollarBraceSyntax() const noexcept { return mDollarBraceSyntax; }

private:
    ConstantTable mStringConstants;
    DoubleConstantTable mDoubleConstants;
    ColourConstantTable mColourConstants;
    TemplateMap mComponentTemplates;
    int32_t mSyntaxVersion = 1;
    bool mDollarBraceSyntax = false;
    bool mInTemplate = false;
};

} // namespace Velmora::DeclarativeUI
