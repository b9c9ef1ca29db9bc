#pragma once

namespace brisquel::space::engines::lanes
{
/** Travel time of each lane's spring, in seconds. */
inline constexpr double baseSeconds[4] { 0.0298, 0.0316, 0.0425, 0.057 };
/** How strongly each lane disperses relative to the tension. */
inline constexpr double factor[4] { 1.0, 0.92, 1.08, 1.5 };
/** Polarity of the drive into each lane. */
inline constexpr float inputSign[4] { 1.0f, -1.0f, 1.0f, 1.0f };
/** Output weights with three or four springs. */
inline constexpr float leftWeight[4] { 1.0f, 0.0f, 0.5f, 0.35f };
inline constexpr float rightWeight[4] { 0.0f, 1.0f, -0.5f, 0.35f };
/** Output weights with two springs (lanes 0 and 2 only, one side each). */
inline constexpr float twoSpringLeft[4] { 1.129f, 0.0f, 0.0f, 0.0f };
inline constexpr float twoSpringRight[4] { 0.0f, 0.0f, -1.23f, 0.0f };
/** The feedback mixing rotation: cosine and sine of 0.4 rad. */
inline constexpr float rotationCos = 0.921061f;
inline constexpr float rotationSin = 0.38941833f;
} // namespace brisquel::space::engines::lanes
