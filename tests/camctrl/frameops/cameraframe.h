#pragma once
// Camera frames and pixel rows for the tests of the flat-field references.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr uint16_t kHeader = 8;

// A camera frame as the driver hands it over: the 56-byte record pointing at header + pixels.
struct CameraFrame {
    std::array<uint8_t, 56> record{};
    std::vector<uint8_t> buffer;

    CameraFrame(int width, int height, const std::vector<uint16_t>& pixels)
    {
        const uint16_t w = uint16_t(width), h = uint16_t(height), hs = kHeader;
        const uint32_t bytes = uint32_t(width * height * 2);
        std::memcpy(&record[8], &hs, 2);
        std::memcpy(&record[12], &w, 2);
        std::memcpy(&record[14], &h, 2);
        std::memcpy(&record[32], &bytes, 4);
        record[40] = 0xA5; // SDK bytes the program keeps unchanged
        buffer.assign(kHeader + bytes, 0x11);
        std::memcpy(buffer.data() + kHeader, pixels.data(), bytes);
        uint8_t* p = buffer.data();
        std::memcpy(&record[48], &p, sizeof p);
    }
};

inline std::vector<uint16_t> ramp(int n, int start = 0, int step = 1)
{
    std::vector<uint16_t> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = uint16_t(start + i * step);
    return v;
}
