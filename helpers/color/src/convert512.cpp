#include "convert512.h"

#include "simd.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KH_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

namespace khc {

#if defined(KH_AVX512)

namespace {

// The low n bits set, n <= 64.
inline uint64_t lowBits(std::size_t n) { return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1; }

template <bool Stream>
KH_AVX512 inline void put512(void* at, __m512i v)
{
    if constexpr (Stream)
        _mm512_stream_si512(static_cast<__m512i*>(at), v);
    else
        _mm512_storeu_si512(at, v);
}

// Sixteen pixels of layout s to layout d: a byte index per output byte, the output bytes that
// come from the source, and the constant alpha for the rest.
struct Shuffle16 {
    __m512i index;
    __m512i fill;
    __mmask64 keep;
};

KH_AVX512 Shuffle16 shuffle16(const Layout& s, const Layout& d, uint8_t constAlpha)
{
    alignas(64) uint8_t index[64] = {};
    alignas(64) uint8_t fill[64] = {};
    uint8_t kept[64] = {};
    shuffleTables(s, d, constAlpha, 16, index, kept, fill);
    uint64_t keep = 0;
    for (int at = 0; at < 64; ++at)
        if (kept[at])
            keep |= uint64_t(1) << at;
    return {_mm512_load_si512(index), _mm512_load_si512(fill), keep};
}

// n <= 16 pixels with masked loads and stores.
KH_AVX512 inline void shufflePart(const uint8_t* src, uint8_t* dst, std::size_t n, std::size_t sstep,
                                  std::size_t dstep, const Shuffle16& m)
{
    const __m512i v = _mm512_maskz_loadu_epi8(lowBits(n * sstep), src);
    _mm512_mask_storeu_epi8(dst, lowBits(n * dstep), _mm512_mask_permutexvar_epi8(m.fill, m.keep, m.index, v));
}

KH_AVX512 inline __m512i shuffleGroup(const uint8_t* src, __mmask64 in, const Shuffle16& m)
{
    return _mm512_mask_permutexvar_epi8(m.fill, m.keep, m.index, _mm512_maskz_loadu_epi8(in, src));
}

// Measured on the shuffle: one page ahead raised the single-thread rate by a tenth; the split,
// with its three output streams, ran no faster with it.
constexpr std::size_t kPrefetchAhead = 4096;

template <bool Stream>
KH_AVX512 std::size_t shuffleLoop4(const uint8_t* src, uint8_t* dst, std::size_t p, std::size_t last,
                                   std::size_t sstep, const Shuffle16& m)
{
    // Each masked load reads only its own sixteen pixels, so no margin at the frame's end.
    const __mmask64 in = lowBits(16 * sstep);
    for (; p + 32 <= last; p += 32) {
        // The hardware prefetchers stop at page ends; asking a page ahead keeps the source
        // stream going across them.
        _mm_prefetch(reinterpret_cast<const char*>(src + p * sstep) + kPrefetchAhead, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(src + p * sstep) + kPrefetchAhead + 64, _MM_HINT_T0);
        const __m512i a = shuffleGroup(src + p * sstep, in, m);
        const __m512i b = shuffleGroup(src + (p + 16) * sstep, in, m);
        put512<Stream>(dst + p * 4, a);
        put512<Stream>(dst + p * 4 + 64, b);
    }
    for (; p + 16 <= last; p += 16)
        put512<Stream>(dst + p * 4, shuffleGroup(src + p * sstep, in, m));
    return p;
}

// Two input streams in turn, up to 256 K pixels apart: measured on one core they keep more lines
// in flight than one stream; the planar split ran a tenth faster at 1 and 20 MP, 3- to 4-byte
// pixels a twentieth at 1 MP and a seventh at 20 MP.
// Streams a few KB apart ran slower than one, halves of a 20 MP band gained less; four streams
// gained no more, eight ran far slower (the output streams outgrow the write combining).
constexpr std::size_t kSplitSpan = std::size_t(1) << 18;

// at(q) converts the Step pixels from q; returns where the whole steps end.
template <std::size_t Step, typename At>
KH_AVX512 inline std::size_t inTwoStreams(std::size_t p, std::size_t last, At at)
{
    for (;;) {
        const std::size_t steps = std::min((last - p) / Step, 2 * kSplitSpan / Step);
        if (steps < 2)
            break;
        const std::size_t half = Step * (steps / 2);
        for (std::size_t q = p; q < p + half; q += Step) {
            at(q);
            at(q + half);
        }
        p += 2 * half;
    }
    if (p + Step <= last) {
        at(p);
        p += Step;
    }
    return p;
}

// Sixty-four 3-byte pixels to 4-byte ones: the 192 source bytes as three whole loads, and output
// vector k (pixels 16k to 16k + 15, source bytes 48k to 48k + 47) taken from the one or two
// loads holding them by a two-source byte permute. Whole loads keep the hardware prefetchers
// going, which the masked loads of shuffleLoop4 do not without a software prefetch; measured, this
// loop without prefetching moved 3-byte pixels a few hundredths faster from memory and no slower
// from cache.
struct Shuffle64 {
    __m512i index[4]; // [output vector], bit 6 choosing the second source
    __m512i fill;
    __mmask64 keep;
};

KH_AVX512 Shuffle64 shuffle64(const Layout& s, const Layout& d, uint8_t constAlpha)
{
    const Shuffle16 m16 = shuffle16(s, d, constAlpha);
    Shuffle64 m{};
    // Output vector k starts at byte 48k: in load 0 at 0 and 48, in load 1 at 32, in load 2 at 16.
    const char start[4] = {0, 48, 32, 16};
    for (int k = 0; k < 4; ++k)
        m.index[k] = _mm512_add_epi8(m16.index, _mm512_set1_epi8(start[k]));
    m.fill = m16.fill;
    m.keep = m16.keep;
    return m;
}

template <bool Stream>
KH_AVX512 inline void shuffleAt3(const uint8_t* src, uint8_t* dst, std::size_t p, const Shuffle64& m)
{
    const uint8_t* in = src + 3 * p;
    const __m512i v0 = _mm512_loadu_si512(in);
    const __m512i v1 = _mm512_loadu_si512(in + 64);
    const __m512i v2 = _mm512_loadu_si512(in + 128);
    const __m512i o[4] = {_mm512_permutex2var_epi8(v0, m.index[0], v0), _mm512_permutex2var_epi8(v0, m.index[1], v1),
                          _mm512_permutex2var_epi8(v1, m.index[2], v2), _mm512_permutex2var_epi8(v2, m.index[3], v2)};
    for (int k = 0; k < 4; ++k)
        put512<Stream>(dst + 4 * p + 64 * k, _mm512_mask_blend_epi8(m.keep, m.fill, o[k]));
}

template <bool Stream>
KH_AVX512 std::size_t shuffleLoop3(const uint8_t* src, uint8_t* dst, std::size_t p, std::size_t last,
                                   const Shuffle64& m)
{
    return inTwoStreams<64>(p, last, [&](std::size_t q) KH_AVX512 { shuffleAt3<Stream>(src, dst, q, m); });
}

// One step of 32 pixels: word i of source vector k belongs to channel (32k + i) mod 3, so each
// channel holds each word position in exactly one source. Two blends gather a channel, one byte
// permute orders it.
struct Split32 {
    __mmask32 from1[3], from2[3]; // [channel]
    __m512i order[3];
};

KH_AVX512 Split32 split32()
{
    Split32 m{};
    for (int c = 0; c < 3; ++c) {
        uint32_t f1 = 0, f2 = 0;
        for (int i = 0; i < 32; ++i) {
            if ((32 + i) % 3 == c)
                f1 |= uint32_t(1) << i;
            if ((64 + i) % 3 == c)
                f2 |= uint32_t(1) << i;
        }
        m.from1[c] = f1;
        m.from2[c] = f2;
        alignas(64) uint8_t order[64];
        for (int j = 0; j < 32; ++j) {
            const int word = (3 * j + c) % 32;
            order[2 * j] = uint8_t(2 * word);
            order[2 * j + 1] = uint8_t(2 * word + 1);
        }
        m.order[c] = _mm512_load_si512(order);
    }
    return m;
}

template <bool Stream>
KH_AVX512 inline void splitStep(const __m512i v[3], uint16_t* dst, std::size_t plane, const Split32& m)
{
    for (int c = 0; c < 3; ++c) {
        const __m512i mixed =
            _mm512_mask_blend_epi16(m.from2[c], _mm512_mask_blend_epi16(m.from1[c], v[0], v[1]), v[2]);
        put512<Stream>(dst + std::size_t(c) * plane, _mm512_maskz_permutexvar_epi8(~__mmask64(0), m.order[c], mixed));
    }
}

// n <= 32 pixels with masked loads and stores.
KH_AVX512 inline void splitPart(const uint16_t* src, uint16_t* dst, std::size_t plane, std::size_t n,
                                const Split32& m)
{
    const std::size_t words = 3 * n;
    __m512i v[3];
    for (std::size_t k = 0; k < 3; ++k)
        v[k] = _mm512_maskz_loadu_epi16(__mmask32(lowBits(words > 32 * k ? words - 32 * k : 0)), src + 32 * k);
    for (int c = 0; c < 3; ++c) {
        const __m512i mixed =
            _mm512_mask_blend_epi16(m.from2[c], _mm512_mask_blend_epi16(m.from1[c], v[0], v[1]), v[2]);
        _mm512_mask_storeu_epi16(dst + std::size_t(c) * plane, __mmask32(lowBits(n)),
                                 _mm512_maskz_permutexvar_epi8(~__mmask64(0), m.order[c], mixed));
    }
}

template <bool Stream>
KH_AVX512 inline void splitAt(const uint16_t* src, uint16_t* dst, std::size_t plane, std::size_t p, const Split32& m)
{
    const __m512i v[3] = {_mm512_loadu_si512(src + 3 * p), _mm512_loadu_si512(src + 3 * p + 32),
                          _mm512_loadu_si512(src + 3 * p + 64)};
    splitStep<Stream>(v, dst + p, plane, m);
}

template <bool Stream>
KH_AVX512 std::size_t splitLoop(const uint16_t* src, uint16_t* dst, std::size_t plane, std::size_t p,
                                std::size_t last, const Split32& m)
{
    return inTwoStreams<32>(p, last, [&](std::size_t q) KH_AVX512 { splitAt<Stream>(src, dst, plane, q, m); });
}

} // namespace

KH_AVX512 void shuffle8Avx512(const uint8_t* src, uint8_t* dst, std::size_t first, std::size_t last,
                              const Layout& s, const Layout& d, uint8_t constAlpha, bool stream)
{
    const Shuffle16 m = shuffle16(s, d, constAlpha);
    std::size_t p = first;
    if (d.step == 4) {
        // Both store kinds want whole lines: ordinary masked stores up to the first one.
        const std::size_t line = alignedPixel(dst, p, last, 4, 64);
        for (; p < line; p += std::min<std::size_t>(16, line - p))
            shufflePart(src + p * s.step, dst + p * 4, std::min<std::size_t>(16, line - p), s.step, 4, m);
        if (s.step == 3) {
            const Shuffle64 m3 = shuffle64(s, d, constAlpha);
            p = stream ? shuffleLoop3<true>(src, dst, p, last, m3) : shuffleLoop3<false>(src, dst, p, last, m3);
        }
        if (stream) {
            p = shuffleLoop4<true>(src, dst, p, last, s.step, m);
            streamFence();
        } else {
            p = shuffleLoop4<false>(src, dst, p, last, s.step, m);
        }
    }
    for (; p < last; p += 16)
        shufflePart(src + p * s.step, dst + p * d.step, std::min<std::size_t>(16, last - p), s.step, d.step, m);
}

KH_AVX512 void splitPlanes16Avx512(const uint16_t* src, uint16_t* dst, std::size_t plane, std::size_t first,
                                   std::size_t last, bool stream)
{
    static const Split32 m = split32();
    std::size_t p = first;
    // Whole lines from here on, in all three planes when a plane is whole 64-byte lines.
    const std::size_t line = alignedPixel(dst, p, last, 2, 64);
    for (; p < line; p += std::min<std::size_t>(32, line - p))
        splitPart(src + 3 * p, dst + p, plane, std::min<std::size_t>(32, line - p), m);
    if (stream && (plane * 2) % 64 == 0) {
        p = splitLoop<true>(src, dst, plane, p, last, m);
        streamFence();
    } else {
        p = splitLoop<false>(src, dst, plane, p, last, m);
    }
    if (p < last)
        splitPart(src + 3 * p, dst + p, plane, last - p, m);
}

#else

// Never called: avx512Enabled() is false off x86.
void shuffle8Avx512(const uint8_t*, uint8_t*, std::size_t, std::size_t, const Layout&, const Layout&, uint8_t, bool) {}
void splitPlanes16Avx512(const uint16_t*, uint16_t*, std::size_t, std::size_t, std::size_t, bool) {}

#endif

} // namespace khc
