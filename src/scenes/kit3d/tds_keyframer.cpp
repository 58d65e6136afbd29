// The keyframer section of a 3DS file: header, segment, object, camera and
// target nodes with their tracks. Nodes are checked (ids, parents, cycles)
// before the keyframer root or the world change.
#include "scenes/kit3d/kinternal.h"
#include "scenes/kit3d/tds_chunks.h"

#include <algorithm>

// One track: flags, 8 unused bytes, key count, keys. values: floats per key.
static bool Tds_readTrack(TdsCursor *c, int values, std::vector<KfKey> *keys)
{
    // Track header: 2 flag bytes, then two 4-byte values skipped, then the key count.
    Tds_u16(c);  // loop flags: tracks play once
    Tds_u32(c);
    Tds_u32(c);
    uint32_t count = Tds_u32(c);
    // Smallest key: 4 bytes of frame, 2 of flags, then 4 per value. The count is bounded before
    // allocating: a position track (3 values) needs 18 bytes per key, so 100 bytes left allows at
    // most 5 keys.
    size_t smallest = 6 + (size_t)values * 4;
    if (c->ok && count > Tds_left(c) / smallest)
        return Tds_fail(c, "key count larger than its chunk");
    keys->assign(c->ok ? count : 0, KfKey{});
    for (size_t i = 0; i < keys->size() && c->ok; i++) {
        KfKey &k = (*keys)[i];
        int32_t frame = (int32_t)Tds_u32(c);
        uint16_t flags = Tds_u16(c);
        k.frame = (float)frame;
        // Flag bits 0 to 4 each add one optional float, in this field order; fields whose bit is
        // clear keep their KfKey{} values.
        float *fields[5] = {&k.tension, &k.continuity, &k.bias, &k.easeTo, &k.easeFrom};
        for (int bit = 0; bit < 5; bit++)
            if (flags & (1 << bit))
                *fields[bit] = Tds_float(c);
        for (int v = 0; v < values; v++)
            k.value[v] = Tds_float(c);
        // Frames must strictly increase; a repeated frame is rejected as well.
        if (i > 0 && k.frame <= (*keys)[i - 1].frame)
            return Tds_fail(c, "keys out of order");
    }
    return c->ok;
}

static bool Tds_readNode(TdsCursor *c, KfNodeType type, int position, KfNode *n)
{
    // The id defaults to the node's position in the file; a node id chunk overrides id, but
    // fileOrder keeps the position.
    n->type = type;
    n->id = position;
    n->fileOrder = position;
    n->parentId = -1;
    n->parent = -1;
    n->pivot = {0, 0, 0};
    n->position.dims = 3;
    n->scale.dims = 3;
    n->fov.dims = 1;
    n->roll.dims = 1;
    n->object = nullptr;
    std::vector<KfKey> hide;
    // Unknown sub-chunks are skipped, because Tds_nextChunk has already moved past each one.
    while (Tds_left(c) > 0) {
        TdsChunk chunk;
        if (!Tds_nextChunk(c, &chunk))
            return false;
        TdsCursor b = Tds_inside(c, chunk);
        switch (chunk.id) {
        case TDS_NODE_ID:
            n->id = Tds_u16(&b);
            break;
        case TDS_NODE_HEADER: {
            n->name = Tds_name(&b);
            Tds_u16(&b);
            Tds_u16(&b);
            uint16_t parent = Tds_u16(&b);
            // A parent of 0xffff means the node has no parent.
            n->parentId = parent == 0xffff ? -1 : parent;
            break;
        }
        case TDS_INSTANCE_NAME:
            n->instance = Tds_name(&b);
            break;
        case TDS_PIVOT:
            n->pivot.x = Tds_float(&b);
            n->pivot.y = Tds_float(&b);
            n->pivot.z = Tds_float(&b);
            break;
        // The track's return value is not used; any failure shows up in b.ok just below.
        case TDS_POSITION_TRACK: Tds_readTrack(&b, 3, &n->position.keys); break;
        case TDS_ROTATION_TRACK: Tds_readTrack(&b, 4, &n->rotation.keys); break;
        case TDS_SCALE_TRACK: Tds_readTrack(&b, 3, &n->scale.keys); break;
        case TDS_FOV_TRACK: Tds_readTrack(&b, 1, &n->fov.keys); break;
        case TDS_ROLL_TRACK: Tds_readTrack(&b, 1, &n->roll.keys); break;
        case TDS_HIDE_TRACK: Tds_readTrack(&b, 0, &hide); break;
        default: break;
        }
        if (!b.ok)
            return Tds_fail(c, "bad keyframer node");
    }
    // Hide keys carry no values, only frames.
    for (const KfKey &k : hide)
        n->hideFrames.push_back(k.frame);
    return c->ok;
}

// Resolves parent ids to indices and orders parents before children.
static bool Tds_linkNodes(std::vector<KfNode> *nodes, std::string *error)
{
    std::vector<KfNode> &list = *nodes;
    size_t count = list.size();
    std::vector<int> parent(count, -1);
    for (size_t i = 0; i < count; i++) {
        for (size_t j = 0; j < i; j++) {
            if (list[j].id == list[i].id) {
                *error = "two keyframer nodes with one id";
                return false;
            }
        }
        if (list[i].parentId < 0)
            continue;
        for (size_t j = 0; j < count; j++)
            if (list[j].id == list[i].parentId)
                parent[i] = (int)j;
        if (parent[i] < 0) {
            *error = "keyframer node with a parent that does not exist";
            return false;
        }
    }
    // depth counts a node's ancestors. Walking more than count steps means the chain loops: with
    // A's parent B and B's parent A, count is 2 and the walk from A reaches depth 3.
    std::vector<size_t> depth(count, 0);
    for (size_t i = 0; i < count; i++) {
        for (int p = parent[i]; p >= 0; p = parent[p]) {
            if (++depth[i] > count) {
                *error = "keyframer nodes whose parents form a cycle";
                return false;
            }
        }
    }
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; i++)
        order[i] = i;
    // Sorting by depth puts every parent before its children; the stable sort keeps file order
    // among nodes of equal depth.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] < depth[b]; });
    // where maps an old index to its sorted position, so parent indices can be rewritten to point
    // into the sorted list.
    std::vector<int> where(count);
    for (size_t i = 0; i < count; i++)
        where[order[i]] = (int)i;
    std::vector<KfNode> sorted(count);
    for (size_t i = 0; i < count; i++) {
        sorted[i] = std::move(list[order[i]]);
        sorted[i].parent = parent[order[i]] < 0 ? -1 : where[parent[order[i]]];
    }
    list = std::move(sorted);
    return true;
}

static KitObject *Tds_findMesh(KitWorld *world, const std::string &name)
{
    // Meshes already driven are skipped, so two nodes with one name bind two different objects.
    // Meshes without faces are skipped as well.
    for (KitObject *o : world->objects)
        if (o->name == name && !o->mesh->driven && !o->mesh->faces.empty())
            return o;
    return nullptr;
}

int Tds_readKeyframer(KitKeyframer *root, KitWorld *world, const uint8_t *data, size_t size,
                      std::string *error)
{
    std::string local;
    // A local string catches the reason when the caller passes no error pointer.
    if (!error)
        error = &local;
    TdsCursor main;
    if (!Tds_openMain(data, size, error, &main))
        return 1;
    std::vector<KfNode> nodes;
    float length = 0, segmentEnd = 0;
    // Every keyframer chunk in the main chunk adds its nodes to one list.
    while (Tds_left(&main) > 0) {
        TdsChunk chunk;
        if (!Tds_nextChunk(&main, &chunk))
            return 1;
        if (chunk.id != TDS_KEYFRAMER)
            continue;
        TdsCursor kf = Tds_inside(&main, chunk);
        while (Tds_left(&kf) > 0) {
            TdsChunk part;
            if (!Tds_nextChunk(&kf, &part))
                return 1;
            TdsCursor p = Tds_inside(&kf, part);
            if (part.id == TDS_KF_HEADER) {
                Tds_u16(&p);
                Tds_name(&p);
                // Frames are read as signed 32-bit values, so a negative frame stays negative.
                length = (float)(int32_t)Tds_u32(&p);
            } else if (part.id == TDS_SEGMENT) {
                Tds_u32(&p);
                segmentEnd = (float)(int32_t)Tds_u32(&p);
            } else if (part.id >= 0xB001 && part.id <= 0xB007) {
                KfNodeType type = part.id == TDS_OBJECT_NODE   ? KF_OBJECT
                                  : part.id == TDS_CAMERA_NODE ? KF_CAMERA
                                  : part.id == TDS_TARGET_NODE ? KF_TARGET
                                                               : KF_OTHER;
                KfNode n;
                if (Tds_readNode(&p, type, (int)nodes.size(), &n))
                    nodes.push_back(std::move(n));
            }
            if (!p.ok)
                return 1;
        }
    }
    if (!Tds_linkNodes(&nodes, error))
        return 1;

    // Checked: now bind nodes and change the root and the world.
    for (KitObject *o : world->objects)
        o->mesh->driven = false;
    root->nodes = std::move(nodes);
    root->world = world;
    // The header length wins; the segment end is used only when the header gives none, and 0 when
    // neither is positive.
    root->length = length > 0 ? length : segmentEnd > 0 ? segmentEnd : 0;
    root->time = 0;
    // Only the first camera node and the first target node are kept.
    root->cameraNode = root->targetNode = -1;
    for (size_t i = 0; i < root->nodes.size(); i++) {
        KfNode &n = root->nodes[i];
        Kf_setupSpline(&n.position);
        Kf_setupSpline(&n.scale);
        Kf_setupSpline(&n.fov);
        Kf_setupSpline(&n.roll);
        Kf_setupRotation(&n.rotation);
        if (n.type == KF_CAMERA && root->cameraNode < 0)
            root->cameraNode = (int)i;
        if (n.type == KF_TARGET && root->targetNode < 0)
            root->targetNode = (int)i;
    }
    // Placeholders join the front in the file's node order.
    std::vector<KfNode *> inFileOrder(root->nodes.size());
    // fileOrder values are 0 to count-1, each used once, since each one was the list size when its
    // node was read; so every slot is filled.
    for (KfNode &n : root->nodes)
        inFileOrder[n.fileOrder] = &n;
    for (KfNode *node : inFileOrder) {
        KfNode &n = *node;
        if (n.type != KF_OBJECT)
            continue;
        // "$$$DUMMY" nodes always get a new object, named by their instance name when there is
        // one.
        KitObject *o = n.name == "$$$DUMMY" ? nullptr : Tds_findMesh(world, n.name);
        if (!o) {
            o = Kit_newObject(n.instance.empty() ? n.name : n.instance);
            Kit_addObject(world, o);
        }
        // Marking the mesh as driven keeps a later node with the same name from binding the same
        // mesh.
        o->mesh->driven = true;
        n.object = o;
    }
    return 0;
}
