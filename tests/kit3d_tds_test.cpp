// 3DS files: our writer's output read back by our reader, by lib3ds and by
// assimp; malformed files rejected cleanly with the world left as it was.
#include "content/scenes/tds_writer.h"
#include "scenes/kit3d/kinternal.h"
#include "scenes/kit3d/tds_chunks.h"
#include "testing.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#include <map>

// A cube with two materials, a triangle, a light, a camera and four nodes.
static TdsScene Scene()
{
    // Every count and offset the tests below check comes from this scene, and the malformed-file
    // cases find their targets in the bytes built from it, so reordering meshes or nodes changes
    // which chunk Find reaches first.
    TdsScene s;
    s.frames = 50;
    TdsMesh cube;
    cube.name = "CUBE";
    for (int i = 0; i < 8; i++) {
        // Bits 0, 1 and 2 of i pick x, y and z, so the eight corners span x 10 to 11 and y, z 0 to
        // 1; vertex 7 is (11, 1, 1).
        cube.points.insert(cube.points.end(), {(float)(i & 1) + 10, (float)(i >> 1 & 1), (float)(i >> 2 & 1)});
        // Texture u is 0 or 0.5 and v is 0.125 or 0.375; vertex 3 gets (0.5, 0.375), the pair the
        // reader test checks after scaling.
        cube.uvs.insert(cube.uvs.end(), {(float)(i & 1) * 0.5f, (float)(i >> 1 & 1) * 0.25f + 0.125f});
    }
    cube.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    // Faces 0 to 5 take APE and 6 to 11 take BRASS, so face 0 and face 11 show both materials.
    cube.groups = {{"APE", {0, 1, 2, 3, 4, 5}}, {"BRASS", {6, 7, 8, 9, 10, 11}}};
    // Identity axes followed by the translation (10.5, 0.5, 0.5), the cube's centre; the reader
    // subtracts it to put vertices in the object frame.
    float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10.5f, 0.5f, 0.5f};
    std::copy(m, m + 12, cube.matrix);
    TdsMesh tri;
    tri.name = "TRI";
    // Three corners: (0,0,0), (2,0,0) and (0,0,2).
    tri.points = {0, 0, 0, 2, 0, 0, 0, 0, 2};
    tri.uvs = {0, 0, 1, 0, 0, 1};
    tri.faces = {{0, 1, 2}};
    tri.groups = {{"GLASS", {0}}};
    s.meshes = {cube, tri};
    s.lights = {{"LIGHT", {5, 5, 5}, {1, 1, 1}}};
    // The reader test expects the 35 to come back as a field of view of 2400 / 35.
    s.cameras = {{"CAM", {0, -20, 5}, {0, 0, 0}, 0, 35}};
    // Node a leaves parent at its default; the lib3ds test treats a negative parent as having
    // none.
    TdsNode a;
    a.id = 7;
    a.name = "CUBE";
    a.pivot[1] = 0.25f;
    // The last key sits at frame 50, equal to s.frames, and the reader test expects an animation
    // length of 50.
    a.position = {{0, {1, 2, 3}}, {25, {4, 5, 6}}, {50, {-1, 0, 2}}};
    a.rotation = {{0, {0.5f, 0, 0, 1}}, {25, {0.7f, 1, 0, 0}}};
    TdsNode b;
    b.id = 9;
    b.parent = 7;
    b.name = "TRI";
    b.position = {{0, {0, 0, 1}}, {40, {0, 3, 1}}};
    TdsNode dummy;
    dummy.id = 11;
    dummy.parent = 7;
    // With this name the node stands for an instance, and the keyframer reader adds a hidden
    // placeholder object named after the instance, HANDLE.
    dummy.name = "$$$DUMMY";
    dummy.instance = "HANDLE";
    s.nodes = {a, b, dummy};
    return s;
}

static std::string Write(const ScratchDir &dir, const std::vector<uint8_t> &bytes)
{
    // lib3ds loads from a path, so the bytes go through a scratch file.
    std::string path = dir.file("scene.3ds");
    Test_writeFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

TEST(KitTds, OurReaderReadsOurWriter)
{
    std::vector<uint8_t> bytes = TdsWriter_build(Scene());
    KitWorld *world = Kit_createWorld();
    KitKeyframer *root = Kit_createKeyframer();
    // A camera must be in place before the load, because the loader writes its field of view.
    world->camera = Kit_createCamera("CAMERA");
    std::string error;
    ASSERT_EQ(Kit_loadMeshesFromMemory(world, bytes.data(), bytes.size(), &error), 0) << error;
    // Each mesh joins the front in file order.
    ASSERT_EQ(world->objects.size(), 2u);
    // TRI, read second, ends up in front of CUBE.
    EXPECT_EQ(world->objects[0]->name, "TRI");
    EXPECT_EQ(world->objects[1]->name, "CUBE");
    EXPECT_NEAR(world->camera->fov, 2400.0f / 35, 1e-3);
    EXPECT_EQ(world->lights.size(), 1u);
    const KitObject *cube = world->objects[1];
    // The origin is the translation taken from the mesh matrix.
    EXPECT_FLOAT_EQ(cube->origin.x, 10.5f);
    EXPECT_EQ(cube->vertices.size(), 8u);
    EXPECT_FLOAT_EQ(cube->vertices[7].x, 0.5f);  // object frame: the mesh matrix undone
    // Adding the origin back gives vertex 7 as written: x is 0.5 + 10.5 = 11, and y is 0.5 + 0.5 =
    // 1.
    KitVec w = Kit_worldVertex(cube, 7);
    EXPECT_FLOAT_EQ(w.x, 11);
    EXPECT_FLOAT_EQ(w.y, 1);
    // UVs are scaled by 256 with v flipped: vertex 3's (0.5, 0.375) becomes (128, 160).
    EXPECT_FLOAT_EQ(cube->mesh->uvs[3 * 2], 0.5f * 256);
    EXPECT_FLOAT_EQ(cube->mesh->uvs[3 * 2 + 1], (1 - 0.375f) * 256);
    std::vector<std::string> names = Kit_faceMaterialNames(cube);
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[0], "APE");
    EXPECT_EQ(names[11], "BRASS");

    // The keyframer reads the same bytes into the world the meshes were loaded into.
    ASSERT_EQ(Kit_loadKeyframerFromMemory(root, world, bytes.data(), bytes.size(), &error), 0) << error;
    ASSERT_EQ(world->objects.size(), 3u);  // the dummy's placeholder at the front
    EXPECT_EQ(world->objects[0]->name, "HANDLE");
    EXPECT_TRUE(Kit_objectHidden(world->objects[0]));
    EXPECT_FLOAT_EQ(Kit_animationLength(root), 50);
    // The camera was made by its own create call and is released by its own destroy call, before
    // the world.
    Kit_destroyCamera(world->camera);
    Kit_destroyWorld(world);
    Kit_destroyKeyframer(root);
}

TEST(KitTds, Lib3dsReadsOurWriter)
{
    TdsScene scene = Scene();
    ScratchDir dir;
    Lib3dsFile *f = lib3ds_file_load(Write(dir, TdsWriter_build(scene)).c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->frames, 50);
    for (const TdsMesh &m : scene.meshes) {
        Lib3dsMesh *l = lib3ds_file_mesh_by_name(f, m.name.c_str());
        ASSERT_NE(l, nullptr) << m.name;
        // Points are stored as flat x, y, z triples and UVs as flat pairs, hence the divisions.
        ASSERT_EQ(l->points, m.points.size() / 3);
        ASSERT_EQ(l->texels, m.uvs.size() / 2);
        ASSERT_EQ(l->faces, m.faces.size());
        for (size_t i = 0; i < l->points; i++)
            for (int a = 0; a < 3; a++)
                EXPECT_FLOAT_EQ(l->pointL[i].pos[a], m.points[i * 3 + a]);
        for (size_t i = 0; i < l->texels; i++)
            for (int a = 0; a < 2; a++)
                EXPECT_FLOAT_EQ(l->texelL[i][a], m.uvs[i * 2 + a]);
        // lib3ds holds the matrix as four rows of three; the writer's flat array lists the same
        // values row after row.
        for (int axis = 0; axis < 4; axis++)
            for (int r = 0; r < 3; r++)
                EXPECT_FLOAT_EQ(l->matrix[axis][r], m.matrix[axis * 3 + r]);
        for (const TdsMaterialGroup &g : m.groups)
            for (uint16_t face : g.faces) {
                EXPECT_STREQ(l->faceL[face].material, g.material.c_str());
                // Only the first and last corner of each face are compared.
                EXPECT_EQ(l->faceL[face].points[0], m.faces[face].a);
                EXPECT_EQ(l->faceL[face].points[2], m.faces[face].c);
            }
    }
    for (const TdsNode &n : scene.nodes) {
        Lib3dsNode *l = lib3ds_file_node_by_id(f, (Lib3dsWord)n.id);
        ASSERT_NE(l, nullptr) << n.id;
        EXPECT_EQ(l->name, n.name);
        // In the file a missing parent is the id 0xffff; in the scene it is any negative value.
        EXPECT_EQ(l->parent_id, n.parent < 0 ? 0xffff : n.parent);
        // The parent pointer lib3ds resolves must lead to the same node id, or be null where the
        // scene has none.
        EXPECT_EQ(l->parent ? (int)l->parent->node_id : -1, n.parent);
        for (int a = 0; a < 3; a++)
            EXPECT_FLOAT_EQ(l->data.object.pivot[a], n.pivot[a]);
        // Only the dummy node carries an instance name.
        if (!n.instance.empty()) {
            EXPECT_STREQ(l->data.object.instance, n.instance.c_str());
        }
    }
    lib3ds_file_free(f);
}

TEST(KitTds, AssimpReadsOurWriter)
{
    TdsScene scene = Scene();
    std::vector<uint8_t> bytes = TdsWriter_build(scene);
    // The extension hint tells assimp the format, and flags 0 ask for no post-processing.
    const aiScene *a = aiImportFileFromMemory((const char *)bytes.data(), (unsigned)bytes.size(), 0, "3ds");
    ASSERT_NE(a, nullptr) << aiGetErrorString();
    // Faces per material, and the texture coordinates each material's faces use.
    std::map<std::string, unsigned> faces;
    std::map<std::string, std::set<std::pair<float, float>>> uvs;
    // assimp may split one 3DS mesh into a mesh per material, so face counts are summed by
    // material name.
    for (unsigned i = 0; i < a->mNumMeshes; i++) {
        const aiMesh *m = a->mMeshes[i];
        aiString name;
        a->mMaterials[m->mMaterialIndex]->Get(AI_MATKEY_NAME, name);
        faces[name.C_Str()] += m->mNumFaces;
        // Meshes without a first UV channel add no coordinates.
        for (unsigned v = 0; v < m->mNumVertices && m->mTextureCoords[0]; v++)
            uvs[name.C_Str()].insert({m->mTextureCoords[0][v].x, m->mTextureCoords[0][v].y});
    }
    EXPECT_EQ(faces["APE"], 6u);
    EXPECT_EQ(faces["BRASS"], 6u);
    EXPECT_EQ(faces["GLASS"], 1u);
    std::set<std::pair<float, float>> glass = {{0, 0}, {1, 0}, {0, 1}};
    // GLASS faces belong only to TRI, so its coordinates must be exactly TRI's three.
    EXPECT_EQ(uvs["GLASS"], glass);
    // Position keys at their frames.
    ASSERT_GE(a->mNumAnimations, 1u);
    const aiAnimation *anim = a->mAnimations[0];
    bool found = false;
    for (unsigned c = 0; c < anim->mNumChannels; c++) {
        const aiNodeAnim *ch = anim->mChannels[c];
        // Only the channel of node CUBE is checked, whose keys are those of scene.nodes[0].
        if (std::string(ch->mNodeName.C_Str()) != "CUBE")
            continue;
        found = true;
        ASSERT_EQ(ch->mNumPositionKeys, 3u);
        for (unsigned k = 0; k < 3; k++) {
            // Key times are compared with frame numbers, so they must come through unscaled.
            EXPECT_DOUBLE_EQ(ch->mPositionKeys[k].mTime, scene.nodes[0].position[k].frame);
            EXPECT_FLOAT_EQ(ch->mPositionKeys[k].mValue.x, scene.nodes[0].position[k].value[0]);
            EXPECT_FLOAT_EQ(ch->mPositionKeys[k].mValue.z, scene.nodes[0].position[k].value[2]);
        }
    }
    EXPECT_TRUE(found);
    aiReleaseImport(a);
}

// Offset of the first chunk with this id, walking only the chunks that hold
// chunks (some after a name or a face list).
static size_t Find(const std::vector<uint8_t> &b, uint16_t id, size_t pos = 0, size_t end = SIZE_MAX)
{
    // A child walk's end is its parent's end, clamped to the buffer.
    end = std::min(end, b.size());
    // Each chunk starts with a 16-bit id and a 32-bit length that counts the header, so at least
    // six bytes must remain.
    while (pos + 6 <= end) {
        uint16_t cid = (uint16_t)(b[pos] | b[pos + 1] << 8);
        uint32_t len;
        std::memcpy(&len, &b[pos + 2], 4);
        if (cid == id)
            return pos;
        size_t body = pos + 6;
        // Chunk 0x4000 begins with a zero-terminated name, and its children start after the zero.
        if (cid == 0x4000)
            body = (size_t)((const uint8_t *)std::memchr(&b[body], 0, end - body) - b.data()) + 1;
        // Chunk 0x4120 begins with a 16-bit face count and eight bytes per face; with twelve faces
        // the children start 2 + 96 bytes into the body.
        if (cid == 0x4120)
            body += 2 + (size_t)(b[body] | b[body + 1] << 8) * 8;
        bool container = cid == 0x4D4D || cid == 0x3D3D || cid == 0x4000 || cid == 0x4100 || cid == 0x4120 ||
                         cid == 0xB000 || (cid >= 0xB001 && cid <= 0xB007);
        if (container) {
            // A container's children are searched before its later siblings, so the first match in
            // file order wins.
            size_t inner = Find(b, id, body, pos + len);
            if (inner != SIZE_MAX)
                return inner;
        }
        // The length spans the whole chunk, children included, so this moves on to the next
        // sibling.
        pos += len;
    }
    // SIZE_MAX means no chunk with this id was found.
    return SIZE_MAX;
}

// Writes v little-endian at offset at; the buffer must already hold both bytes.
static void Put16(std::vector<uint8_t> *b, size_t at, uint16_t v)
{
    (*b)[at] = (uint8_t)v;
    (*b)[at + 1] = (uint8_t)(v >> 8);
}

// Writes v little-endian at offset at; the buffer must already hold all four bytes.
static void Put32(std::vector<uint8_t> *b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        (*b)[at + i] = (uint8_t)(v >> (8 * i));
}

TEST(KitTds, MalformedFilesAreRejectedCleanly)
{
    // Built once; every case spoils its own copy.
    const std::vector<uint8_t> good = TdsWriter_build(Scene());
    const struct {
        const char *name;
        // Edits the copy in place, using Find to reach the chunk it damages.
        std::function<void(std::vector<uint8_t> *)> spoil;
    } cases[] = {
        {"not a 3DS file", [](std::vector<uint8_t> *b) { Put16(b, 0, 0x1234); }},
        {"file cut short", [](std::vector<uint8_t> *b) { b->resize(b->size() / 2); }},
        {"chunk shorter than its header", [](std::vector<uint8_t> *b) { Put32(b, Find(*b, 0x4110) + 2, 3); }},
        {"zero-size child chunk", [](std::vector<uint8_t> *b) { Put32(b, Find(*b, 0x4110) + 2, 0); }},
        {"chunk past its parent", [](std::vector<uint8_t> *b) { Put32(b, Find(*b, 0x4110) + 2, 5000); }},
        {"point count past its chunk", [](std::vector<uint8_t> *b) { Put16(b, Find(*b, 0x4110) + 6, 0xffff); }},
        {"face count past its chunk", [](std::vector<uint8_t> *b) { Put16(b, Find(*b, 0x4120) + 6, 0x7fff); }},
        {"face index past the points", [](std::vector<uint8_t> *b) { Put16(b, Find(*b, 0x4120) + 8, 8); }},
        {"group index past the faces",
         [](std::vector<uint8_t> *b) { Put16(b, Find(*b, 0x4130) + 6 + 4 + 2, 12); }},
        {"group count past its chunk", [](std::vector<uint8_t> *b) { Put16(b, Find(*b, 0x4130) + 6 + 4, 500); }},
        {"key count 0x7fffffff",
         [](std::vector<uint8_t> *b) { Put32(b, Find(*b, 0xB020) + 6 + 2 + 8, 0x7fffffff); }},
        {"keys out of order",
         [](std::vector<uint8_t> *b) { Put32(b, Find(*b, 0xB020) + 6 + 2 + 8 + 4, 30); }},
        {"parent that does not exist", [](std::vector<uint8_t> *b) {
             // The first node header found belongs to CUBE, node 7.
             size_t h = Find(*b, 0xB010);
             Put16(b, h + 6 + 5 + 4, 99);  // "CUBE" + zero, two flag words, parent
         }},
        {"parents in a cycle", [](std::vector<uint8_t> *b) {
             size_t h = Find(*b, 0xB010);
             Put16(b, h + 6 + 5 + 4, 9);  // CUBE's parent becomes TRI, whose parent is CUBE
         }},
        {"name without its zero", [](std::vector<uint8_t> *b) {
             // The first group chunk is in CUBE's mesh, and its body starts with the material
             // name.
             size_t g = Find(*b, 0x4130);
             uint32_t len;
             std::memcpy(&len, &(*b)[g + 2], 4);
             // Every body byte becomes 'A', so the name has no terminator anywhere inside its
             // chunk.
             std::memset(&(*b)[g + 6], 'A', len - 6);
         }},
    };
    // Each case gets a new world and keyframer, so one failure cannot leak into the next.
    for (const auto &c : cases) {
        std::vector<uint8_t> bad = good;
        c.spoil(&bad);
        KitWorld *world = Kit_createWorld();
        KitKeyframer *root = Kit_createKeyframer();
        std::string error;
        int meshes = Kit_loadMeshesFromMemory(world, bad.data(), bad.size(), &error);
        // Taken between the two loads, so the objects the keyframer adds can be told apart.
        size_t objects = world->objects.size();
        // The keyframer runs even after the mesh load fails, since some spoils only touch node or
        // key chunks.
        int keys = Kit_loadKeyframerFromMemory(root, world, bad.data(), bad.size(), &error);
        // A case passes if either loader refuses the file; both loaders write to the same error
        // string.
        EXPECT_TRUE(meshes != 0 || keys != 0) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        if (meshes != 0) {
            // A failed mesh load must leave no partial objects behind.
            EXPECT_EQ(objects, 0u) << c.name;
        }
        if (keys != 0) {
            // A failed keyframer load must add no placeholder objects and keep no nodes.
            EXPECT_EQ(world->objects.size(), objects) << c.name;
            EXPECT_TRUE(root->nodes.empty()) << c.name;
        }
        Kit_destroyWorld(world);
        Kit_destroyKeyframer(root);
    }
}

TEST(KitTds, EveryTruncationFailsWithoutReadingPastTheEnd)
{
    const std::vector<uint8_t> good = TdsWriter_build(Scene());
    // Every prefix, from empty to one byte short of the whole file.
    for (size_t n = 0; n < good.size(); n++) {
        // A copy of exactly n bytes, so a sanitizer sees any read past it.
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        KitWorld *world = Kit_createWorld();
        KitKeyframer *root = Kit_createKeyframer();
        // Passing no error string must still work; only the mesh load is checked here.
        EXPECT_NE(Kit_loadMeshesFromMemory(world, cut.data(), cut.size(), nullptr), 0) << n;
        Kit_destroyWorld(world);
        Kit_destroyKeyframer(root);
    }
}

TEST(KitTds, MissingFileFails)
{
    KitWorld *world = Kit_createWorld();
    std::string error;
    // A path that cannot exist, so the failure comes from opening the file.
    EXPECT_NE(Kit_loadMeshes(world, "/nonexistent/scene.3ds", &error), 0);
    EXPECT_FALSE(error.empty());
    Kit_destroyWorld(world);
}
