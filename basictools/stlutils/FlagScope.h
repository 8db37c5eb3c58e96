#pragma once

namespace Velmora {

// Sets a flag for the lifetime of the object and clears it at the end, also when the scope is left
// by an exception. The flag is a bool or an atomic one.
template <class Flag = bool> class FlagScope
{
public:
    explicit FlagScope(Flag& ioFlag) : mFlag(ioFlag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    Flag& mFlag;
};

} // namespace Velmora
