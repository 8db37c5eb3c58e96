#pragma once

#include "actions/ActionFileParsingHelper.h"
#include "actions/EngineCache.h"
#include "actions/SlotActions.h"

#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/TestData.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Velmora::WrapperLib::Testing {

using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

inline void WriteTextFile(const std::filesystem::path& inPath, std::string_view inText)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream file(inPath, std::ios::binary);
    file.write(inText.data(), static_cast<std::streamsize>(inText.size()));
}

// An action file whose root holds the given body.
inline std::string ActionFile(std::string_view inBody, std::string_view inRootAttributes = {})
{
    return "<?xml version=\"1.0\"?>\n<rootnode" + std::string(inRootAttributes.empty() ? "" : " ") +
           std::string(inRootAttributes) + ">\n" + std::string(inBody) + "\n</rootnode>\n";
}

// The checked-in fixtures of this folder.
inline std::filesystem::path ActionFixtureFolder()
{
    return Velmora::Testing::TestDataFolder().parent_path() / "actions" / "data";
}

// The id of the processor of that instance name, added to the process-wide list when missing.
inline int32_t EnsureProcessor(const std::string& inInstanceName)
{
    ProcessorDescriptors& descriptors = ProcessorDescriptors::GetInstance();
    if (!descriptors.HasInstanceName(inInstanceName))
        descriptors.Add("/engines/lib" + inInstanceName + ".so", inInstanceName, false);
    return descriptors.FindByInstanceName(inInstanceName).mProcessorId;
}

using Velmora::Testing::ThrownText;

// The text and location of the CException the call throws; fails the test when it throws nothing.
inline std::pair<std::string, std::string> ErrorAndLocationOf(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const CException& error)
    {
        return {error.GetText(), error.GetLocation()};
    }
    ADD_FAILURE() << "no exception";
    return {};
}

// Reads an action file as the controller does for a slot: the root "rootnode", its
// "syntax_version", its constants (relative to the file's folder), then its actions, built with the
// resolver and controller given (by default none: no name is known).
struct ActionFileReader
{
    DeclarativeUI::BasicShared mShared;
    SlotActions mSlot;
    bool mConstantsRead = false;
    ParamNameResolver mResolveName = ResolveNothing;
    IActionController* mController = nullptr;

    void Read(const std::filesystem::path& inPath)
    {
        const auto document = LoadXmlDocument(inPath.string());
        const rapidxml::xml_node<>* root =
            document != nullptr ? document->GetDocument().first_node("rootnode") : nullptr;
        xml_tools::CheckRequiredNode(root, "ActionTestSupport", __LINE__, "rootnode");
        mShared.SetSyntaxVersion(XMLUtils::GetIntAttribute("syntax_version", root, 1, XMLUtils::kNoIntMaximum));
        const std::string folder = inPath.parent_path().string();
        mConstantsRead = ActionFileParsingHelper::ParseActionConstants(*root, mShared, folder);
        ActionFileParsingHelper::ActionBuildContext context{
            mSlot, mShared, folder, mResolveName, mController, {}, false};
        ActionFileParsingHelper::BuildActionNodes(context, *root);
    }

    static ParamId ResolveNothing(const std::string&) { return kNoParamId; }
};

} // namespace Velmora::WrapperLib::Testing
