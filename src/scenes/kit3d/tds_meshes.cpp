// The editor section of a 3DS file: triangle meshes, lights and the first
// camera's lens. Everything is checked before the world is touched.
#include "scenes/kit3d/kinternal.h"
#include "scenes/kit3d/tds_chunks.h"

#include <memory>

static constexpr float UV_LIMIT = 1.0e6f;  // texels; keeps per-pixel texel arithmetic in int range

// Holds one parsed mesh until the whole file has been checked. The matrix stays the identity when
// the mesh has no matrix chunk.
struct MeshDraft {
    std::string name;
    std::vector<KitVec> points;
    std::vector<float> uvs;  // u, v as stored
    std::vector<KitFace> faces;
    std::vector<std::string> groups;
    Mat34 matrix = Mat_identity();
};

static bool Tds_readFaces(TdsCursor *c, MeshDraft *mesh)
{
    // Each face takes 8 bytes: three point indices and a flags word.
    uint16_t count = Tds_u16(c);
    if (Tds_left(c) < (size_t)count * 8)
        return Tds_fail(c, "face count larger than its chunk");
    // A group of -1 means the face belongs to no material group.
    mesh->faces.assign(count, KitFace{0, 0, 0, -1});
    for (KitFace &f : mesh->faces) {
        f.a = Tds_u16(c);
        f.b = Tds_u16(c);
        f.c = Tds_u16(c);
        Tds_u16(c);  // edge visibility flags
    }
    mesh->groups.clear();
    while (Tds_left(c) > 0) {
        TdsChunk chunk;
        if (!Tds_nextChunk(c, &chunk))
            return false;
        if (chunk.id != TDS_FACE_MATERIAL)
            continue;
        TdsCursor g = Tds_inside(c, chunk);
        std::string name = Tds_name(&g);
        uint16_t n = Tds_u16(&g);
        // Each face index in the group takes 2 bytes.
        if (g.ok && Tds_left(&g) < (size_t)n * 2)
            Tds_fail(&g, "material group count larger than its chunk");
        // Group indices are stored as int16_t, so the count must stay below 0x7fff.
        if (mesh->groups.size() >= 0x7fff)
            Tds_fail(&g, "too many material groups");
        // The group's index is its position in groups, and the name is pushed only after the group
        // reads without failing, so indices and names stay aligned.
        int16_t group = (int16_t)mesh->groups.size();
        for (uint16_t i = 0; i < n && g.ok; i++) {
            uint16_t face = Tds_u16(&g);
            if (face >= count)
                Tds_fail(&g, "material group names a face past the face count");
            else
                mesh->faces[face].group = group;
        }
        if (!g.ok)
            return Tds_fail(c, "bad material group");
        mesh->groups.push_back(name);
    }
    return c->ok;
}

static bool Tds_readTriangles(TdsCursor *c, MeshDraft *mesh)
{
    while (Tds_left(c) > 0) {
        TdsChunk chunk;
        if (!Tds_nextChunk(c, &chunk))
            return false;
        TdsCursor b = Tds_inside(c, chunk);
        if (chunk.id == TDS_POINTS) {
            uint16_t n = Tds_u16(&b);
            if (b.ok && Tds_left(&b) < (size_t)n * 12)
                Tds_fail(&b, "point count larger than its chunk");
            // When the count check fails, no points are read.
            mesh->points.assign(b.ok ? n : 0, KitVec{0, 0, 0});
            for (KitVec &p : mesh->points) {
                p.x = Tds_float(&b);
                p.y = Tds_float(&b);
                p.z = Tds_float(&b);
            }
        } else if (chunk.id == TDS_FACES) {
            Tds_readFaces(&b, mesh);
        } else if (chunk.id == TDS_TEXTURE_COORDS) {
            uint16_t n = Tds_u16(&b);
            if (b.ok && Tds_left(&b) < (size_t)n * 8)
                Tds_fail(&b, "texture coordinate count larger than its chunk");
            // Two floats per vertex, 8 bytes.
            mesh->uvs.assign(b.ok ? (size_t)n * 2 : 0, 0.0f);
            for (float &f : mesh->uvs)
                f = Tds_float(&b);
        } else if (chunk.id == TDS_MESH_MATRIX) {
            // The file stores four columns of three floats: three axes, then the translation. They
            // fill m[row][axis].
            for (int axis = 0; axis < 4; axis++)
                for (int row = 0; row < 3; row++)
                    mesh->matrix.m[row][axis] = Tds_float(&b);
        }
        if (!b.ok)
            return Tds_fail(c, "bad mesh");
    }
    // Faces are checked only after every chunk is read, since points and faces may come in either
    // order.
    for (const KitFace &f : mesh->faces)
        if (f.a >= mesh->points.size() || f.b >= mesh->points.size() || f.c >= mesh->points.size())
            return Tds_fail(c, "face names a point past the point count");
    return c->ok;
}

// The object of a draft: vertices in the object's own frame, texture
// coordinates in texels with row 0 at the top of the texture.
static KitObject *Tds_buildObject(const MeshDraft &d, const Mat34 &inverse)
{
    KitObject *o = Kit_newObject(d.name);
    KitMesh *m = o->mesh;
    m->hidden = false;
    m->meshMatrix = d.matrix;
    m->transform = d.matrix;
    // The origin is the matrix's translation column.
    o->origin = {d.matrix.m[0][3], d.matrix.m[1][3], d.matrix.m[2][3]};
    o->vertices.resize(d.points.size());
    m->uvs.assign(d.points.size() * 2, 0.0f);
    for (size_t i = 0; i < d.points.size(); i++) {
        // The inverse mesh matrix takes the stored points into the object's own frame.
        o->vertices[i] = Mat_apply(inverse, d.points[i]);
        // Vertices without texture coordinates keep 0, 0.
        if (i * 2 + 1 < d.uvs.size()) {
            // Scales to a 256-texel texture and flips rows: (0.25, 0.25) gives u 64 and v 192.
            float u = d.uvs[i * 2] * 256.0f, v = (1.0f - d.uvs[i * 2 + 1]) * 256.0f;
            m->uvs[i * 2] = u < -UV_LIMIT ? -UV_LIMIT : u > UV_LIMIT ? UV_LIMIT : u;
            m->uvs[i * 2 + 1] = v < -UV_LIMIT ? -UV_LIMIT : v > UV_LIMIT ? UV_LIMIT : v;
        }
    }
    m->faces = d.faces;
    m->groupNames = d.groups;
    return o;
}

int Tds_readMeshes(KitWorld *world, const uint8_t *data, size_t size, std::string *error)
{
    TdsCursor main;
    if (!Tds_openMain(data, size, error, &main))
        return 1;
    std::vector<MeshDraft> meshes;
    std::vector<KitVec> lights;
    // Only the first positive lens from a camera chunk is kept.
    float lens = 0;
    while (Tds_left(&main) > 0) {
        TdsChunk chunk;
        if (!Tds_nextChunk(&main, &chunk))
            return 1;
        if (chunk.id != TDS_EDITOR)
            continue;
        TdsCursor editor = Tds_inside(&main, chunk);
        while (Tds_left(&editor) > 0) {
            TdsChunk named;
            if (!Tds_nextChunk(&editor, &named))
                return 1;
            if (named.id != TDS_NAMED_OBJECT)
                continue;
            TdsCursor o = Tds_inside(&editor, named);
            std::string name = Tds_name(&o);
            while (Tds_left(&o) > 0) {
                TdsChunk part;
                if (!Tds_nextChunk(&o, &part))
                    return 1;
                TdsCursor p = Tds_inside(&o, part);
                if (part.id == TDS_TRIANGLES) {
                    MeshDraft d;
                    d.name = name;
                    if (!Tds_readTriangles(&p, &d))
                        return 1;
                    meshes.push_back(std::move(d));
                } else if (part.id == TDS_LIGHT) {
                    KitVec l;
                    l.x = Tds_float(&p);
                    l.y = Tds_float(&p);
                    l.z = Tds_float(&p);
                    lights.push_back(l);
                } else if (part.id == TDS_CAMERA) {
                    // Seven floats: position (3), target (3) and roll (1). The lens is the eighth.
                    for (int i = 0; i < 7; i++)
                        Tds_float(&p);  // position, target, roll
                    float l = Tds_float(&p);
                    if (p.ok && lens == 0 && l > 0)
                        lens = l;
                }
                if (!p.ok)
                    return 1;
            }
            if (!o.ok)
                return 1;
        }
    }

    // Every matrix is inverted before the world is touched, so one singular matrix fails the whole
    // read and adds nothing.
    std::vector<Mat34> inverses(meshes.size());
    for (size_t i = 0; i < meshes.size(); i++) {
        if (!Mat_invert(meshes[i].matrix, &inverses[i])) {
            if (error)
                *error = "mesh matrix that cannot be inverted";
            return 1;
        }
    }
    for (size_t i = 0; i < meshes.size(); i++)
        Kit_addObject(world, Tds_buildObject(meshes[i], inverses[i]));
    world->lights.insert(world->lights.end(), lights.begin(), lights.end());
    if (lens > 0 && world->camera) {
        // A lens of 50 gives 48 degrees. A lens of 10 gives 240, which is clamped to 170.
        float fov = 2400.0f / lens;
        world->camera->fov = fov < 1.0f ? 1.0f : fov > 170.0f ? 170.0f : fov;
    }
    return 0;
}
