/*
 * Compares WrapAngle with a plain std::remainder version on zeros, tiny and huge values and the
 * floats next to PI, where a shortcut would most easily differ.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/Pose2D.h"

namespace {

using engine::pose2d::PI;
using engine::pose2d::WrapAngle;

// The wrap as the remainder alone gives it: the reference the shortcut must match bit for bit.
float WrapByRemainder(float angle) {
    angle = std::remainder(angle, 2.0f * PI);
    // The remainder can be -PI itself; moving it up a turn keeps the range open at -PI and closed
    // at PI.
    return angle <= -PI ? angle + 2.0f * PI : angle;
}

TEST(Pose2D, WrapAngleMatchesTheRemainderEverywhere) {
    const float cases[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 1.0f, -1.0f, PI, -PI,
                           std::nextafter(PI, 0.0f), std::nextafter(-PI, 0.0f),
                           std::nextafter(PI, 4.0f), std::nextafter(-PI, -4.0f), 2.0f * PI,
                           -2.0f * PI, 3.0f * PI, -3.0f * PI, 7.5f, -7.5f, 1e6f, -1e6f,
                           std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (float angle : cases) {
        const float wrapped = WrapAngle(angle);
        const float reference = WrapByRemainder(angle);
        // -0.0f equals 0.0f, so the value check below would miss a lost sign.
        EXPECT_EQ(std::signbit(wrapped), std::signbit(reference)) << angle;
        EXPECT_EQ(wrapped, reference) << angle;
        EXPECT_GT(wrapped, -PI) << angle;
        EXPECT_LE(wrapped, PI) << angle;
    }
    EXPECT_TRUE(std::isnan(WrapAngle(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
