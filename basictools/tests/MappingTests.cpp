#include "basictools/CException.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"
#include "basictools/mapping/TablePotardMapping.h"
#include "basictools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::MappingTools;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct CurveCase
{
    int type;
    float order;
    float center;
    int kind;
    std::function<double(double)> formula;
};

double Sgn(double inValue)
{
    return inValue < 0 ? -1.0 : 1.0;
}

double Exp(double inK, double inX)
{
    return (std::exp(inK * inX) - 1.0) / (std::exp(inK) - 1.0);
}

// Every mapping type, with the curve it must follow.
std::vector<CurveCase> AllCurves()
{
    return {
        {0, 1.0f, 0.5f, 1, [](double x) { return x; }},
        {1, 3.0f, 0.5f, 1, [](double x) { return x; }},
        {-4, 1.0f, 0.5f, 1, [](double x) { return x; }},
        {2, 3.0f, 0.5f, 2, [](double x) { return std::pow(x, 3.0); }},
        {2, -1.0f, 0.5f, 2, [](double x) { return x; }}, // an order <= 0 counts as 1
        {3, 3.0f, 0.5f, 3, [](double x) { return 1.0 - std::pow(1.0 - x, 3.0); }},
        {4, 6.0f, 0.5f, 4, [](double x) { return Exp(6.0, x); }},
        {4, 1e-7f, 0.5f, 4, [](double x) { return x; }}, // k near 0 is linear
        {8, -2.26f, 0.5f, 4, [](double x) { return Exp(-2.26, x); }},
        {5, 4.0f, 0.5f, 5,
         [](double x)
         {
             const double u = 2 * x - 1;
             return 0.5 + 0.5 * Sgn(u) * Exp(4.0, std::fabs(u));
         }},
        {6, 2.0f, 0.5f, 6,
         [](double x)
         {
             const double u = 2 * x - 1;
             return 0.5 + 0.5 * Sgn(u) * std::pow(std::fabs(u), 2.0);
         }},
        {7, 2.0f, 0.3f, 7,
         [](double x)
         {
             const double d = x < 0.3 ? (x - 0.3) / 0.3 : (x - 0.3) / 0.7;
             return 0.5 + 0.5 * Sgn(d) * (1 - std::pow(1 - std::fabs(d), 2.0));
         }},
        {9, 1.0f, 0.5f, 8, [](double x) { return x * x * x; }},
        {10, 1.0f, 0.5f, 9, [](double x) { return x * x; }},
        {11, 1.0f, 0.5f, 10, [](double x) { return std::log10(1 + 9 * x); }},
        {12, 8.0f, 0.5f, 11, [](double x) { return std::pow(8.0, 2 * x - 1); }},
        {12, 1.0f, 0.5f, 11, [](double x) { return std::pow(16.0, 2 * x - 1); }}, // orders below 2 give 16
        {13, 1.0f, 0.5f, 12, [](double x) { return 1 - x; }},
        {14, 1.0f, 0.25f, 13, [](double x) { return x < 0.25 ? 2 * x : 0.5 + 0.5 * (x - 0.25) / 0.75; }},
        {15, 2.0f, 0.5f, 14, [](double x) { return std::sqrt(x); }},
        {16, 1.0f, 0.5f, 15, [](double x) { return 440.0 * std::pow(2.0, (127 * x - 69) / 12); }},
    };
}

std::string Describe(const CurveCase& inCase)
{
    return "type " + std::to_string(inCase.type) + " order " + std::to_string(inCase.order);
}

std::string ThrownText(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const CException& e)
    {
        return e.GetText();
    }
    catch (const std::invalid_argument& e)
    {
        return e.what();
    }
    return "<nothing thrown>";
}

} // namespace

TEST(PotardMapping, EveryCurveFollowsItsFormulaAndInverts)
{
    for (const auto& c : AllCurves())
    {
        SCOPED_TRACE(Describe(c));
        const PotardMappingVariant mapping = CreatePotardMapping(c.type, -1, 0.0f, 1.0f, c.order, c.center);
        ASSERT_EQ(mapping.Kind(), c.kind);
        const IPotardMapping& curve = mapping.GetMapping();
        for (float x : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
        {
            const double expected = c.formula(x);
            EXPECT_NEAR(curve.Map(x), expected, 2e-6 * std::max(1.0, std::fabs(expected))) << "x = " << x;
        }
        const float direction = curve.Map(1.0f) >= curve.Map(0.0f) ? 1.0f : -1.0f;
        for (int i = 0; i <= 100; ++i)
        {
            const float x = static_cast<float>(i) / 100.0f;
            EXPECT_NEAR(curve.InverseMap(curve.Map(x)), x, 1e-4) << "x = " << x;
            if (i > 0)
            {
                EXPECT_GE(direction * (curve.Map(x) - curve.Map(static_cast<float>(i - 1) / 100.0f)), 0.0f)
                    << "monotone at x = " << x;
            }
        }
        // Inputs outside the domain are clamped, NaN included.
        EXPECT_EQ(curve.Map(-3.0f), curve.Map(0.0f));
        EXPECT_EQ(curve.Map(7.0f), curve.Map(1.0f));
        EXPECT_EQ(curve.Map(kNaN), curve.Map(0.0f));
        for (float y : {-1e30f, 1e30f, kNaN})
        {
            const float n = curve.InverseMap(y);
            EXPECT_TRUE(n >= 0.0f && n <= 1.0f) << "y = " << y << " gives " << n;
        }
    }
}

TEST(PotardMapping, ExponentialValuesTheWidgetsRelyOn)
{
    const ExponentialPotardMapping k6(6.0f);
    EXPECT_NEAR(k6.Map(0.5f), 0.04743f, 1e-5f);
    EXPECT_FLOAT_EQ(k6.GetFactor(), 0.0024849116f);
    EXPECT_FLOAT_EQ(ExponentialPotardMapping(-2.26f).GetFactor(), -1.1165082f);
    EXPECT_FLOAT_EQ(ExponentialPotardMapping(0.0f).Map(0.3f), 0.3f);

    // A large order neither overflows nor loses the ends.
    for (float k : {500.0f, -500.0f, 5000.0f})
    {
        const ExponentialPotardMapping steep(k);
        EXPECT_EQ(steep.Map(0.0f), 0.0f) << k;
        EXPECT_EQ(steep.Map(1.0f), 1.0f) << k;
        EXPECT_TRUE(std::isfinite(steep.Map(0.7f))) << k;
        EXPECT_EQ(steep.InverseMap(1.0f), 1.0f) << k;
    }
}

TEST(PotardMapping, OnlyHarmonicSemitoneAndTableHaveTheirOwnRange)
{
    for (const auto& c : AllCurves())
    {
        const PotardMappingVariant mapping = CreatePotardMapping(c.type, -1, 0.0f, 1.0f, c.order, c.center);
        const bool own = c.type == 12 || c.type == 16;
        EXPECT_EQ(mapping.HasOwnRange(), own) << Describe(c);
        EXPECT_EQ(mapping.GetMapping().HasOwnRange(), own) << Describe(c);
    }
    EXPECT_EQ(HarmonicPotardMapping(8.0f).GetOwnRange(), (MappingRange{0.125f, 8.0f}));
    EXPECT_EQ(HarmonicPotardMapping(0.0f).GetOwnRange(), (MappingRange{0.0625f, 16.0f}));
    const auto semitones = SemitoneToFrequencyPotardMapping().GetOwnRange();
    ASSERT_TRUE(semitones.has_value());
    EXPECT_NEAR(semitones->mMin, 8.1758f, 1e-4f);
    EXPECT_NEAR(semitones->mMax, 12543.854f, 1e-2f);
    EXPECT_FLOAT_EQ(SemitoneToFrequencyPotardMapping().Map(69.0f / 127.0f), 440.0f);

    const TablePotardMapping table({1.0f, 2.0f, 4.0f});
    EXPECT_EQ(table.GetOwnRange(), (MappingRange{1.0f, 4.0f}));
    const PotardMappingVariant custom(&table);
    EXPECT_EQ(custom.Kind(), PotardMappingVariant::kCustom);
    EXPECT_TRUE(custom.HasOwnRange());
    EXPECT_EQ(custom.GetRange(), (MappingRange{1.0f, 4.0f}));
}

TEST(PotardMapping, FactoryRangePrecisionAndUnknownType)
{
    const auto linear = CreatePotardMapping(1, 2, 10.0f, 5.0f, 1.0f, 0.5f);
    EXPECT_EQ(linear.GetRange(), (MappingRange{10.0f, 5.0f})); // kept in the order given
    EXPECT_EQ(linear.GetPrecision(), 2);
    EXPECT_EQ(linear.GetFinePrecision(), 2);
    EXPECT_FALSE(linear.IsFlipped());
    EXPECT_EQ(CreatePotardMapping(0, -1, 10.0f, 5.0f, 1.0f, 0.5f).GetRange(), (MappingRange{0.0f, 1.0f}));

    PotardMappingVariant filled = CreatePotardMapping(4, 1, 20.0f, 20000.0f, 6.0f, 0.5f);
    CreatePotardMapping(filled, 1, -1, 0.0f, 1.0f, 1.0f, 0.5f);
    EXPECT_EQ(filled.Kind(), 1);
    EXPECT_EQ(filled.GetRange(), (MappingRange{0.0f, 1.0f}));
    EXPECT_EQ(filled.GetPrecision(), -1);

    for (int type : {17, 1000})
        EXPECT_EQ(ThrownText([&] { CreatePotardMapping(type, -1, 0.0f, 1.0f, 1.0f, 0.5f); }),
                  "Potard Mapping not found.")
            << type;
    PotardMappingVariant kept = CreatePotardMapping(4, 3, 20.0f, 200.0f, 2.0f, 0.5f);
    EXPECT_EQ(ThrownText([&] { CreatePotardMapping(kept, 17, -1, 0.0f, 1.0f, 1.0f, 0.5f); }),
              "Potard Mapping not found.");
    EXPECT_EQ(kept.Kind(), 4); // a failed fill leaves the mapping as it was
    EXPECT_EQ(kept.GetPrecision(), 3);
}

TEST(PotardMapping, Tags)
{
    struct Case
    {
        std::string_view tag;
        int kind;
        float x;
        float mapped; // Map(x)
    };
    const Case cases[] = {
        {"linear", 1, 0.3f, 0.3f},
        {"poly", 2, 0.3f, 0.3f}, // order 1 by default
        {"poly(2)", 2, 0.3f, 0.09f},
        {" invpoly ( 2 ) ", 3, 0.5f, 0.75f},
        {"exp(6)", 4, 0.5f, 0.0474258f},
        {"exp(-2.26)", 4, 0.0f, 0.0f},
        {"bipolarexp(4)", 5, 0.5f, 0.5f},
        {"bipolarpoly(2)", 6, 0.75f, 0.625f},
        {"bipolarinvpow(2,0.3)", 7, 0.3f, 0.5f},
        {"bipolarinvpow( 2 , 0.8 )", 7, 0.8f, 0.5f},
        {"envtime", 8, 0.5f, 0.125f},
        {"mixertime", 9, 0.5f, 0.25f},
        {"meter", 10, 1.0f / 9.0f, std::log10(2.0f)},
        {"harmonic(4)", 11, 1.0f, 4.0f},
        {"reverse", 12, 0.2f, 0.8f},
        {"piecewise(1,0.2)", 13, 0.2f, 0.5f},
        {"piecewise", 13, 0.5f, 0.5f}, // centre 0.5 by default
        {"inverse(2)", 14, 0.25f, 0.5f},
        {"semitone2freq", 15, 69.0f / 127.0f, 440.0f},
    };
    for (const auto& c : cases)
    {
        const PotardMappingVariant mapping = CreatePotardMappingFromTag(c.tag, 2, 0.0f, 1.0f);
        EXPECT_EQ(mapping.Kind(), c.kind) << c.tag;
        EXPECT_NEAR(mapping.GetMapping().Map(c.x), c.mapped, 1e-5f * std::max(1.0f, c.mapped)) << c.tag;
        EXPECT_EQ(mapping.GetPrecision(), 2) << c.tag;
    }

    PotardMappingVariant filled;
    CreatePotardMappingFromTag(20.0f, 20000.0f, filled, "exp(6)", 1);
    ASSERT_NE(filled.GetIf<ExponentialPotardMapping>(), nullptr);
    EXPECT_EQ(filled.GetIf<ExponentialPotardMapping>()->GetOrder(), 6.0f);
    EXPECT_EQ(filled.GetRange(), (MappingRange{20.0f, 20000.0f}));
    EXPECT_EQ(filled.GetFinePrecision(), 1);

    for (std::string_view bad : {"", "  ", "Linear", "expo", "exp(", "exp()", "exp(6", "exp(6,)", "exp(6,0.5,1)",
                                 "exp 6", "exp(6)x", "exp(a)", "exp(6)(2)", "(6)", "exp(1e99)"})
        EXPECT_EQ(ThrownText([&] { CreatePotardMappingFromTag(bad, -1, 0.0f, 1.0f); }),
                  "Not well formed mapping tag " + std::string(bad))
            << bad;
}

TEST(TablePotardMapping, MapsInvertsAndRefusesBadTables)
{
    const TablePotardMapping table({1.0f, 2.0f, 4.0f});
    struct Point
    {
        float x;
        float y;
    };
    for (const Point p :
         {Point{0.0f, 1.0f}, Point{0.25f, 1.5f}, Point{0.5f, 2.0f}, Point{0.75f, 3.0f}, Point{1.0f, 4.0f}})
    {
        EXPECT_FLOAT_EQ(table.Map(p.x), p.y) << p.x;
        EXPECT_FLOAT_EQ(table.InverseMap(p.y), p.x) << p.y;
    }
    // Outside [0, 1] (and NaN) nothing is read beyond the table.
    EXPECT_FLOAT_EQ(table.Map(2.0f), 4.0f);
    EXPECT_FLOAT_EQ(table.Map(-1.0f), 1.0f);
    EXPECT_FLOAT_EQ(table.Map(kNaN), 1.0f);
    EXPECT_FLOAT_EQ(table.InverseMap(100.0f), 1.0f);
    EXPECT_FLOAT_EQ(table.InverseMap(-100.0f), 0.0f);
    EXPECT_FLOAT_EQ(table.InverseMap(kNaN), 0.0f);
    EXPECT_EQ(std::vector<float>(table.GetValues().begin(), table.GetValues().end()),
              (std::vector<float>{1.0f, 2.0f, 4.0f}));

    const TablePotardMapping single({5.0f});
    EXPECT_FLOAT_EQ(single.Map(0.7f), 5.0f);
    EXPECT_FLOAT_EQ(single.InverseMap(5.0f), 0.0f);

    EXPECT_EQ(ThrownText([] { TablePotardMapping({}); }), "TablePotardMapping: empty table.");
    for (const auto& bad : {std::vector<float>{1.0f, 1.0f}, std::vector<float>{1.0f, 3.0f, 2.0f},
                            std::vector<float>{1.0f, kNaN}, std::vector<float>{kNaN, 1.0f}})
        EXPECT_EQ(ThrownText([&] { TablePotardMapping{bad}; }),
                  "TablePotardMapping: table is not striclty increasing.");
}

TEST(PotardMappingVariant, DefaultCopyAndMove)
{
    const PotardMappingVariant byDefault;
    EXPECT_EQ(byDefault.Kind(), 1);
    EXPECT_EQ(byDefault.GetRange(), (MappingRange{0.0f, 1.0f}));
    EXPECT_EQ(byDefault.GetPrecision(), -1);
    EXPECT_EQ(byDefault.GetFinePrecision(), -1);
    EXPECT_FALSE(byDefault.HasOwnRange());
    EXPECT_FALSE(byDefault.IsFlipped());

    // A copy holds its own curve: it outlives the source (the sanitizer sees a dangling pointer).
    auto source = std::make_unique<PotardMappingVariant>(CreatePotardMapping(12, 3, 0.0f, 1.0f, 8.0f, 0.5f));
    source->SetFlipped(true);
    source->SetPrecision(3, 5);
    PotardMappingVariant copy;
    copy = *source;
    const PotardMappingVariant constructed(*source);
    source.reset();
    for (const PotardMappingVariant* held : std::initializer_list<const PotardMappingVariant*>{&copy, &constructed})
    {
        EXPECT_EQ(held->Kind(), 11);
        EXPECT_TRUE(held->HasOwnRange());
        EXPECT_FLOAT_EQ(held->GetMapping().Map(1.0f), 8.0f);
        EXPECT_TRUE(held->IsFlipped());
        EXPECT_EQ(held->GetPrecision(), 3);
        EXPECT_EQ(held->GetFinePrecision(), 5);
    }
    auto& alias = copy;
    copy = alias; // self-assignment keeps everything
    EXPECT_FLOAT_EQ(copy.GetMapping().Map(1.0f), 8.0f);

    // A move takes everything and leaves the default linear mapping behind.
    PotardMappingVariant moved(std::move(copy));
    EXPECT_EQ(moved.Kind(), 11);
    EXPECT_FLOAT_EQ(moved.GetMapping().Map(0.0f), 0.125f);
    EXPECT_EQ(copy.Kind(), 1); // NOLINT(bugprone-use-after-move): the moved-from state is specified
    EXPECT_FLOAT_EQ(copy.GetMapping().Map(0.3f), 0.3f);
    EXPECT_FALSE(copy.HasOwnRange());
    EXPECT_FALSE(copy.IsFlipped());
    EXPECT_EQ(copy.GetPrecision(), -1);

    PotardMappingVariant target = CreatePotardMapping(4, 1, 20.0f, 20000.0f, 6.0f, 0.5f);
    target = std::move(moved);
    EXPECT_EQ(target.Kind(), 11);
    EXPECT_EQ(moved.Kind(), 1); // NOLINT(bugprone-use-after-move)
    auto& self = target;
    target = std::move(self);
    EXPECT_EQ(target.Kind(), 11);

    // A custom curve is shared, not copied; CopyAlternative keeps precisions and flipped flag.
    const TablePotardMapping table({0.0f, 10.0f});
    PotardMappingVariant custom(&table);
    const PotardMappingVariant customCopy = custom;
    EXPECT_EQ(&customCopy.GetMapping(), &table);
    PotardMappingVariant alternative = CreatePotardMapping(4, 2, 20.0f, 20000.0f, 6.0f, 0.5f);
    alternative.SetFlipped(true);
    alternative.CopyAlternative(custom);
    EXPECT_EQ(&alternative.GetMapping(), &table);
    EXPECT_EQ(alternative.GetRange(), (MappingRange{0.0f, 10.0f}));
    EXPECT_TRUE(alternative.HasOwnRange());
    EXPECT_TRUE(alternative.IsFlipped());
    EXPECT_EQ(alternative.GetPrecision(), 2);
    EXPECT_EQ(PotardMappingVariant(static_cast<const IPotardMapping*>(nullptr)).Kind(), 1);
}

TEST(PotardMapping, MapInverseMapAndToMappedAllocateNothing)
{
    std::vector<PotardMappingVariant> mappings;
    for (const auto& c : AllCurves())
        mappings.push_back(CreatePotardMapping(c.type, -1, 20.0f, 20000.0f, c.order, c.center));
    const TablePotardMapping table({1.0f, 2.0f, 4.0f, 8.0f});
    mappings.emplace_back(&table);

    float sink = 0.0f;
    Testing::AllocationCounter counter;
    for (const auto& mapping : mappings)
    {
        for (int i = 0; i <= 20; ++i)
        {
            const float x = static_cast<float>(i) / 20.0f;
            sink += mapping.GetMapping().InverseMap(mapping.GetMapping().Map(x));
            sink += ToMapped(mapping, x);
            sink += MappedToNormalized(mapping, ToMapped(mapping, x));
        }
        PotardMappingVariant copy = mapping;
        PotardMappingVariant moved = std::move(copy);
        sink += moved.GetMapping().Map(0.5f);
    }
    EXPECT_EQ(counter.GetAllocations(), 0u);
    EXPECT_EQ(counter.GetDeallocations(), 0u);
    EXPECT_TRUE(std::isfinite(sink));
}
