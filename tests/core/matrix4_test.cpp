/*
 * Checks matrix and quaternion arithmetic against results worked out by hand and against
 * identities that hold for random input. Vectors are columns: elements 12 to 14 hold the
 * translation, and in a product the right factor acts first. A fixed-seed generator supplies
 * well-conditioned transforms, and results are compared by applying them to points or by
 * rebuilding a matrix, because angles and quaternion signs are not unique. Tolerances grow with
 * the length of the calculation, while exact comparisons mark places where rounding has no excuse.
 */
#include "kel/core/matrix4.h"
#include "kel/core/quaternion.h"

#include "GeometryAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kel;
using namespace kel::core;
using kel::test::near;

namespace
{

/// The same rotation: q or −q.
testing::AssertionResult sameRotation(const quaternion& a, const quaternion& b, f32 tolerance = 1e-5f)
{
    // Compares the captured `a` with one candidate, component by component, so that both signs go
    // through the same test.
    auto close = [&](const quaternion& q)
    {
        return equals(a.X, q.X, tolerance) && equals(a.Y, q.Y, tolerance) && equals(a.Z, q.Z, tolerance) &&
               equals(a.W, q.W, tolerance);
    };
    // Negating all four components leaves the rotation matrix unchanged, since its entries are
    // built from products of two components. A conversion may therefore return either sign.
    if (close(b) || close(-b))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.X << ", " << a.Y << ", " << a.Z << ", " << a.W << ") != (" << b.X
                                       << ", " << b.Y << ", " << b.Z << ", " << b.W << ")";
}

// The result is returned by value, so it outlives the temporary matrix that the setter works on.
matrix4 translation(const vector3df& t) { return matrix4().setTranslation(t); }

// Each test creates its own instance and so starts from the same seed. A failing index `i` then
// comes up again on the next run with the same standard library, whichever other tests ran before.
struct Random
{
    std::mt19937 engine{2024};
    f32 operator()(f32 low, f32 high) { return std::uniform_real_distribution<f32>(low, high)(engine); }
    // Braces evaluate their elements from left to right, so X, Y and Z take successive draws.
    // Function-call parentheses would leave that order open and could change the sequence between
    // compilers.
    vector3df vector(f32 low, f32 high) { return {(*this)(low, high), (*this)(low, high), (*this)(low, high)}; }
    /// A rotation, a scale of 0.5 to 2 per axis and a translation: well conditioned.
    matrix4 affine()
    {
        matrix4 scale;
        scale.setScale(vector(0.5f, 2));
        matrix4 rotation;
        rotation.setRotationDegrees(vector(0, 360));
        // Read from the right: scale, then rotate, then move. The determinant is the product of
        // the three scales, between 0.125 and 8, so an inverse exists and stays accurate.
        return translation(vector(-10, 10)) * rotation * scale;
    }
};

} // namespace

TEST(Matrix4, StartsAsTheIdentity)
{
    const matrix4 m;
    // The diagonal of a 4 by 4 matrix sits at indices 0, 5, 10 and 15, the multiples of 5.
    for (u32 i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], i % 5 == 0 ? 1.f : 0.f) << i;
    EXPECT_TRUE(m.isIdentity());
    EXPECT_EQ(m, IdentityMatrix);
    matrix4 almost = m;
    // These values bracket the tolerance of `isIdentity`: an error of 1e-6 still passes, on or off
    // the diagonal, while 2e-6 fails.
    almost[12] = 1e-6f;
    almost[5] = 1 - 1e-6f;
    EXPECT_TRUE(almost.isIdentity());
    almost[3] = 2e-6f;
    EXPECT_FALSE(almost.isIdentity());
    // Comparisons with NaN are false, so a check that merely looked for a difference above the
    // tolerance would let it through.
    almost[3] = std::nanf("");
    EXPECT_FALSE(almost.isIdentity());
}

TEST(Matrix4, RotationsTransformsAndTheProductOrder)
{
    matrix4 turn;
    turn.setRotationDegrees({0, 0, 90});
    vector3df p(1, 0, 0);
    turn.transformVect(p);
    EXPECT_TRUE(near(p, {0, 1, 0})) << "90 degrees about Z";
    turn.setRotationDegrees({90, 0, 0});
    // The two-argument form reads its second argument and overwrites `p`, so the result of the
    // previous check does not carry over.
    turn.transformVect(p, {0, 1, 0});
    EXPECT_TRUE(near(p, {0, 0, 1})) << "90 degrees about X";
    turn.setRotationDegrees({0, 90, 0});
    turn.transformVect(p, {0, 0, 1});
    EXPECT_TRUE(near(p, {1, 0, 0})) << "90 degrees about Y";

    // A × B applies B first: rotate, then move.
    turn.setRotationDegrees({0, 0, 90});
    const matrix4 moveThenTurn = turn * translation({1, 0, 0});
    const matrix4 turnThenMove = translation({1, 0, 0}) * turn;
    // Traced for (1, 0, 0): turning gives (0, 1, 0) and moving then gives (1, 1, 0). The other
    // order moves to (2, 0, 0) first and turns that into (0, 2, 0).
    turnThenMove.transformVect(p, {1, 0, 0});
    EXPECT_TRUE(near(p, {1, 1, 0}));
    moveThenTurn.transformVect(p, {1, 0, 0});
    EXPECT_TRUE(near(p, {0, 2, 0}));
    turnThenMove.rotateVect(p, {1, 0, 0});
    EXPECT_TRUE(near(p, {0, 1, 0})) << "directions ignore the translation";

    // The setter touches only the rotation part.
    matrix4 m = translation({4, 5, 6});
    // Element 3 lies outside both the rotation and the translation. The odd value shows that the
    // setter neither resets the matrix nor writes there.
    m[3] = 7;
    m.setRotationDegrees({10, 20, 30});
    EXPECT_EQ(m.getTranslation(), vector3df(4, 5, 6));
    EXPECT_EQ(m[3], 7.f);
    EXPECT_EQ(m[15], 1.f);

    Random random;
    for (u32 i = 0; i < 100; ++i)
    {
        const matrix4 a = random.affine(), b = random.affine();
        const vector3df q = random.vector(-5, 5);
        vector3df viaProduct, viaSteps;
        (a * b).transformVect(viaProduct, q);
        // The product must equal the two steps taken one after the other, `b` first. The wider
        // tolerance leaves room for the rounding of the extra multiplication.
        b.transformVect(viaSteps, q);
        a.transformVect(viaSteps);
        ASSERT_TRUE(near(viaProduct, viaSteps, 1e-3f)) << i;
    }
    EXPECT_EQ(m.getTransposed().getTransposed(), m);
    // Elements 4 and 12 lie across the diagonal from 1 and 3. Here `m[3]` is 7 and `m[12]` is 4,
    // so an untransposed copy would be noticed.
    EXPECT_EQ(m.getTransposed()[1], m[4]);
    EXPECT_EQ(m.getTransposed()[12], m[3]);
}

TEST(Matrix4, InverseOfKnownRandomAndSingularMatrices)
{
    // The target starts as something other than the identity, so a call that reports success
    // without writing would fail the next comparison.
    matrix4 out = translation({9, 9, 9});
    ASSERT_TRUE(IdentityMatrix.getInverse(out));
    EXPECT_EQ(out, IdentityMatrix);
    ASSERT_TRUE(translation({1, 2, 3}).getInverse(out));
    EXPECT_TRUE(near(out, translation({-1, -2, -3}), 0));

    // Determinants just below and above the smallest normal float.
    const matrix4 before = translation({5, 5, 5});
    // For a diagonal scale of (det, 1, 1) the determinant is `det` itself. The reciprocal of 1e-39
    // is beyond the f32 range, whereas 1e37, the reciprocal of the other value, still fits.
    for (const auto& [det, invertible] : {std::pair{1e-39f, false}, std::pair{1e-37f, true}})
    {
        matrix4 m;
        m.setScale({det, 1, 1});
        // Reset for each case, so that an untouched target can be told from one written in the
        // previous pass.
        out = before;
        EXPECT_EQ(m.getInverse(out), invertible) << det;
        if (!invertible)
            EXPECT_EQ(out, before) << "a failed inverse leaves the target";
        else
            EXPECT_TRUE(equals(out[0] * det, 1.f)) << det;
    }
    EXPECT_FALSE(matrix4::zero().getInverse(out));

    Random random;
    for (u32 i = 0; i < 200; ++i)
    {
        matrix4 m = random.affine();
        // With these two elements set, the bottom row is no longer (0, 0, 0, 1), so a shortcut
        // that inverts just the affine part would give a wrong result.
        m[3] = random(-0.2f, 0.2f); // and a projective row
        m[7] = random(-0.2f, 0.2f);
        matrix4 inverse;
        ASSERT_TRUE(m.getInverse(inverse));
        ASSERT_TRUE(near(inverse * m, IdentityMatrix, 1e-3f)) << i;
        ASSERT_TRUE(near(m * inverse, IdentityMatrix, 1e-3f)) << i;
        // Source and target are the same object here, so an inverse that wrote elements before it
        // had read them all would differ from the separate result.
        matrix4 inPlace = m;
        ASSERT_TRUE(inPlace.makeInverse());
        ASSERT_EQ(inPlace, inverse) << "in place gives the same bits";
    }
}

TEST(Matrix4, ScaleAndRotationDegreesRoundTrip)
{
    matrix4 scaleOnly;
    // Without a rotation the signs can be read straight from the diagonal, which is why -3 comes
    // back as it went in.
    scaleOnly.setScale({2, -3, 4});
    EXPECT_EQ(scaleOnly.getScale(), vector3df(2, -3, 4));

    Random random;
    for (u32 i = 0; i < 500; ++i)
    {
        const vector3df angles = random.vector(0, 360);
        const vector3df scale = random.vector(0.5f, 3);
        matrix4 rotation;
        rotation.setRotationDegrees(angles);
        matrix4 scaled;
        scaled.setScale(scale);
        // The scale acts before the rotation, so it stretches the rotated axes and can be found as
        // their lengths. The drawn factors are positive because a length carries no sign.
        const matrix4 m = rotation * scaled;
        ASSERT_TRUE(near(m.getScale(), scale, 1e-4f)) << i;
        // The angles found are not compared with those drawn, since two sets can describe one
        // rotation: (10, 120, 20) equals (190, 60, 200). The matrix rebuilt from them has to match
        // instead.
        const vector3df found = m.getRotationDegrees();
        for (auto f : vector3df::fields())
            ASSERT_TRUE(found.*f >= 0 && found.*f <= 360) << i;
        matrix4 rebuilt;
        rebuilt.setRotationDegrees(found);
        ASSERT_TRUE(near(rebuilt, rotation, 1e-4f)) << i;
    }
    // A half turn about X: its diagonal (1, -1, -1) is read as a rotation, not as a mirror.
    matrix4 halfTurn;
    halfTurn.setRotationDegrees({180, 0, 0});
    EXPECT_TRUE(near(halfTurn.getScale(), {1, -1, -1}, 1e-6f));
    matrix4 rebuilt;
    rebuilt.setRotationDegrees(halfTurn.getRotationDegrees());
    EXPECT_TRUE(near(rebuilt, halfTurn, 1e-5f));
    // Straight up or down (Y at ±90): X becomes 0 and Z takes the turn.
    matrix4 pole;
    // With Y at 90 degrees, the X and Z turns share one axis and just their combination can be
    // recovered, so again the matrices are compared.
    pole.setRotationDegrees({30, 90, 0});
    rebuilt.setRotationDegrees(pole.getRotationDegrees());
    EXPECT_TRUE(near(rebuilt, pole, 1e-4f));
}

TEST(Matrix4, TransformedBoxHoldsEveryCornerTightly)
{
    Random random;
    for (u32 i = 0; i < 200; ++i)
    {
        box3df box(random.vector(-5, 5));
        box.addInternalPoint(random.vector(-5, 5));
        const matrix4 m = random.affine();
        box3df moved = box;
        m.transformBoxEx(moved);
        vector3df corners[8];
        box.getCorners(corners);
        // This starting point is a placeholder. The first corner resets the box; without that, the
        // origin would count as a corner and could make the box too large.
        box3df around(vector3df(0));
        for (u32 c = 0; c < 8; ++c)
        {
            m.transformVect(corners[c]);
            c == 0 ? around.reset(corners[c]) : around.addInternalPoint(corners[c]);
        }
        // Comparing both edges with the box around the eight moved corners catches a result that
        // is too loose as well as one that cuts a corner off.
        ASSERT_TRUE(near(moved.MinEdge, around.MinEdge, 1e-4f)) << i;
        ASSERT_TRUE(near(moved.MaxEdge, around.MaxEdge, 1e-4f)) << i;
    }
}

TEST(Matrix4, TransformedPlaneHoldsTheTransformedPoints)
{
    Random random;
    for (u32 i = 0; i < 200; ++i)
    {
        const vector3df a = random.vector(-5, 5), b = random.vector(-5, 5), c = random.vector(-5, 5);
        plane3df plane(a, b, c);
        plane.Normal *= random(0.5f, 2); // the move must not rely on a unit normal
        // The length is read after the normal was scaled. For a unit normal and a factor of 2 it
        // is 2, so normal and D both double and the plane stays where it was.
        plane.D *= plane.Normal.getLength();
        const matrix4 m = random.affine();
        m.transformPlane(plane);
        for (vector3df p : {a, b, c})
        {
            m.transformVect(p);
            // Dividing by the length of the normal turns the plane equation's value into a true
            // distance, so the tolerance means the same for each normal.
            ASSERT_NEAR(plane.getDistanceTo(p) / plane.Normal.getLength(), 0, 1e-3) << i;
        }
    }
    plane3df plane({0, 1, 0}, -2);
    matrix4 flat;
    // Flattening Y makes the matrix singular, and moving a plane needs the inverse.
    flat.setScale({1, 0, 1});
    flat.transformPlane(plane);
    EXPECT_EQ(plane.Normal, vector3df(0, 0, 0)) << "no inverse gives a zero plane";
    EXPECT_EQ(plane.D, 0.f);
}

TEST(Matrix4, ProjectionAndLookAt)
{
    matrix4 projection;
    // The angle is 72 degrees: element 5 is 1 / tan(36°) = 1.3763819, and element 0 is that
    // divided by 4/3. Element 10 is 3000 / 2999 and element 14 its negative times the near
    // distance of 1. Element 11 copies z into w for the perspective division.
    projection.buildProjectionMatrixPerspectiveFovLH(1.2566371f, 4.f / 3.f, 1, 3000);
    EXPECT_FLOAT_EQ(projection[0], 1.0322864f);
    EXPECT_FLOAT_EQ(projection[5], 1.3763819f);
    EXPECT_FLOAT_EQ(projection[10], 1.0003334f);
    EXPECT_FLOAT_EQ(projection[14], -1.0003334f);
    EXPECT_EQ(projection[11], 1.f);
    EXPECT_EQ(projection[15], 0.f);

    matrix4 view;
    // Eye and target differ by 10 along Z alone, so the view has no turn and simply subtracts the
    // eye position.
    const vector3df eye(1, 2, 3), target(1, 2, 13);
    view.buildCameraLookAtMatrixLH(eye, target, {0, 1, 0});
    vector3df p;
    view.transformVect(p, target);
    EXPECT_TRUE(near(p, {0, 0, 10})) << "the target lies ahead on +Z";
    view.transformVect(p, eye + vector3df(0, 1, 0));
    EXPECT_TRUE(near(p, {0, 1, 0}));
    view.transformVect(p, eye + vector3df(1, 0, 0));
    EXPECT_TRUE(near(p, {1, 0, 0})) << "left-handed: +X stays right";
}

TEST(Quaternion, MatrixRoundTripsIncludingHalfTurns)
{
    EXPECT_EQ(quaternion(), quaternion(0, 0, 0, 1));
    EXPECT_EQ(quaternion(IdentityMatrix), quaternion(0, 0, 0, 1));
    matrix4 aboutX;
    // The diagonal (1, -1, -1) is a half turn about X, for which W is 0. A conversion that divides
    // by W would break down here.
    aboutX[5] = aboutX[10] = -1;
    EXPECT_TRUE(sameRotation(quaternion(aboutX), {1, 0, 0, 0}));
    // A quaternion of length zero cannot be normalised; it yields the identity rather than a
    // matrix of NaNs.
    EXPECT_EQ(quaternion(0, 0, 0, 0).getMatrix(), IdentityMatrix);

    Random random;
    std::vector<vector3df> axes = {{1, 0, 1}, {0, 1, 0}, {1, 1, 1}, {-1, 2, 0.5f}};
    for (u32 i = 0; i < 100; ++i)
        axes.push_back(random.vector(-1, 1));
    for (vector3df axis : axes)
    {
        axis.normalize();
        // PI and 3.1 put W at or near zero (cos 1.55 is about 0.02), where the conversion back
        // must rely on the largest of X, Y and Z for its precision.
        for (const f32 angle : {PI, 3.1f, 2.0f, 0.3f, random(-PI, PI)})
        {
            const quaternion q = quaternion::fromAngleAxis(angle, axis);
            const matrix4 m = q.getMatrix();
            ASSERT_TRUE(sameRotation(quaternion(m), q, 1e-4f)) << angle << " about " << axis.X << ", " << axis.Y;
            vector3df turned = axis;
            m.rotateVect(turned);
            ASSERT_TRUE(near(turned, axis, 1e-5f)) << "the axis stays";
        }
    }
    const matrix4 moved = quaternion().getMatrix({1, 2, 3});
    EXPECT_EQ(moved, translation({1, 2, 3}));
}

TEST(Quaternion, AgreesWithTheMatrixOnEulerAnglesAndProducts)
{
    Random random;
    for (u32 i = 0; i < 200; ++i)
    {
        const vector3df degrees = random.vector(0, 360);
        matrix4 rotation;
        rotation.setRotationDegrees(degrees);
        // The constructor takes Euler angles in radians, while the matrix setter takes degrees.
        const quaternion q(degrees * DEGTORAD);
        ASSERT_TRUE(near(q.getMatrix(), rotation, 1e-5f)) << i;
        ASSERT_TRUE(equals(q.dotProduct(q), 1.f, 1e-6f));

        matrix4 again;
        again.setRotationDegrees(q.toEulerDegrees());
        ASSERT_TRUE(near(again, rotation, 1e-4f)) << i;

        // a × b turns by a first, then by b.
        const quaternion a(random.vector(-3, 3)), b(random.vector(-3, 3));
        // The factors swap sides between the two types: a matrix product applies its right factor
        // first, a quaternion product its left.
        ASSERT_TRUE(near((a * b).getMatrix(), b.getMatrix() * a.getMatrix(), 1e-5f)) << i;
    }
    // At the pole the results are exact: X is 0 and Y is 90, with the remaining turn left to Z.
    const vector3df pole = quaternion(vector3df(0, HALF_PI, 0.5f)).toEulerDegrees();
    EXPECT_EQ(pole.X, 0.f);
    EXPECT_EQ(pole.Y, 90.f);
}

TEST(Quaternion, SlerpFollowsTheShorterArc)
{
    const quaternion start, quarter = quaternion::fromAngleAxis(HALF_PI, {0, 0, 1});
    EXPECT_TRUE(sameRotation(quaternion::slerp(start, quarter, 0), start));
    EXPECT_TRUE(sameRotation(quaternion::slerp(start, quarter, 1), quarter));
    const quaternion half = quaternion::slerp(start, quarter, 0.5f);
    EXPECT_TRUE(sameRotation(half, quaternion::fromAngleAxis(PI / 4, {0, 0, 1})));
    EXPECT_TRUE(equals(half.dotProduct(half), 1.f, 1e-6f)) << "the sine form keeps unit length";

    // The same end rotation given as its negative: the way stays short.
    const quaternion flipped = quaternion::slerp(start, -quarter, 0.5f);
    // The dot product of `start` and `-quarter` is about -0.71. Without changing one sign, the
    // blend would go the long way round and end up far from `half`.
    EXPECT_TRUE(sameRotation(flipped, half));

    // Close rotations blend linearly and are not normalised.
    const quaternion near1 = quaternion::fromAngleAxis(0.4f, {1, 0, 0});
    const quaternion linear = quaternion::slerp(start, near1, 0.5f);
    // The dot product of the two is cos 0.2, about 0.98, close enough for the linear branch.
    // Halfway, W is about 0.990 and so is the squared length, just short of 1.
    EXPECT_FLOAT_EQ(linear.W, (1 + near1.W) / 2);
    EXPECT_LT(linear.dotProduct(linear), 1.f);
}

TEST(Quaternion, RotationFromOneDirectionToAnother)
{
    Random random;
    for (u32 i = 0; i < 100; ++i)
    {
        vector3df from = random.vector(-1, 1), to = random.vector(-1, 1);
        from.normalize();
        to.normalize();
        vector3df turned = from;
        quaternion::rotationFromTo(from, to).getMatrix().rotateVect(turned);
        ASSERT_TRUE(near(turned, to, 1e-5f)) << i;
        turned = from;
        // For opposite directions the cross product vanishes and gives no axis. Any perpendicular
        // axis will do, so the test checks where the vector ends up and not which quaternion was
        // chosen.
        quaternion::rotationFromTo(from, -from).getMatrix().rotateVect(turned);
        ASSERT_TRUE(near(turned, -from, 1e-5f)) << "opposite: " << i;
    }
    // A perpendicular found by crossing with the X axis would be zero for this vector, so it needs
    // another axis.
    vector3df x(1, 0, 0);
    quaternion::rotationFromTo(x, -x).getMatrix().rotateVect(x);
    EXPECT_TRUE(near(x, {-1, 0, 0}));
    EXPECT_EQ(quaternion::rotationFromTo({0, 1, 0}, {0, 1, 0}), quaternion());
}
