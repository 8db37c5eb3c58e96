// Feeds arbitrary bytes to the one reading of numbers. The C conversions must give, on every text, in
// every base, what the C and C++ libraries give in the "C" locale: the same value (the same bits for
// reals), the same characters taken and the same ERANGE, the same exception. The whole reading must
// agree with the leading one and take only a finite value. Nothing may read past the text.

#include "wrapperlib/tests/fuzz/FuzzCheck.h"

#include "basictools/stlutils/Numbers.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace Velmora;

template <class T> bool SameValue(T inA, T inB)
{
    return std::memcmp(&inA, &inB, sizeof(T)) == 0;
}

// What the C library reads of the terminated copy.
template <class T> CReading<T> CLibrary(const std::string& inText, int inBase)
{
    errno = 0;
    char* end = nullptr;
    CReading<T> read;
    if constexpr (std::is_same_v<T, long>)
        read.mValue = std::strtol(inText.c_str(), &end, inBase);
    else if constexpr (std::is_same_v<T, unsigned long>)
        read.mValue = std::strtoul(inText.c_str(), &end, inBase);
    else if constexpr (std::is_same_v<T, float>)
        read.mValue = std::strtof(inText.c_str(), &end);
    else
        read.mValue = std::strtod(inText.c_str(), &end);
    read.mOutOfRange = errno == ERANGE;
    read.mLength = static_cast<size_t>(end - inText.c_str());
    errno = 0;
    return read;
}

template <class T> void CheckAgainstTheLibrary(std::string_view inView, const std::string& inText, int inBase)
{
    const CReading<T> ours = CNumber<T>::Strto(inView, inBase);
    const CReading<T> theirs = CLibrary<T>(inText, inBase);
    Fuzz::Check(ours.mLength == theirs.mLength && ours.mOutOfRange == theirs.mOutOfRange);
    Fuzz::Check(SameValue(ours.mValue, theirs.mValue) ||
                (std::is_floating_point_v<T> && std::isnan(ours.mValue) && std::isnan(theirs.mValue)));
}

// The outcome of a standard conversion: 0 a value, 1 invalid_argument, 2 out_of_range.
template <class Convert> int Outcome(Convert&& inConvert)
{
    try
    {
        inConvert();
        return 0;
    }
    catch (const std::invalid_argument&)
    {
        return 1;
    }
    catch (const std::out_of_range&)
    {
        return 2;
    }
}

template <class T> void CheckTheWholeReading(std::string_view inView)
{
    const NumberText<T> whole = WholeNumber<T>::Read(inView);
    if constexpr (std::is_floating_point_v<T>)
        Fuzz::Check(!whole || std::isfinite(whole.mValue));
    size_t length = 0;
    const NumberText<T> leading = WholeNumber<T>::Leading(inView, length);
    Fuzz::Check(length <= inView.size());
    Fuzz::Check((leading.mError == NumberTextError::kNone || leading.mError == NumberTextError::kOutOfRange) ==
                (length != 0));
    // A text that is all one number reads the same both ways.
    if (leading && length == inView.size())
        Fuzz::Check(whole && SameValue(whole.mValue, leading.mValue));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    // The text without its terminator, on the heap at its exact size: a read past it is a finding.
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    if (text.find('\0') != std::string::npos)
        return 0;
    const auto exact = std::make_unique<char[]>(inSize == 0 ? 1 : inSize);
    std::memcpy(exact.get(), inData, inSize);
    const std::string_view view(exact.get(), inSize);

    CheckAgainstTheLibrary<double>(view, text, 10);
    CheckAgainstTheLibrary<float>(view, text, 10);
    for (const int base : {0, 2, 8, 10, 16, 36})
    {
        CheckAgainstTheLibrary<long>(view, text, base);
        CheckAgainstTheLibrary<unsigned long>(view, text, base);
    }
    Fuzz::Check(Outcome([&] { CNumber<int>::Sto(view); }) == Outcome([&] { std::stoi(text); }));
    Fuzz::Check(Outcome([&] { CNumber<float>::Sto(view); }) == Outcome([&] { std::stof(text); }));
    Fuzz::Check(Outcome([&] { CNumber<double>::Sto(view); }) == Outcome([&] { std::stod(text); }));
    Fuzz::Check(Outcome([&] { CNumber<unsigned long>::Sto(view, nullptr, 16); }) ==
                Outcome([&] { std::stoul(text, nullptr, 16); }));

    CheckTheWholeReading<int32_t>(view);
    CheckTheWholeReading<uint8_t>(view);
    CheckTheWholeReading<double>(view);
    CheckTheWholeReading<float>(view);
    return 0;
}
