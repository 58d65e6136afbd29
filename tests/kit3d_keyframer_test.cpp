// The keyframer: TCB splines, squad rotations, easing, hide toggles, the
// hierarchy with pivots, the camera, time wrapping, and agreement of node
// matrices with lib3ds on files our writer produces.
#include "content/scenes/tds_writer.h"
#include "scenes/kit3d/kinternal.h"
#include "testing.h"

#include <cmath>
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/node.h>

// Builds a key at the given frame with up to four values; value-initialising k first leaves every
// other field, such as tension, bias and easeTo, at zero, so each test sets only what it changes.
static KfKey Key(float frame, float v0, float v1 = 0, float v2 = 0, float v3 = 0)
{
    KfKey k{};
    k.frame = frame;
    k.value[0] = v0;
    k.value[1] = v1;
    k.value[2] = v2;
    k.value[3] = v3;
    return k;
}

// Evaluates a one-component spline; v starts at -99 so that a call which left it untouched would
// show as a far-off value rather than a plausible one.
static float Eval1(const KfSpline &s, float t)
{
    float v = -99;
    Kf_evalSpline(s, t, &v);
    return v;
}

// Reference Hermite segment from p1 to p2 whose tangents are half the difference of the
// neighbouring keys; u = 0 gives p1 and u = 1 gives p2.
static double CatmullRom(double p0, double p1, double p2, double p3, double u)
{
    double m1 = 0.5 * (p2 - p0), m2 = 0.5 * (p3 - p1);
    double u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p1 + (u3 - 2 * u2 + u) * m1 + (-2 * u3 + 3 * u2) * p2 + (u3 - u2) * m2;
}

TEST(KitKeyframer, SplinePassesThroughKeysAndHoldsOutside)
{
    // Keys at frames 0, 10, 30 and 40: the curve passes through each value and holds the end
    // values outside, 1 at t = -5 and 7 at t = 1000.
    KfSpline s{1, {Key(0, 1), Key(10, 5), Key(30, -2), Key(40, 7)}, {}, {}};
    Kf_setupSpline(&s);
    EXPECT_FLOAT_EQ(Eval1(s, -5), 1);
    EXPECT_FLOAT_EQ(Eval1(s, 0), 1);
    EXPECT_FLOAT_EQ(Eval1(s, 10), 5);
    EXPECT_FLOAT_EQ(Eval1(s, 30), -2);
    EXPECT_FLOAT_EQ(Eval1(s, 40), 7);
    EXPECT_FLOAT_EQ(Eval1(s, 1000), 7);
}

TEST(KitKeyframer, DefaultTcbOnEvenKeysIsCatmullRom)
{
    const float v[5] = {0, 4, -1, 3, 8};
    KfSpline s{1, {}, {}, {}};
    for (int i = 0; i < 5; i++)
        s.keys.push_back(Key(i * 10.0f, v[i]));
    Kf_setupSpline(&s);
    // Segment seg runs from key seg to key seg + 1, so t = (seg + u) * 10 is fraction u of it;
    // only the two inner segments are checked because they have a neighbour key on each side for
    // the Catmull-Rom tangents.
    for (int seg = 1; seg <= 2; seg++)
        for (double u : {0.1, 0.25, 0.5, 0.8})
            EXPECT_NEAR(Eval1(s, (float)((seg + u) * 10)), CatmullRom(v[seg - 1], v[seg], v[seg + 1], v[seg + 2], u), 1e-4)
                << "segment " << seg << " u " << u;
}

TEST(KitKeyframer, TensionOneGivesFlatTangents)
{
    KfSpline s{1, {Key(0, 0), Key(10, 10), Key(20, 0)}, {}, {}};
    s.keys[1].tension = 1;
    Kf_setupSpline(&s);
    EXPECT_FLOAT_EQ(s.in[4], 0);
    EXPECT_FLOAT_EQ(s.out[4], 0);
    // With flat tangents the curve reaches the peak from below, so half a frame before key 1 it
    // lies just under 10 but above 9.9.
    EXPECT_LT(Eval1(s, 9.5f), 10.0f);  // no overshoot past the peak
    EXPECT_GT(Eval1(s, 9.5f), 9.9f);
}

TEST(KitKeyframer, EaseCurveKeepsEndsAndSlowsTheStart)
{
    // With no easing at either end Kf_ease is the identity, so 0.3 stays 0.3.
    EXPECT_FLOAT_EQ(Kf_ease(0.3f, 0, 0), 0.3f);
    for (float from : {0.0f, 0.5f, 1.0f})
        for (float to : {0.0f, 0.5f, 1.0f}) {
            EXPECT_NEAR(Kf_ease(0, from, to), 0, 1e-6);
            EXPECT_NEAR(Kf_ease(1, from, to), 1, 1e-6);
            float last = 0;
            // For every pair of ease amounts in {0, 0.5, 1} the curve keeps 0 and 1 fixed and
            // never decreases over steps of 0.05.
            for (float u = 0.05f; u <= 1.0f; u += 0.05f) {
                EXPECT_GE(Kf_ease(u, from, to), last);
                last = Kf_ease(u, from, to);
            }
        }
    // Full easing out of the start keeps u = 0.1 below half of its linear value.
    EXPECT_LT(Kf_ease(0.1f, 1, 0), 0.1f * 0.5f);
    EXPECT_NEAR(Kf_ease(0.5f, 0.5f, 0.5f), 0.5f, 1e-6);
    // Easing into a key moves the in-between frames but not the keys.
    KfSpline s{1, {Key(0, 0), Key(10, 10)}, {}, {}};
    Kf_setupSpline(&s);
    float plain = Eval1(s, 8);
    // Easing into the last key retimes frame 8 so it lies closer to the key's value, while frame
    // 10 still gives exactly 10.
    s.keys[1].easeTo = 1;
    EXPECT_GT(Eval1(s, 8), plain);
    EXPECT_FLOAT_EQ(Eval1(s, 10), 10);
}

TEST(KitKeyframer, HideKeysToggle)
{
    // Each hide frame flips the state, starting shown: visible before 10, hidden from 10 up to 20,
    // visible from 20 up to 35, hidden from 35 on; a time equal to a key already takes the new
    // state.
    std::vector<float> frames = {10, 20, 35};
    const struct { float t; bool hidden; } cases[] = {{0, false}, {9.9f, false}, {10, true}, {19, true},
                                                      {20, false}, {35, true}, {500, true}};
    for (const auto &c : cases)
        EXPECT_EQ(Kf_hiddenAt(frames, c.t), c.hidden) << c.t;
}

// The absolute dot product treats q and -q as one rotation, the division normalises both, and min
// clamps rounding above 1 before acos.
static double AngleBetween(Quat a, Quat b)
{
    double d = std::fabs(Quat_dot(a, b)) / std::sqrt(Quat_dot(a, a) * Quat_dot(b, b));
    return 2 * std::acos(std::min(1.0, d));
}

TEST(KitKeyframer, RotationKeysAccumulateAndSquadStaysOnTheGreatCircle)
{
    const float quarter = 3.141592654f / 2;
    KfRotation r;
    // Each key's value is an angle followed by an axis and adds to the rotation before it, so two
    // quarter turns about z give a half turn at frame 20.
    r.keys = {Key(0, 0, 0, 0, 1), Key(10, quarter, 0, 0, 1), Key(20, quarter, 0, 0, 1)};
    Kf_setupRotation(&r);
    Quat half = Quat_fromAxisAngle({0, 0, 1}, 2 * quarter);
    EXPECT_LT(AngleBetween(Kf_evalRotation(r, 20), half), 1e-4);
    // Keys about one axis: squad turns about that axis at the keys' rate.
    for (float t : {2.5f, 5.0f, 12.0f, 17.5f}) {
        Quat q = Kf_evalRotation(r, t);
        EXPECT_NEAR(q.x, 0, 1e-5);
        EXPECT_NEAR(q.y, 0, 1e-5);
        EXPECT_LT(AngleBetween(q, Quat_fromAxisAngle({0, 0, 1}, quarter * t / 10)), 2e-3) << t;
    }
    // More than half a turn in one key still turns all the way round.
    KfRotation spin;
    // One key of a full turn: frame 50 must give a half turn and frame 25 a quarter, which the
    // shortest path from identity to a full turn would not.
    spin.keys = {Key(0, 0, 0, 0, 1), Key(100, 2 * 3.141592654f, 0, 0, 1)};
    Kf_setupRotation(&spin);
    EXPECT_LT(AngleBetween(Kf_evalRotation(spin, 50), half), 1e-3);
    EXPECT_LT(AngleBetween(Kf_evalRotation(spin, 25), Quat_fromAxisAngle({0, 0, 1}, quarter)), 1e-3);
}

TEST(KitKeyframer, TimeWrapsByTheAnimationLength)
{
    // With length 100, times wrap into [0, 100): 250 gives 50 and 1e6 gives 0, while -3 is kept as
    // it is; a length of 0 leaves any time unchanged.
    KitKeyframer *k = Kit_createKeyframer();
    k->length = 100;
    const struct { float in, out; } cases[] = {{0, 0}, {99.5f, 99.5f}, {100, 0}, {250, 50}, {-3, -3}, {1e6f, 0}};
    for (const auto &c : cases) {
        Kit_setKeyframerTime(k, c.in);
        EXPECT_FLOAT_EQ(Kit_keyframerTime(k), c.out) << c.in;
    }
    k->length = 0;
    Kit_setKeyframerTime(k, 1234);
    EXPECT_FLOAT_EQ(Kit_keyframerTime(k), 1234);
    Kit_destroyKeyframer(k);
}

// A two-level hierarchy with a camera, written by our writer.
static TdsScene Scene()
{
    TdsScene s;
    s.frames = 60;
    TdsMesh box;
    box.name = "BOX";
    box.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    box.faces = {{0, 1, 2}, {0, 3, 1}};
    box.groups = {{"APE", {0, 1}}};
    // The first nine entries are the identity axes and the last three the mesh origin (2, 3, 4),
    // read back below as m[9 + i % 3].
    float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4};
    std::copy(m, m + 12, box.matrix);
    for (size_t i = 0; i < box.points.size(); i++)
        box.points[i] += m[9 + i % 3];  // points are stored as placed in the scene
    // ARM copies BOX's points, faces, groups and matrix under its own name.
    TdsMesh arm = box;
    arm.name = "ARM";
    s.meshes = {box, arm};
    TdsNode a;
    a.id = 0;
    a.name = "BOX";
    // Pivots: BOX is offset by 0.5 on x and ARM by -1 on z.
    a.pivot[0] = 0.5f;
    a.position = {{0, {0, 0, 0}}, {20, {10, 5, 0}}, {40, {3, -4, 2}}, {60, {0, 0, 8}}};
    a.rotation = {{0, {0, 0, 0, 1}}, {20, {0.8f, 0, 0, 1}}, {40, {0.6f, 1, 1, 0}}, {60, {-0.9f, 0, 1, 0}}};
    a.scale = {{0, {1, 1, 1}}, {30, {2, 1, 0.5f}}, {60, {1, 1, 1}}};
    // Non-zero tension and bias on two position keys make the comparison with lib3ds cover more
    // than plain Catmull-Rom tangents.
    a.position[1].tension = 0.3f;
    a.position[2].bias = -0.4f;
    TdsNode b;
    b.id = 1;
    // ARM's parent is node 0, BOX, so its matrix is composed onto BOX's.
    b.parent = 0;
    b.name = "ARM";
    b.pivot[2] = -1;
    b.position = {{0, {1, 0, 0}}, {15, {2, 2, 0}}, {45, {0, 3, 1}}};
    b.rotation = {{0, {0.3f, 1, 0, 0}}, {30, {1.2f, 0, 1, 0}}};
    TdsNode cam;
    cam.type = TDS_NODE_CAMERA;
    cam.id = 2;
    cam.name = "Camera01";
    cam.position = {{0, {0, -50, 10}}, {60, {20, -40, 10}}};
    cam.fov = {{0, {45}}, {60, {30}}};
    cam.roll = {{0, {0}}, {60, {90}}};
    TdsNode target;
    target.type = TDS_NODE_TARGET;
    target.id = 3;
    // The target node shares the camera's name; its single key at the origin is the point the
    // camera aims at.
    target.name = "Camera01";
    target.position = {{0, {0, 0, 0}}};
    s.nodes = {a, b, cam, target};
    // Lens 50 is what the camera test expects to turn into a field of view of 48 on loading.
    TdsCamera c = {"Camera01", {0, -50, 10}, {0, 0, 0}, 0, 50};
    s.cameras = {c};
    return s;
}

// Members are initialised in declaration order before the constructor body, so world, keyframer
// and camera exist when Kit_startUp and both loads run; the destructor frees all three.
struct Loaded {
    KitWorld *world = Kit_createWorld();
    KitKeyframer *root = Kit_createKeyframer();
    KitCamera *camera = Kit_createCamera("CAMERA");
    std::string error;
    explicit Loaded(const std::vector<uint8_t> &bytes)
    {
        Kit_startUp();
        world->camera = camera;
        EXPECT_EQ(Kit_loadMeshesFromMemory(world, bytes.data(), bytes.size(), &error), 0) << error;
        EXPECT_EQ(Kit_loadKeyframerFromMemory(root, world, bytes.data(), bytes.size(), &error), 0) << error;
    }
    ~Loaded()
    {
        Kit_destroyWorld(world);
        Kit_destroyKeyframer(root);
        Kit_destroyCamera(camera);
    }
    // The type check skips the camera and target nodes named "Camera01"; a name with no object
    // node gives null.
    const KfNode *node(const char *name) const
    {
        for (const KfNode &n : root->nodes)
            if (n.name == name && n.type == KF_OBJECT)
                return &n;
        return nullptr;
    }
};

TEST(KitKeyframer, NodeMatricesAgreeWithLib3ds)
{
    std::vector<uint8_t> bytes = TdsWriter_build(Scene());
    ScratchDir dir;
    // lib3ds loads from a path, so the bytes go to a scratch file, while our loader reads the same
    // bytes from memory.
    Test_writeFile(dir.file("scene.3ds"), std::string(bytes.begin(), bytes.end()));
    Lib3dsFile *file = lib3ds_file_load(dir.file("scene.3ds").c_str());
    ASSERT_NE(file, nullptr);
    Loaded ours(bytes);
    for (float t : {0.0f, 7.0f, 13.5f, 20.0f, 29.25f, 40.0f, 51.0f, 59.5f}) {  // 60 wraps to 0
        lib3ds_file_eval(file, t);
        Kit_setKeyframerTime(ours.root, t);
        Kit_updateHierarchy(ours.root);
        for (const char *name : {"BOX", "ARM"}) {
            Lib3dsNode *theirs = lib3ds_file_node_by_name(file, name, LIB3DS_OBJECT_NODE);
            ASSERT_NE(theirs, nullptr);
            const KfNode *n = ours.node(name);
            ASSERT_NE(n, nullptr);
            // Only the three rows of the affine part are compared, and the two layouts index rows
            // and columns in swapped order.
            for (int r = 0; r < 3; r++)
                for (int c = 0; c < 4; c++)
                    EXPECT_NEAR(n->matrix.m[r][c], theirs->matrix[c][r], 2e-3)
                        << name << " t " << t << " row " << r << " col " << c;
        }
    }
    lib3ds_file_free(file);
}

TEST(KitKeyframer, ObjectsFollowNodeTimesPivotTimesInverseMeshMatrix)
{
    Loaded ours(TdsWriter_build(Scene()));
    const KitObject *box = nullptr;
    for (const KitObject *o : ours.world->objects)
        if (o->name == "BOX")
            box = o;
    ASSERT_NE(box, nullptr);
    Kit_setKeyframerTime(ours.root, 33);
    Kit_updateHierarchy(ours.root);
    const KfNode *n = ours.node("BOX");
    // The file's point (1, 0, 0) sits at mesh origin (2, 3, 4) + (1, 0, 0).
    KitVec expect = Mat_apply(n->matrix, Vec_sub(Vec_sub({3, 3, 4}, {2, 3, 4}), {0.5f, 0, 0}));
    KitVec got = Kit_worldVertex(box, 1);
    EXPECT_NEAR(got.x, expect.x, 1e-4);
    EXPECT_NEAR(got.y, expect.y, 1e-4);
    EXPECT_NEAR(got.z, expect.z, 1e-4);
}

TEST(KitKeyframer, CameraFollowsItsNodesWithRollAndFov)
{
    Loaded ours(TdsWriter_build(Scene()));
    EXPECT_NEAR(ours.camera->fov, 2400.0f / 50, 1e-4);  // lens of the camera in the file
    Kit_setKeyframerTime(ours.root, 0);
    Kit_updateHierarchy(ours.root);
    KitCamera *c = ours.camera;
    EXPECT_NEAR(c->position.y, -50, 1e-4);
    EXPECT_NEAR(c->fov, 45, 1e-4);
    KitVec toTarget = Vec_normalize(Vec_sub({0, 0, 0}, {0, -50, 10}));
    EXPECT_NEAR(Vec_dot(c->forward, toTarget), 1, 1e-5);
    EXPECT_NEAR(c->right.x, 1, 1e-5);  // no roll: level horizon
    Kit_setKeyframerTime(ours.root, 30);
    Kit_updateHierarchy(ours.root);
    // Frame 30 is halfway through both tracks: fov goes from 45 to 30, giving 37.5, and roll from
    // 0 to 90, giving 45 degrees of tilt.
    EXPECT_NEAR(c->fov, 37.5f, 1e-3);
    EXPECT_NEAR(c->roll, 45, 1e-3);
    EXPECT_NEAR(std::fabs(c->right.z), std::sqrt(0.5), 0.05);  // horizon tilted by the roll
    EXPECT_NEAR(Vec_dot(c->right, c->forward), 0, 1e-5);
}

TEST(KitKeyframer, HideTrackHidesTheObject)
{
    TdsScene s = Scene();
    // Hide keys at 10 and 30 make ARM hidden from frame 10 up to frame 30.
    s.nodes[1].hide = {10, 30};
    Loaded ours(TdsWriter_build(s));
    const KitObject *arm = nullptr;
    for (const KitObject *o : ours.world->objects)
        if (o->name == "ARM")
            arm = o;
    ASSERT_NE(arm, nullptr);
    for (auto [t, hidden] : {std::pair{5.0f, false}, {10.0f, true}, {29.0f, true}, {31.0f, false}}) {
        Kit_setKeyframerTime(ours.root, t);
        Kit_updateHierarchy(ours.root);
        EXPECT_EQ(Kit_objectHidden(arm), hidden) << t;
    }
}

TEST(KitKeyframer, TableTrigonometryIsAccurateAndSafeOnOverflow)
{
    // Steps of 0.37 over -20 to 20 span several periods at points that fall between table entries.
    for (float a = -20; a < 20; a += 0.37f) {
        EXPECT_NEAR(Trig_sin(a), std::sin(a), 1e-5) << a;
        EXPECT_NEAR(Trig_cos(a), std::cos(a), 1e-5) << a;
    }
    for (float x = -1; x <= 1; x += 0.01f)
        EXPECT_NEAR(Trig_acos(x), std::acos(x), 2e-4) << x;
    // Keys whose arithmetic overflows give some value, never a wild table index.
    EXPECT_FLOAT_EQ(Trig_sin(NAN), 0);
    EXPECT_FLOAT_EQ(Trig_sin(INFINITY), 0);
    EXPECT_FLOAT_EQ(Trig_acos(NAN), 0);
    KfRotation r;
    // These key values overflow float arithmetic in setup and evaluation; the result is not
    // checked, only that the calls return.
    r.keys = {Key(0, 3e38f, 3e38f, 3e38f, 3e38f), Key(10, 3e38f, -3e38f, 3e38f, 1)};
    Kf_setupRotation(&r);
    Kf_evalRotation(r, 5);
}
