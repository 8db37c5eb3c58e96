#include "jucevelmoralib/src/tools/Tutorials/PreSignalSender.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <array>
#include <functional>
#include <tuple>

namespace Velmora::Tutorials {

namespace {

using DeclarativeUI::SignalType;

struct PreSignalKind
{
    SignalType mType;
    const char* mSuffix;
    // 0: any number of pieces.
    size_t mPieces;
};

constexpr std::array<PreSignalKind, 11> kKinds = {{
    {DeclarativeUI::e_void_void, "void", 0},
    {DeclarativeUI::e_void_int, "int", 0},
    {DeclarativeUI::e_void_int_int, "int_int", 2},
    {DeclarativeUI::e_void_int_float, "int_float", 2},
    {DeclarativeUI::e_void_string, "string", 0},
    {DeclarativeUI::e_void_string_string, "string_string", 2},
    {DeclarativeUI::e_void_string_int, "string_int", 2},
    {DeclarativeUI::e_void_string_int_int, "string_int_int", 3},
    {DeclarativeUI::e_void_double, "double", 0},
    {DeclarativeUI::e_void_double_double, "double_double", 2},
    {DeclarativeUI::e_void_double_int, "double_int", 2},
}};

std::string SignalName(const PreSignalKind& inKind)
{
    return std::string(PreSignalSender::kSignalPrefix) + inKind.mSuffix;
}

const PreSignalKind* KindOf(SignalType inType, size_t& outIndex)
{
    for (size_t i = 0; i < kKinds.size(); ++i)
    {
        if (kKinds[i].mType == inType)
        {
            outIndex = i;
            return &kKinds[i];
        }
    }
    return nullptr;
}

std::vector<std::string> CutPieces(const std::string& inText)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t bar = inText.find('|', start);
        pieces.push_back(inText.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return pieces;
        start = bar + 1;
    }
}

template <class Signature> struct Emitter;

template <class... Args> struct Emitter<void(Args...)>
{
    static void Emit(void* inSignal, Args... inArgs)
    {
        (*static_cast<boost::signals2::signal<void(Args...)>*>(inSignal))(inArgs...);
    }
};

// One piece of a pre-signal's value as an argument, by the standard conversion of its type
// (std::stoi, std::stof, std::stod): the longest valid prefix; a piece with none, or beyond the type,
// throws the conversion's exception (the sender logs it and sends nothing).
template <class T> T Argument(const std::vector<std::string>& inPieces, size_t inIndex)
{
    return CNumber<T>::Sto(inPieces[inIndex]);
}

// The arguments of one kind from the pieces.
void EmitWithPieces(SignalType inType, void* inSignal, const std::vector<std::string>& inPieces,
                    const std::string& inWhole)
{
    using namespace DeclarativeUI;
    const auto& p = inPieces;
    const auto integer = [&](size_t i) { return Argument<int>(inPieces, i); };
    const auto real = [&](size_t i) { return Argument<double>(inPieces, i); };
    switch (inType)
    {
    case e_void_void:
        Emitter<void()>::Emit(inSignal);
        break;
    case e_void_int:
        Emitter<void(int)>::Emit(inSignal, integer(0));
        break;
    case e_void_int_int:
        Emitter<void(int, int)>::Emit(inSignal, integer(0), integer(1));
        break;
    case e_void_int_float:
        Emitter<void(int, float)>::Emit(inSignal, integer(0), Argument<float>(inPieces, 1));
        break;
    case e_void_string:
        Emitter<void(const std::string&)>::Emit(inSignal, inWhole);
        break;
    case e_void_string_string:
        Emitter<void(const std::string&, const std::string&)>::Emit(inSignal, p[0], p[1]);
        break;
    case e_void_string_int:
        Emitter<void(const std::string&, int)>::Emit(inSignal, p[0], integer(1));
        break;
    case e_void_string_int_int:
        Emitter<void(const std::string&, int, int)>::Emit(inSignal, p[0], integer(1), integer(2));
        break;
    case e_void_double:
        Emitter<void(double)>::Emit(inSignal, real(0));
        break;
    case e_void_double_double:
        Emitter<void(double, double)>::Emit(inSignal, real(0), real(1));
        break;
    case e_void_double_int:
        Emitter<void(double, int)>::Emit(inSignal, real(0), integer(1));
        break;
    default:
        break;
    }
}

// Converts before anything connects, so a bad number leaves no connection behind.
void CheckConversions(SignalType inType, const std::vector<std::string>& inPieces)
{
    using namespace DeclarativeUI;
    const auto integer = [&](size_t i) { std::ignore = Argument<int>(inPieces, i); };
    const auto real = [&](size_t i) { std::ignore = Argument<double>(inPieces, i); };
    switch (inType)
    {
    case e_void_int:
        integer(0);
        break;
    case e_void_int_int:
        integer(0), integer(1);
        break;
    case e_void_int_float:
        integer(0), std::ignore = Argument<float>(inPieces, 1);
        break;
    case e_void_string_int:
        integer(1);
        break;
    case e_void_string_int_int:
        integer(1), integer(2);
        break;
    case e_void_double:
        real(0);
        break;
    case e_void_double_double:
        real(0), real(1);
        break;
    case e_void_double_int:
        real(0), integer(1);
        break;
    default:
        break;
    }
}

template <class Signature>
std::shared_ptr<void> MakeSignal(PreSignalSender& ioOwner, const std::string& inName, SignalType inType)
{
    auto signal = std::make_shared<boost::signals2::signal<Signature>>();
    ioOwner.RegisterSignal<Signature>(inName, inType, signal.get());
    return signal;
}

} // namespace

PreSignalSender::PreSignalSender() : mPreActionSignals(kKinds.size()) {}

PreSignalSender::~PreSignalSender() = default;

bool PreSignalSender::CreateMissingSignal(const std::string& inName)
{
    using namespace DeclarativeUI;
    for (size_t i = 0; i < kKinds.size(); ++i)
    {
        if (inName != SignalName(kKinds[i]))
            continue;
        std::shared_ptr<void> made;
        switch (kKinds[i].mType)
        {
        case e_void_void:
            made = MakeSignal<void()>(*this, inName, e_void_void);
            break;
        case e_void_int:
            made = MakeSignal<void(int)>(*this, inName, e_void_int);
            break;
        case e_void_int_int:
            made = MakeSignal<void(int, int)>(*this, inName, e_void_int_int);
            break;
        case e_void_int_float:
            made = MakeSignal<void(int, float)>(*this, inName, e_void_int_float);
            break;
        case e_void_string:
            made = MakeSignal<void(const std::string&)>(*this, inName, e_void_string);
            break;
        case e_void_string_string:
            made = MakeSignal<void(const std::string&, const std::string&)>(*this, inName, e_void_string_string);
            break;
        case e_void_string_int:
            made = MakeSignal<void(const std::string&, int)>(*this, inName, e_void_string_int);
            break;
        case e_void_string_int_int:
            made = MakeSignal<void(const std::string&, int, int)>(*this, inName, e_void_string_int_int);
            break;
        case e_void_double:
            made = MakeSignal<void(double)>(*this, inName, e_void_double);
            break;
        case e_void_double_double:
            made = MakeSignal<void(double, double)>(*this, inName, e_void_double_double);
            break;
        case e_void_double_int:
            made = MakeSignal<void(double, int)>(*this, inName, e_void_double_int);
            break;
        default:
            return false;
        }
        mPreActionSignals[i] = std::move(made);
        return true;
    }
    return false;
}

bool PreSignalSender::SendPreSignal(const std::vector<TutoPreSignal>& inSignals,
                                    const DeclarativeUI::BasicShared& inShared)
{
    for (const auto& signal : inSignals)
        if (!SendOne(signal, inShared))
            return false;
    return true;
}

bool PreSignalSender::SendOne(const TutoPreSignal& inSignal, const DeclarativeUI::BasicShared& inShared)
{
    try
    {
        DeclarativeUI::Slots* destination = inShared.GetSlots(inSignal.mDest);
        if (destination == nullptr)
            throw std::runtime_error("'" + inSignal.mDest + "' not found in components and actions.");
        const std::vector<std::string> pieces = CutPieces(inSignal.mValue);
        DeclarativeUI::SignalInfo slot;
        if (!destination->GetSlot(inSignal.mSlot, slot))
        {
            VLOG_AT("gui", CLog::kError, "Tutorials - [SendPreSignal] slot doesn't exist : ", inSignal.mSlot);
            return false;
        }
        size_t index = 0;
        const PreSignalKind* kind = KindOf(slot.type, index);
        if (kind == nullptr)
            return true;
        if (kind->mPieces != 0 && pieces.size() != kind->mPieces)
        {
            VLOG_AT("gui", CLog::kError, "Tutorials - [SendPreSignal] Couldn't send signal to", inSignal.mDest);
            return false;
        }
        CheckConversions(kind->mType, pieces);
        const std::string name = SignalName(*kind);
        DeclarativeUI::SignalConnector connector(*this, *destination);
        if (!connector.CheckConnection(name, inSignal.mSlot))
        {
            VLOG_AT("gui", CLog::kError, "Tutorials - [SendPreSignal] Couldn't connect signal ", name);
            if (kind->mType == DeclarativeUI::e_void_void)
                VLOG_AT("gui", CLog::kError, "Tutorials - [SendPreSignal] Couldn't send signal to : ", inSignal.mDest);
            else
                VLOG_AT("gui", CLog::kError, "Tutorials - [SendPreSignal] Couldn't send signal to", inSignal.mDest);
            return false;
        }
        struct Disconnect
        {
            DeclarativeUI::SignalConnector& mConnector;
            const std::string& mSignal;
            const std::string& mSlot;
            ~Disconnect() { mConnector.Disconnect(mSignal, mSlot); }
        } disconnect{connector, name, inSignal.mSlot};
        if (void* emitted = mPreActionSignals[index].get())
            EmitWithPieces(kind->mType, emitted, pieces, inSignal.mValue);
        return true;
    }
    catch (const std::exception& exception)
    {
        VLOG_AT("gui", CLog::kError, "Tutorials - [SendPreSignal] Slot destination doesn't exist ", exception.what());
        return false;
    }
}

} // namespace Velmora::Tutorials
