#pragma once

#include "basictools/expression/ConstantTable.h"
#include "basictools/stlutils/utils.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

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
    int32_t mSyntaxVersion = 1;
    bool mDollarBraceSyntax = false;
};

} // namespace Velmora::DeclarativeUI
