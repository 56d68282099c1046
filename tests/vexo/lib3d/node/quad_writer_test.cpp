// The quad writer over memory buffers: vertex and index orders of both
// modes, texture coordinates of every form, what finish answers, and that a
// declaration's room is never overrun.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/memory_hardware.h"
#include "vexo/lib3d/node/quad_writer.h"

namespace {

using memory_hardware::MemoryVertexBuffer;
using vexo::lib3d::material::MultiUV;
using vexo::lib3d::node::QuadWriter;
using UV = QuadWriter::UV;

// Keeps the indices in a vector that stays readable after Unlock, and records whether it is locked
// and how often it was unlocked.
class QuadIndexBuffer : public vexo::lib3d::hard::IndexBuffer {
public:
    bool is_valid() override { return true; }
    bool Update(const unsigned*, int) override { return true; }
    bool draw(int, int, int, int) override { return true; }
    unsigned short* Lock(int count) override
    {
        // A null answer stands for a failed lock; the zero-quad case below relies on it.
        if (count == 0)
            return nullptr;
        // Filled with 0xFFFF, so an index the writer forgets differs from the small ones expected.
        indices.assign(static_cast<std::size_t>(count), 0xFFFF);
        locked = true;
        return indices.data();
    }
    void Unlock() override
    {
        locked = false;
        ++unlocks;
    }
    int get_count() override { return static_cast<int>(indices.size()); }

    std::vector<unsigned short> indices;
    bool locked = false;
    int unlocks = 0;
};

// A buffer that counts its unlocks and keeps guard bytes after what it hands out.
class GuardedVertexBuffer : public MemoryVertexBuffer {
public:
    void* Lock(int count) override
    {
        void* p = MemoryVertexBuffer::Lock(count);
        if (!p)
            return nullptr;
        // Only the bytes added by resize get 0xAB; what the base class prepared is left alone.
        bytes.resize(static_cast<std::size_t>(count) * stride + 64, 0xAB);
        // Not p: the resize may have moved the storage and left p dangling.
        return bytes.data();
    }
    void Unlock() override { ++unlocks; }
    // The count must be the one that was locked, since it gives the start of the guard. Six
    // vertices of 12 bytes end at 72, so bytes 72 to 135 are checked.
    bool GuardIntact(int count) const
    {
        for (std::size_t i = static_cast<std::size_t>(count) * stride; i < bytes.size(); ++i)
            if (bytes[i] != 0xAB)
                return false;
        return true;
    }
    int unlocks = 0;
};

// Corner c of the quad (1, 2, 10, 20): 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
constexpr float kCornerX[4] = {1, 1, 11, 11};
// The rectangle is x, y, width, height: the far edges are 1 + 10 = 11 and 2 + 20 = 22.
constexpr float kCornerY[4] = {2, 22, 22, 2};

// The list names the corner expected at each vertex in buffer order, starting at vertex first.
// Exact comparison is fine, as these small whole numbers have exact float values.
void ExpectCorners(const MemoryVertexBuffer& buffer, int first, const std::vector<int>& corners)
{
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const int v = first + static_cast<int>(i);
        EXPECT_EQ(buffer.At(v, 0), kCornerX[corners[i]]) << "vertex " << v;
        EXPECT_EQ(buffer.At(v, 1), kCornerY[corners[i]]) << "vertex " << v;
        EXPECT_EQ(buffer.At(v, 2), 0.0f);
    }
}

TEST(QuadWriter, VertexAndIndexOrdersOfBothModes)
{
    // Each corner has its own pair, so swapped corners show up in the texture coordinates too.
    const UV uv[4] = {UV(0, 0), UV(0, 1), UV(1, 1), UV(1, 0)};
    struct Case {
        bool indexed;
        bool textured;
        const char* declaration;
        std::vector<int> corners;
        std::vector<unsigned short> indices; // of the first quad
    };
    // Indices refer to positions in the corners list. For the indexed plain quad, 0 2 1 picks
    // corners 0 1 3 and 1 2 3 picks corners 3 1 2, the same triangles as the textured list. The
    // indexed textured quad gives 0 3 1 and 3 2 1, which turn the other way. All four cases split
    // the quad along the diagonal from corner 1 to corner 3.
    const Case cases[] = {
        {false, false, "PosDecl", {1, 0, 3, 3, 1, 2}, {}},
        {false, true, "PosTexDec", {0, 1, 3, 3, 1, 2}, {}},
        {true, false, "PosDecl", {0, 3, 1, 2}, {0, 2, 1, 1, 2, 3}},
        {true, true, "PosTexDec", {0, 3, 1, 2}, {0, 1, 2, 1, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.declaration) + (c.indexed ? " indexed" : " listed"));
        GuardedVertexBuffer vertices;
        QuadIndexBuffer indices;
        const int perQuad = c.indexed ? 4 : 6;
        int answered = 0;
        {
            // The writer lives in its own block, so its destructor has run before the buffers are
            // checked.
            QuadWriter writer =
                c.indexed ? QuadWriter(vertices, indices, 2, c.declaration) : QuadWriter(vertices, 2, c.declaration);
            ASSERT_TRUE(writer.is_ok());
            // Room for both quads is taken at construction, before the first one is added.
            EXPECT_EQ(vertices.in_use, 2 * perQuad);
            for (int q = 0; q < 2; ++q) {
                if (c.textured)
                    writer.add_uv_quad(1, 2, 10, 20, uv);
                else
                    writer.add_quad(1, 2, 10, 20);
            }
            // The answer counts indices when there are some: two indexed quads have 8 vertices,
            // yet 12 is expected.
            answered = writer.finish();
        }
        EXPECT_EQ(answered, 12); // 12 vertices or 12 indices
        // One unlock in all: the destructor must not unlock again after finish.
        EXPECT_EQ(vertices.unlocks, 1);
        EXPECT_TRUE(vertices.GuardIntact(2 * perQuad));
        ExpectCorners(vertices, 0, c.corners);
        // The second quad has the same rectangle, so the same corners must follow right after the
        // first quad's vertices.
        ExpectCorners(vertices, perQuad, c.corners);
        if (c.textured)
            for (std::size_t i = 0; i < c.corners.size(); ++i) {
                // Floats 0 to 2 of a vertex are the position; u and v follow as 3 and 4.
                EXPECT_EQ(vertices.At(static_cast<int>(i), 3), uv[c.corners[i]].x);
                EXPECT_EQ(vertices.At(static_cast<int>(i), 4), uv[c.corners[i]].y);
            }
        if (c.indexed) {
            EXPECT_EQ(indices.unlocks, 1);
            ASSERT_EQ(indices.indices.size(), 12u);
            std::vector<unsigned short> expected = c.indices;
            for (unsigned short i : c.indices)
                expected.push_back(static_cast<unsigned short>(i + 4)); // the base index grows by 4
            EXPECT_EQ(indices.indices, expected);
        }
    }
}

TEST(QuadWriter, TexturedQuadsAreFlippedAndMultiUvTablesGiveTheirLayers)
{
    MemoryVertexBuffer buffer;
    {
        QuadWriter writer(buffer, 1, "PosTexDec");
        // The last four arguments are u, v, du, dv. v grows downwards, so the bottom corners get
        // 0.5 + 0.25 = 0.75. Binary fractions keep these sums exact for EXPECT_EQ.
        writer.add_textured_quad(1, 2, 10, 20, 0.25f, 0.5f, 0.125f, 0.25f);
        EXPECT_EQ(writer.finish(), 6);
    }
    // Corners 0 1 3 3 1 2 get (u, v + dv), (u, v), (u + du, v + dv), ..., (u + du, v).
    const float expected[6][2] = {{0.25f, 0.75f},  {0.25f, 0.5f}, {0.375f, 0.75f},
                                  {0.375f, 0.75f}, {0.25f, 0.5f}, {0.375f, 0.5f}};
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(buffer.At(v, 3), expected[v][0]) << v;
        EXPECT_EQ(buffer.At(v, 4), expected[v][1]) << v;
    }

    MultiUV table;
    // Eight distinct pairs; corner c of a layer is entry layer * 4 + c, so a wrong layer or corner
    // gives a wrong number.
    for (int i = 0; i < 8; ++i)
        table.uv[i] = UV(static_cast<float>(i), static_cast<float>(10 + i));
    struct Case {
        int count;
        const char* declaration;
        // Floats per vertex: three for the position and two for each layer, so two layers make 7.
        int floats;
        int layers_written;
    };
    const Case cases[] = {
        {4, "PosTexDec", 5, 1},  // one layer
        {7, "PosTexDec", 5, 1},  // still one layer
        {8, "PosTexDec2", 7, 2}, // two layers
        {8, "PosTexDec", 5, 1},  // two layers into one layer's room: layer 0 only
        {4, "PosTexDec2", 7, 1}, // one layer into two layers' room: the rest is 0
        {8, "PosDecl", 3, 0},    // positions only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " pairs into " + c.declaration);
        GuardedVertexBuffer vertices;
        table.count = c.count;
        QuadWriter writer(vertices, 1, c.declaration);
        writer.add_multi_uv_quad(1, 2, 10, 20, table);
        EXPECT_EQ(writer.finish(), 6);
        EXPECT_EQ(vertices.stride, c.floats * 4);
        EXPECT_TRUE(vertices.GuardIntact(6));
        ExpectCorners(vertices, 0, {0, 1, 3, 3, 1, 2});
        const int corner = 3; // vertex 2
        // Loops over the layers the declaration has room for, written or not; PosDecl has (3 - 3)
        // / 2 = 0 and skips it.
        for (int layer = 0; layer < (c.floats - 3) / 2; ++layer) {
            const bool written = layer < c.layers_written;
            // With two layers, layer 1 of this vertex is entry 1 * 4 + 3 = 7, so floats 5 and 6
            // hold 7 and 17.
            EXPECT_EQ(vertices.At(2, 3 + 2 * layer), written ? table.uv[layer * 4 + corner].x : 0.0f);
            EXPECT_EQ(vertices.At(2, 4 + 2 * layer), written ? table.uv[layer * 4 + corner].y : 0.0f);
        }
    }
}

TEST(QuadWriter, NoRoomMeansNotOkAndFinishAnswersZero)
{
    MemoryVertexBuffer vertices;
    QuadIndexBuffer indices;
    {
        // Each writer gets its own block, so it is gone before the next one uses the same buffers.
        QuadWriter writer(vertices, 0, "PosDecl");
        EXPECT_FALSE(writer.is_ok());
        EXPECT_EQ(writer.finish(), 0);
    }
    {
        QuadWriter writer(vertices, indices, 0, "PosDecl");
        EXPECT_FALSE(writer.is_ok());
        EXPECT_EQ(writer.finish(), 0);
    }
    {
        // A declaration the device does not know leaves no room for a position.
        QuadWriter writer(vertices, 1, "NoSuchDecl");
        EXPECT_FALSE(writer.is_ok());
        EXPECT_EQ(writer.finish(), 0);
    }
    // A writer left without finish unlocks what it locked.
    GuardedVertexBuffer guarded;
    QuadIndexBuffer more;
    {
        // Leaves the block without finish, so only the destructor can release the two buffers.
        QuadWriter writer(guarded, more, 1, "PosDecl");
        EXPECT_TRUE(more.locked);
    }
    EXPECT_EQ(guarded.unlocks, 1);
    EXPECT_FALSE(more.locked);
}

} // namespace
