// Feeds arbitrary bytes to the expression action as a GUI file would give them: a result type, a
// formula, variable attributes (constants, parameter calls, expression references) and a signalled
// value's default, then evaluates it and sets its variables from the same bytes. The same bytes go
// through the file path formatter's slot. Creation may refuse the input with an exception;
// evaluating and formatting must never throw or crash.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/Expression.h"
#include "jucevelmoralib/src/widgets/actions/FilePathFormatter.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CLog.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Velmora;
using JuceVelmoraLib::Expression;
using JuceVelmoraLib::FilePathFormatter;

struct Setup
{
    Setup()
        : shared(nullptr, 0, &generator,
                 [this](std::string_view, std::string_view inName, bool&) -> uint32_t
                 {
                     for (const auto& [id, param] : generator.mParams)
                         if (param.mName == inName)
                             return id;
                     return DeclarativeUI::SShared::kUnknownParamId;
                 })
    {
        generator.mParams[1] = Testing::FakeParameter("A", {}, 0.5f);
        generator.mParams[2] = Testing::FakeParameter("B", {"x", "y", "z"}, 0.4f);
        generator.mParams[3] = Testing::FakeParameter("D", {}, 0.0f, 0.0f, 8);
        generator.mParams[3].mData = {'k', 'i', 'c', 'k', 0, 1, 2, 3};
        shared.SetSyntaxVersion(2);
        shared.GetStringConstants()["S"] = "text";
        shared.GetDoubleConstants()["N"] = 3.0;
        formatter = std::make_unique<FilePathFormatter>("F", nullptr, std::vector<uint32_t>{});
    }

    Testing::FakeParameterGenerator generator;
    DeclarativeUI::SShared shared;
    std::unique_ptr<FilePathFormatter> formatter;
};

Setup& Get()
{
    static Setup setup;
    return setup;
}

// The input cut at its newlines: type, formula, attributes a to d, the child's default, a path.
std::vector<std::string> Fields(const uint8_t* inData, size_t inSize)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < inSize; ++i)
    {
        if (inData[i] == '\n' && fields.size() < 8)
            fields.emplace_back();
        else if (inData[i] != 0)
            fields.back() += static_cast<char>(inData[i]);
    }
    fields.resize(8);
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    auto& setup = Get();
    const std::vector<std::string> fields = Fields(inData, inSize);
    static const char* const kTypes[] = {"bool", "int", "double", "string"};
    const char* type = kTypes[fields[0].empty() ? 0 : static_cast<unsigned char>(fields[0][0]) % 4];

    rapidxml::xml_document<> document;
    auto* node = document.allocate_node(rapidxml::node_element, "expression");
    document.append_node(node);
    const auto add = [&](const char* inName, const std::string& inValue)
    { node->append_attribute(document.allocate_attribute(inName, document.allocate_string(inValue.c_str()))); };
    add("title", "E");
    add("type", type);
    add("evaluate", fields[1]);
    const char* names[] = {"a", "b", "c", "d"};
    for (size_t i = 0; i < 4; ++i)
        if (!fields[2 + i].empty())
            add(names[i], fields[2 + i]);
    auto* child = document.allocate_node(rapidxml::node_element, "v");
    child->append_attribute(document.allocate_attribute("default", document.allocate_string(fields[6].c_str())));
    node->append_node(child);

    std::unique_ptr<Expression> expression;
    try
    {
        expression = Expression::Create(*node, "E", setup.shared);
        setup.shared.GetActions()["E"] = expression.get();
        expression->onAllGUILoaded();
    }
    catch (const std::exception&)
    {
        // Refused at creation or completion, as a GUI build would be.
    }
    if (expression != nullptr)
    {
        expression->Evaluate();
        for (uint32_t id : {1u, 2u, 3u})
            expression->OnParamChanged(id);
        expression->GetVariables().SetString("v", fields[6]);
        expression->GetVariables().SetNumber("a", static_cast<double>(inSize));
        expression->Evaluate();
    }
    setup.shared.GetActions().erase("E");
    setup.formatter->FormatFilePath(fields[7]);
    return 0;
}
