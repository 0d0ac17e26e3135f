#include "engine/ui/LayoutMath.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

LayoutChild C(float mn, float pf, float fx) {
    return LayoutChild{mn, pf, fx, 1, 0, true};
}

struct DistributionCase {
    const char* name;
    std::vector<LayoutChild> children;
    bool alongAxis;
    float size, padStart, padTotal, spacing, alignment;
    std::vector<LayoutPlacement> expected;
};

void PrintTo(const DistributionCase& c, std::ostream* os) {
    *os << c.name;
}

class DistributionTest : public ::testing::TestWithParam<DistributionCase> {};

TEST_P(DistributionTest, PlacesChildren) {
    const DistributionCase& c = GetParam();
    const auto got =
        DistributeLayoutChildren(c.children, c.alongAxis, c.size, c.padStart, c.padTotal, c.spacing, c.alignment);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].pos, c.expected[i].pos, 1e-4) << c.name << " child " << i;
        EXPECT_NEAR(got[i].size, c.expected[i].size, 1e-4) << c.name << " child " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layout, DistributionTest,
    ::testing::Values(
        // Between the min sum (20) and the preferred sum (100) the children share by the same fraction.
        DistributionCase{
            "half way from min to preferred", {C(10, 50, 0), C(10, 50, 0)}, true, 60, 0, 0, 0, 0, {{0, 30}, {30, 30}}},
        DistributionCase{
            "unequal min and preferred", {C(0, 100, 0), C(20, 20, 0)}, true, 70, 0, 0, 0, 0, {{0, 50}, {50, 20}}},
        // Below the min sum nobody shrinks further: the run overflows.
        DistributionCase{"below min", {C(10, 50, 0), C(10, 50, 0)}, true, 5, 0, 0, 0, 0, {{0, 10}, {10, 10}}},
        // Space beyond preferred goes to flexible children by weight.
        DistributionCase{"surplus to flexible",
                         {C(10, 50, 1), C(10, 50, 0), C(0, 0, 3)},
                         true,
                         200,
                         0,
                         0,
                         0,
                         0,
                         {{0, 75}, {75, 50}, {125, 75}}},
        // Without flexible children the run is aligned as a block.
        DistributionCase{
            "no flexible, centred", {C(10, 50, 0), C(10, 50, 0)}, true, 200, 0, 0, 0, 0.5f, {{50, 50}, {100, 50}}},
        DistributionCase{"no flexible, end aligned, padding and spacing",
                         {C(10, 50, 0), C(10, 50, 0)},
                         true,
                         200,
                         5,
                         15,
                         10,
                         1.0f,
                         {{80, 50}, {140, 50}}},
        // Padding and spacing are taken off before min/preferred interpolation.
        DistributionCase{"padding and spacing in the totals",
                         {C(10, 50, 0), C(10, 50, 0)},
                         true,
                         80,
                         5,
                         10,
                         10,
                         0,
                         {{5, 30}, {45, 30}}},
        // Across the axis: inner size clamped to [min, preferred], or to the whole size when flexible.
        DistributionCase{"across, preferred caps", {C(10, 40, 0)}, false, 100, 0, 0, 0, 0.5f, {{30, 40}}},
        DistributionCase{"across, flexible fills", {C(10, 40, 1)}, false, 100, 10, 20, 0, 0.5f, {{10, 80}}},
        DistributionCase{"across, min wins", {C(60, 60, 0)}, false, 50, 0, 0, 0, 1.0f, {{-10, 60}}}));

TEST(LayoutMath, UncontrolledChildKeepsItsSizeInsideItsCell) {
    // A child whose size the group does not control keeps it; with force-expand (flexible 1) its cell
    // grows and the alignment places the child inside the cell.
    LayoutChild a{0, 20, 1, 1, 20, false};
    LayoutChild b{0, 20, 1, 1, 20, false};
    const auto got = DistributeLayoutChildren({a, b}, true, 100, 0, 0, 0, 0.5f);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FLOAT_EQ(got[0].pos, 15); // cell 0..50, child 20 centred
    EXPECT_FLOAT_EQ(got[0].size, 20);
    EXPECT_FLOAT_EQ(got[1].pos, 65);
}

TEST(LayoutMath, ChildScaleCountsInTotalsAndAdvance) {
    LayoutChild half{10, 50, 0, 0.5f, 0, true};
    const LayoutTotals t = CombineLayoutChildren({half, C(10, 50, 0)}, true, 0, 0);
    EXPECT_FLOAT_EQ(t.min, 15);
    EXPECT_FLOAT_EQ(t.preferred, 75);
    const auto got = DistributeLayoutChildren({half, C(10, 50, 0)}, true, 75, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(got[0].size, 50);
    EXPECT_FLOAT_EQ(got[1].pos, 25); // advanced by the scaled size
}

TEST(LayoutMath, TotalsAcrossTakeTheLargestChild) {
    const LayoutTotals t = CombineLayoutChildren({C(10, 30, 0), C(20, 25, 2)}, false, 4, 100);
    EXPECT_FLOAT_EQ(t.min, 24);
    EXPECT_FLOAT_EQ(t.preferred, 34);
    EXPECT_FLOAT_EQ(t.flexible, 2);
}

TEST(LayoutMath, AlignmentFractions) {
    EXPECT_FLOAT_EQ(AlignmentOnAxis(TextAnchor::LowerRight, 0), 1.0f);
    EXPECT_FLOAT_EQ(AlignmentOnAxis(TextAnchor::LowerRight, 1), 1.0f);
    EXPECT_FLOAT_EQ(AlignmentOnAxis(TextAnchor::MiddleLeft, 0), 0.0f);
    EXPECT_FLOAT_EQ(AlignmentOnAxis(TextAnchor::MiddleLeft, 1), 0.5f);
    EXPECT_FLOAT_EQ(AlignmentOnAxis(TextAnchor::UpperCenter, 1), 0.0f);
}

} // namespace
