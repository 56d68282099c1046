// Reads values and texts of saved files from arbitrary bytes: every read must
// stay inside the data and a damaged length must fail without a huge allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vexo/filesystem/binary_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace ser = vexo::serialization;
    if (size == 0)
        return 0;
    // The first byte chooses the order of the reads, two bits per read.
    const std::uint8_t plan = data[0];
    ser::MemoryBinaryStream stream(data + 1, size - 1);
    for (int step = 0; step < 64; ++step) {
        bool ok = true;
        switch ((plan >> ((step % 4) * 2)) & 3) {
        case 0: {
            std::string text;
            ok = ser::ReadString(stream, text);
            break;
        }
        case 1: {
            std::int32_t value = 0;
            ok = ser::Read(stream, value);
            break;
        }
        case 2: {
            bool flag = false;
            std::uint8_t byte = 0;
            ok = ser::Read(stream, flag) && ser::Read(stream, byte);
            break;
        }
        default: {
            std::int64_t wide = 0;
            float real = 0;
            ok = ser::Read(stream, wide) && ser::Read(stream, real);
            break;
        }
        }
        if (!ok)
            break;
    }
    return 0;
}
