// The node hierarchy at the keyframer's time: each object node places its
// object (node(t) * T(-pivot) applied to the object-frame vertices), camera
// and target nodes aim the world's camera.
#include "scenes/kit3d/kinternal.h"

#include <cmath>

// Evaluates the keyframer's tracks at its stored time and aims the world's camera.
// Kit_setKeyframerTime wraps the time into the animation length. Kf_update then walks the nodes in
// list order and composes each local scale, rotation and translation with its parent's matrix from
// the same pass, so a parent must precede its children. Object nodes write their mesh transform
// and hide state, and the camera and optional target nodes set position, roll and field of view.
static constexpr float DEG = 3.141592654f / 180.0f;

KitKeyframer *Kit_createKeyframer()
{
    KitKeyframer *k = new KitKeyframer;
    k->world = nullptr;
    k->length = 0;
    k->time = 0;
    k->cameraNode = k->targetNode = -1;
    return k;
}

void Kit_destroyKeyframer(KitKeyframer *root) { delete root; }

void Kit_setKeyframerTime(KitKeyframer *root, float t)
{
    float length = root->length;
    // Time wraps only when the length is positive. For example, length 100 and t 250 give 250 - 2
    // * 100 = 50.
    if (length > 0 && t >= length) {
        // Repeated subtraction, done in one step for large t.
        double reduced = (double)t - std::floor((double)t / length) * length;
        t = (float)reduced;
        // Rounding the double back to float can land exactly on length; this loop brings it below.
        while (t >= length)
            t -= length;
    }
    root->time = t;
}

float Kit_keyframerTime(const KitKeyframer *root) { return root->time; }
float Kit_animationLength(const KitKeyframer *root) { return root->length; }

// Aims a camera from position to target, turned by roll degrees about the view axis.
void Kf_aimCamera(KitCamera *camera, KitVec position, KitVec target, float roll)
{
    KitVec forward = Vec_normalize(Vec_sub(target, position));
    // A zero forward vector, as when the position equals the target, falls back to +Y.
    if (Vec_dot(forward, forward) == 0)
        forward = {0, 1, 0};
    KitVec right = Vec_normalize(Vec_cross(forward, {0, 0, 1}));
    // A forward vector close to the Z axis makes this cross product vanish, so Y serves as the
    // reference instead.
    if (Vec_dot(right, right) < 1e-12f)
        right = Vec_normalize(Vec_cross(forward, {0, 1, 0}));
    KitVec up = Vec_cross(right, forward);
    float c = Trig_cos(roll * DEG), s = Trig_sin(roll * DEG);
    camera->position = position;
    camera->target = target;
    camera->forward = forward;
    // Roll turns right and up within their plane. At 90 degrees, right becomes up and up becomes
    // minus right.
    camera->right = Vec_add(Vec_scale(right, c), Vec_scale(up, s));
    camera->up = Vec_sub(Vec_scale(up, c), Vec_scale(right, s));
    camera->roll = roll;
}

static KitVec Kf_nodePosition(const KitKeyframer *root, const KfNode &n, float t)
{
    float p[3] = {0, 0, 0};
    Kf_evalSpline(n.position, t, p);
    KitVec v = {p[0], p[1], p[2]};
    // Only the parent's matrix applies, so the result is the node's world position without its own
    // rotation or scale.
    return n.parent >= 0 ? Mat_apply(root->nodes[n.parent].matrix, v) : v;
}

void Kf_update(KitKeyframer *root)
{
    float t = root->time;
    for (KfNode &n : root->nodes) {
        float p[3] = {0, 0, 0}, s[3] = {1, 1, 1};
        Kf_evalSpline(n.position, t, p);
        Kf_evalSpline(n.scale, t, s);
        // 3D Studio's rotation keys turn the other way round from the
        // quaternions they accumulate to.
        Mat34 local = Mat_fromQuat(Quat_conjugate(Kf_evalRotation(n.rotation, t)));
        for (int r = 0; r < 3; r++) {
            local.m[r][0] *= s[0];
            local.m[r][1] *= s[1];
            local.m[r][2] *= s[2];
            local.m[r][3] = p[r];
        }
        n.matrix = n.parent >= 0 ? Mat_mul(root->nodes[n.parent].matrix, local) : local;
        if (n.object) {
            KitMesh *m = n.object->mesh;
            // The pivot is subtracted from the vertices first, so the pivot lands on the node's
            // origin.
            m->transform = Mat_mul(n.matrix, Mat_translation(Vec_scale(n.pivot, -1.0f)));
            m->keyframerHidden = Kf_hiddenAt(n.hideFrames, t);
        }
    }
    KitCamera *camera = root->world ? root->world->camera : nullptr;
    if (!camera || root->cameraNode < 0)
        return;
    const KfNode &cn = root->nodes[root->cameraNode];
    KitVec position = Kf_nodePosition(root, cn, t);
    // Without a target node, the camera keeps its previous forward direction.
    KitVec target = root->targetNode >= 0 ? Kf_nodePosition(root, root->nodes[root->targetNode], t)
                                          : Vec_add(position, camera->forward);
    // A track with no keys leaves its default: roll 0 and the current fov.
    float roll = 0, fov = camera->fov;
    Kf_evalSpline(cn.roll, t, &roll);
    Kf_evalSpline(cn.fov, t, &fov);
    camera->fov = fov < 1.0f ? 1.0f : fov > 170.0f ? 170.0f : fov;
    Kf_aimCamera(camera, position, target, roll);
}

void Kit_updateHierarchy(KitKeyframer *root) { Kf_update(root); }
