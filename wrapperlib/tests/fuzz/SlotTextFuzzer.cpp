// Feeds arbitrary slot texts to the connector by name: the first two bytes choose the signal's and the
// slot's kinds, the rest is the argument list (or, with the second byte's high bit set, the whole slot
// text). Whatever the bytes, connecting must answer without a crash or undefined behaviour; a refusal
// must leave nothing behind; an accepted connection must call its slot once per emission and come
// apart again by name. An accepted argument list must split the same way once written back.

#include "jucevelmoralib/tests/core/DeclarativeUI/SignalTestSupport.h"

#include "basictools/CLog.h"

#include "FuzzCheck.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace Velmora::DeclarativeUI;
using namespace Velmora::DeclarativeUI::Testing;

using Velmora::Fuzz::Check;

void CheckTokens(std::string_view inArguments)
{
    std::vector<std::string_view> tokens;
    if (!SignalConnector::TokenizeAdapterArgs(inArguments, tokens, "Fuzzed"))
        return;
    std::string written;
    for (const std::string_view token : tokens)
    {
        // A view into the text, never empty, blanks and commas only between quotes.
        Check(!token.empty() && token.data() >= inArguments.data() &&
              token.data() + token.size() <= inArguments.data() + inArguments.size());
        const bool quoted = token.front() == '\'' || token.front() == '`';
        Check(quoted ? token.size() >= 2 && token.back() == token.front()
                     : token.find_first_of(" ,") == std::string_view::npos);
        written += (written.empty() ? "" : ", ") + std::string(token);
    }
    std::vector<std::string_view> again;
    Check(SignalConnector::TokenizeAdapterArgs(written, again, "Fuzzed") && again.size() == tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i)
        Check(again[i] == tokens[i]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Lines are still composed, but go nowhere.
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 2)
        return 0;
    const auto signalKind = static_cast<SignalType>(inData[0] % kUsableSignalTypeCount);
    const auto slotKind = static_cast<SignalType>(inData[1] % kUsableSignalTypeCount);
    const std::string_view rest(reinterpret_cast<const char*>(inData + 2), inSize - 2);
    const std::string signalName(SignalTypeName(signalKind));
    const std::string slotName(SignalTypeName(slotKind));
    const std::string slotText = (inData[1] & 0x80) != 0 ? std::string(rest) : slotName + "(" + std::string(rest) + ")";

    CheckTokens(rest);

    AllSignals source;
    AllSlots destination;
    SignalConnector connector(source, destination);
    if (!connector.CheckConnection(signalName, slotText))
    {
        Check(source.GetConnections().empty() && destination.mCalls.empty());
        return 0;
    }
    Check(source.GetConnections().size() == 1);
    source.EmitSamples(signalKind);
    Check(destination.mCalls.size() == 1);
    Check(connector.Disconnect(signalName, slotText));
    Check(source.GetConnections().empty());
    source.EmitSamples(signalKind);
    Check(destination.mCalls.size() == 1);
    return 0;
}
