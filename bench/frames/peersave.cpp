/*
 * Makes the files a frame save leaves, using OpenCV alone, and checks them against a second set.
 * peerLevels turns a 16-bit histogram into log counts and a low and a high level. peerSave
 * stretches the frame between those levels, smooths it and may sharpen it. It then writes an
 * optional marked colour picture, one TIFF encoding to two paths, and a raw data file.
 * checkSameFiles compares two such sets and aborts on any difference.
 */
#include "peersave.h"
#include "peerwrite.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Built once and shared, so every TIFF written here is encoded with the same options.
const std::vector<int>& params()
{
    static const std::vector<int> p = {cv::IMWRITE_TIFF_RESUNIT, 2, cv::IMWRITE_TIFF_XDPI, 600, cv::IMWRITE_TIFF_YDPI, 600,
                                       cv::IMWRITE_TIFF_COMPRESSION, 1};
    return p;
}

// Prints the reason and aborts the process, so no timings are reported after a failed encode,
// write or comparison.
[[noreturn]] void stop(const std::string& what)
{
    std::fprintf(stderr, "\n*** benchmark aborted: %s ***\n", what.c_str());
    std::abort();
}

// A file that cannot be opened yields an empty vector.
std::vector<char> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::vector<uchar>& bytes)
{
    if (!benchpairs::writeBytesAtomically(path, bytes))
        stop("the peer could not write " + path);
}

void writeEncoded(const std::string& path, const cv::Mat& picture)
{
    thread_local std::vector<uchar> bytes;
    if (!cv::imencode(".tif", picture, bytes, params()))
        stop("the peer could not encode " + path);
    writeBytes(path, bytes);
}

} // namespace

void peerLevels(const cv::Mat& frame, double percent, HistogramInfo& info)
{
    cv::Mat hist;
    const int channels[] = {0}, bins[] = {65536};
    const float range[] = {0, 65536};
    const float* ranges[] = {range};
    cv::calcHist(&frame, 1, channels, cv::Mat(), hist, 1, bins, ranges);
    const uint64_t n = frame.total();
    // k pixels are clipped at each end, at most (n - 1) / 2. For n = 1000 and percent 0.005, k = 5
    // and highAt = 995, so low is the value of the 6th smallest pixel and high the value of the
    // 996th.
    const uint64_t k = std::min<uint64_t>(uint64_t(std::floor(percent * double(n))), (n - 1) / 2);
    const uint64_t highAt = k == 0 ? n - 1 : n - k;
    info.logHist.resize(65536);
    info.maxLog = 0;
    uint64_t seen = 0;
    int low = -1, high = -1;
    const float* counts = hist.ptr<float>();
    for (int v = 0; v < 65536; ++v) {
        const uint64_t count = uint64_t(counts[v]);
        // Adding 1.1 keeps empty bins finite and positive.
        info.logHist[v] = std::log10(1.1 + double(count));
        info.maxLog = std::max(info.maxLog, info.logHist[v]);
        seen += count;
        if (low < 0 && seen > k)
            low = v;
        if (high < 0 && seen > highAt)
            high = v;
    }
    // A span over 600 loses 300 at the top before the clamps below: 1000..2000 becomes 1000..1700.
    if (high - low > 600)
        high -= 300;
    info.low = std::min(low, 60000);
    info.high = std::max(high, 2535);
}

bool peerSave(const cv::Mat& frame, const cv::Mat& marks, int threshold, int sharpenLevel, double percent,
              const PeerFiles& files)
{
    HistogramInfo levels;
    peerLevels(frame, percent, levels);
    const int low = levels.low, high = levels.high;

    // The stretch through a table of the double formula. The pictures are kept from frame to
    // frame, as a tuned caller would keep them: fresh pages for each cost more than the steps.
    thread_local std::vector<uint16_t> lut(65536);
    // Linear between low and high, rounded: with low 1000 and high 1700, v = 1350 maps to 32768.
    for (int v = 0; v < 65536; ++v)
        lut[v] = v < low ? 0 : v > high ? 65535 : uint16_t((double(v) - low) / (high - low) * 65535.0 + 0.5);
    thread_local cv::Mat work, sharp, grey, colour;
    work.create(frame.size(), CV_16UC1);
    {
        const size_t n = frame.total();
        const uint16_t* in = frame.ptr<uint16_t>();
        uint16_t* out = work.ptr<uint16_t>();
        for (size_t i = 0; i < n; ++i)
            out[i] = lut[in[i]];
    }

    cv::medianBlur(work, work, 3);
    if (sharpenLevel > 0) {
        static const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
        cv::GaussianBlur(work, work, cv::Size(5, 5), 0.5, 0.5, cv::BORDER_DEFAULT);
        cv::filter2D(work, sharp, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_DEFAULT);
        // Weighted by sharpenLevel / 100: level 30 keeps 0.7 of the smoothed frame and adds 0.3 of
        // the sharpened one.
        cv::addWeighted(work, 1.0 - sharpenLevel / 100.0, sharp, sharpenLevel / 100.0, 0, work, CV_16U);
    }

    // Only a nonzero mark count above threshold makes the marked picture; the return value tells
    // the caller whether that file exists.
    const bool marked = cv::countNonZero(marks) > threshold;
    if (marked) {
        // A constant table: built once, as any caller would.
        static const std::vector<uint8_t> toGrey = [] {
            std::vector<uint8_t> t(65536);
            for (int v = 0; v < 65536; ++v)
                t[v] = uint8_t(v / 65535.0 * 255.0);
            return t;
        }();
        grey.create(frame.size(), CV_8UC1);
        const size_t n = frame.total();
        const uint16_t* in = work.ptr<uint16_t>();
        uint8_t* out = grey.ptr<uint8_t>();
        for (size_t i = 0; i < n; ++i)
            out[i] = toGrey[in[i]];
        cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
        // Marked pixels become pure red in BGR order.
        colour.setTo(cv::Scalar(0, 0, 255), marks);
        writeEncoded(files.marked, colour);
    }
    // One encoding, two files.
    thread_local std::vector<uchar> bytes;
    // Encoded once, so the picture and its copy hold identical bytes.
    cv::imencode(".tif", work, bytes, params());
    writeBytes(files.picture, bytes);
    writeBytes(files.copy, bytes);

    std::ofstream data(files.data, std::ios::binary | std::ios::trunc);
    // The layout is rows, cols and type as int32, then the raw 16-bit pixels, the sharpen level,
    // two flag bytes, and low and high, all in host byte order.
    const int32_t head[] = {frame.rows, frame.cols, frame.type()};
    data.write(reinterpret_cast<const char*>(head), sizeof head);
    data.write(reinterpret_cast<const char*>(frame.data), std::streamsize(frame.total() * 2));
    const int32_t level = sharpenLevel;
    const uint8_t flags[] = {1, 1}; // sharpened, stretched
    data.write(reinterpret_cast<const char*>(&level), sizeof level);
    data.write(reinterpret_cast<const char*>(flags), sizeof flags);
    data.write(reinterpret_cast<const char*>(&low), sizeof low);
    data.write(reinterpret_cast<const char*>(&high), sizeof high);
    return marked;
}

void checkSameFiles(const PeerFiles& ours, const PeerFiles& peer, bool marked)
{
    std::vector<std::pair<std::string, std::string>> pictures = {{ours.picture, peer.picture}, {ours.copy, peer.copy}};
    if (marked)
        pictures.emplace_back(ours.marked, peer.marked);
    for (const auto& p : pictures) {
        const cv::Mat a = cv::imread(p.first, cv::IMREAD_UNCHANGED), b = cv::imread(p.second, cv::IMREAD_UNCHANGED);
        // Pictures are compared by decoded pixels, so encodings that differ only in bytes still
        // match.
        if (a.empty() || a.type() != b.type() || a.size() != b.size() || cv::norm(a, b, cv::NORM_INF) != 0)
            stop("pictures differ: " + p.first + " against " + p.second);
    }
    if (bytesOf(ours.data) != bytesOf(peer.data))
        stop("data files differ: " + ours.data + " against " + peer.data);
}
