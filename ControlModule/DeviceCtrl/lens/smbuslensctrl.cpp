/*
 * Drives the lens through a USB-to-SMBus bridge with one global handle guarded by a recursive
 * mutex. Each operation takes a Hold that only try-locks. While another thread holds the lens, a
 * call returns kLensBusy; calls nested on the holding thread (inside a Session, or an operation
 * calling readRegister) go through. Register reads land in a shared buffer that is decoded as
 * big-endian 16-bit values and copied into atomics, which readers query without locking. A move
 * writes a target, waits for the busy status bit to rise and then fall, and reads the position
 * back.
 */
#include "smbuslensctrl.h"

#include "hidsmbus.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace SmbusLensCtrl {

namespace {

constexpr uint16_t kVid = 0x10C4;
constexpr uint16_t kPid = 0x8D08;
constexpr uint8_t kLensAddress = 0x40;
constexpr uint32_t kBitRate = 100000;
constexpr uint16_t kStatusRegister = 0x0042;
constexpr uint16_t kFocusBusy = 0x04;
// The rise phase reads the status register at most this many times.
constexpr int kRiseReads = 20;
// The lowest fall-phase read count that moveLimit returns.
constexpr int kMinLimit = 2000;
// Bytes asked of the bridge per response fetch.
constexpr int kFetchBuffer = 62;
// A bridge that keeps answering with no bytes would hold the read forever.
constexpr int kMaxFetches = 64;

// Recursive: a Session's thread calls the operations, and operations call one another.
std::recursive_mutex g_lens;
// Under g_lens.
HID_SMBUS_DEVICE g_device = nullptr;
// Bytes of the latest complete readRegister; a failed read leaves them as they were.
std::vector<uint8_t> g_readBuffer;
// Written under g_lens; read by anyone.
std::atomic<uint16_t> g_focusPosition {0};
std::atomic<uint16_t> g_focusMin {0};
std::atomic<uint16_t> g_focusMax {0};
std::atomic<uint16_t> g_focusSpeed {0};
std::atomic<uint16_t> g_register0044 {0};
// Cleared on open, on a successful close and at the start of readFocusLimits; set only once all
// three limit registers were read.
std::atomic<bool> g_limitsRead {false};

// One operation's hold on the lens; refused (owns() false) while another thread has it.
class Hold {
public:
    // try_lock never waits, so a held lens gives owns() false at once. The recursive mutex lets
    // the thread that already holds it lock again.
    Hold() : m_owns(g_lens.try_lock()) {}
    ~Hold()
    {
        if (m_owns)
            g_lens.unlock();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool owns() const { return m_owns; }

private:
    bool m_owns;
};

uint16_t bufferValue()
{
    if (g_readBuffer.size() < 2)
        return 0;
    // Big-endian: bytes 0x12, 0x34 give 0x1234 = 4660; fewer than two bytes give 0.
    return uint16_t(g_readBuffer[0] * 256 + g_readBuffer[1]);
}

} // namespace

Session::Session()
    : m_owns(g_lens.try_lock())
{
}

Session::~Session()
{
    if (m_owns)
        g_lens.unlock();
}

int getNumDevices(uint32_t& count)
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    return HidSmbus_GetNumDevices(&count, kVid, kPid);
}

int getSerialString(uint32_t index, std::string& serial)
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    char text[HID_SMBUS_DEVICE_STRLEN] = {};
    const int status = HidSmbus_GetString(index, kVid, kPid, text, HID_SMBUS_GET_SERIAL_STR);
    // serial is emptied on failure, so the caller never sees a stale string.
    serial = status == HID_SMBUS_SUCCESS ? std::string(text) : std::string();
    return status;
}

int open(uint32_t index)
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    g_limitsRead = false;
    return HidSmbus_Open(&g_device, index, kVid, kPid);
}

int close()
{
    // Waits: a move in flight ends first, and no operation starts on a handle closed under it.
    std::lock_guard<std::recursive_mutex> lock(g_lens);
    // The handle and the limits flag are cleared only when the bridge reports a successful close.
    const int status = HidSmbus_Close(g_device);
    if (status == HID_SMBUS_SUCCESS) {
        g_device = nullptr;
        g_limitsRead = false;
    }
    return status;
}

int configure()
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    int status = HidSmbus_SetSmbusConfig(g_device, kBitRate, kLensAddress, 0, 1000, 1000, 0, 0);
    if (status != HID_SMBUS_SUCCESS)
        return status;
    status = HidSmbus_SetGpioConfig(g_device, 0xFF, 0x00, 0x00, 0xFF);
    if (status != HID_SMBUS_SUCCESS)
        return status;
    return HidSmbus_SetTimeouts(g_device, 0);
}

int readRegister(uint16_t reg, int count)
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    // A count outside 1..HID_SMBUS_MAX_READ_REQUEST is refused before any bus traffic.
    if (count < 1 || count > HID_SMBUS_MAX_READ_REQUEST)
        return HID_SMBUS_INVALID_REQUEST_LENGTH;
    // The register address goes out high byte first: 0x2012 is sent as 0x20, 0x12.
    uint8_t address[2] = {uint8_t(reg >> 8), uint8_t(reg & 0xFF)};
    int status = HidSmbus_WriteRequest(g_device, kLensAddress, address, 2);
    if (status != HID_SMBUS_SUCCESS)
        return status;
    status = HidSmbus_ReadRequest(g_device, kLensAddress, uint16_t(count));
    if (status != HID_SMBUS_SUCCESS)
        return status;
    status = HidSmbus_ForceReadResponse(g_device, uint16_t(count));
    if (status != HID_SMBUS_SUCCESS)
        return status;
    std::vector<uint8_t> bytes;
    // Fetches until at least count bytes are gathered; a single fetch may bring more than count,
    // and all of it is kept.
    for (int fetch = 0; int(bytes.size()) < count; ++fetch) {
        if (fetch == kMaxFetches)
            return HID_SMBUS_READ_TIMED_OUT;
        uint8_t s0 = 0, got = 0;
        uint8_t chunk[kFetchBuffer];
        status = HidSmbus_GetReadResponse(g_device, &s0, chunk, kFetchBuffer, &got);
        if (status != HID_SMBUS_SUCCESS)
            return status;
        // got is clamped to the chunk size, so a larger reported length cannot copy past chunk.
        bytes.insert(bytes.end(), chunk, chunk + std::min<int>(got, kFetchBuffer));
    }
    // The buffer is replaced only after a complete read.
    g_readBuffer = std::move(bytes);
    return HID_SMBUS_SUCCESS;
}

int writeRegister(uint16_t reg, uint16_t value)
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    // Register, then value, each high byte first: reg 0x2000 with value 500 (0x01F4) sends 20 00
    // 01 F4.
    uint8_t bytes[4] = {uint8_t(reg >> 8), uint8_t(reg & 0xFF), uint8_t(value >> 8), uint8_t(value & 0xFF)};
    return HidSmbus_WriteRequest(g_device, kLensAddress, bytes, 4);
}

uint16_t readValue()
{
    // Locked so that another thread's read cannot replace the buffer in mid-decode.
    std::lock_guard<std::recursive_mutex> lock(g_lens);
    return bufferValue();
}

int readFocusLimits()
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    // targets and regs pair up by index: min, max, speed.
    std::atomic<uint16_t>* targets[] = {&g_focusMin, &g_focusMax, &g_focusSpeed};
    const uint16_t regs[] = {0x2012, 0x2014, 0x201A};
    // Cleared first, so a partial read leaves limitsRead() false, though any values read before
    // the failure are already stored.
    g_limitsRead = false;
    for (int i = 0; i < 3; ++i) {
        const int status = readRegister(regs[i], 2);
        if (status != HID_SMBUS_SUCCESS)
            return status;
        *targets[i] = bufferValue();
    }
    g_limitsRead = true;
    return HID_SMBUS_SUCCESS;
}

int setFocusParam(uint16_t value)
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    return writeRegister(0x2006, value);
}

int moveLimit(int distance, uint16_t speed)
{
    if (speed == 0)
        return -1;
    // Distance 5000 at speed 1000 gives 5000*1100/1000 = 5500 reads; distance 100 gives 110,
    // raised to 2000.
    return std::max(kMinLimit, distance * 1100 / int(speed));
}

int waitStatusBit(uint16_t reg, uint16_t mask, int limit)
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    bool rose = false;
    // A read error in either phase returns its status at once.
    for (int i = 0; i < kRiseReads && !rose; ++i) {
        const int status = readRegister(reg, 2);
        if (status != HID_SMBUS_SUCCESS)
            return status;
        // The 20th value only ends the rise phase.
        rose = i < kRiseReads - 1 && (bufferValue() & mask) == mask;
    }
    if (!rose)
        return kStatusBitHigh;
    // Each pass reads, counts and then pauses 1 ms before testing the value just read. The
    // limit-th read returns kStatusBitLow before its value is tested.
    for (int count = 0;;) {
        const int status = readRegister(reg, 2);
        if (status != HID_SMBUS_SUCCESS)
            return status;
        if (++count >= limit)
            return kStatusBitLow;
        // Polling interval of the lens controller, not a physical time: never scaled.
        QThread::msleep(1);
        if ((bufferValue() & mask) == 0)
            return HID_SMBUS_SUCCESS;
    }
}

int initFocus()
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    // Needs readFocusLimits first: the limit covers the whole max - min range at the read speed,
    // and a speed of 0 refuses the call.
    const int limit = moveLimit(uint16_t(g_focusMax - g_focusMin), g_focusSpeed);
    if (limit < 0)
        return kInvalidParameter;
    int status = writeRegister(0x2008, 1);
    if (status != HID_SMBUS_SUCCESS)
        return status;
    status = waitStatusBit(kStatusRegister, kFocusBusy, limit);
    if (status != HID_SMBUS_SUCCESS)
        return status;
    status = readRegister(0x2000, 2);
    if (status != HID_SMBUS_SUCCESS)
        return status;
    // This read-back position is what moveFocus measures its next distance from.
    g_focusPosition = bufferValue();
    // A failed read of this register leaves its cache as it was and still returns success.
    if (readRegister(0x0044, 2) == HID_SMBUS_SUCCESS)
        g_register0044 = bufferValue();
    return HID_SMBUS_SUCCESS;
}

int moveFocus(uint16_t target)
{
    Hold hold;
    if (!hold.owns())
        return kLensBusy;
    // Measured from the cached position: from 3000 to 1000 at speed 500, 2000*1100/500 gives 4400
    // reads.
    const int limit = moveLimit(std::abs(int(target) - int(g_focusPosition)), g_focusSpeed);
    if (limit < 0)
        return kInvalidParameter;
    int status = writeRegister(0x2000, target);
    if (status != HID_SMBUS_SUCCESS)
        return status;
    status = waitStatusBit(kStatusRegister, kFocusBusy, limit);
    if (status != HID_SMBUS_SUCCESS)
        return status;
    status = readRegister(0x2000, 2);
    if (status != HID_SMBUS_SUCCESS)
        return status;
    // The cache takes the position the lens reports, which may differ from target.
    g_focusPosition = bufferValue();
    return HID_SMBUS_SUCCESS;
}

QString errorText(int code)
{
    // Unlisted codes, 0 included, give an empty string.
    switch (code) {
    case 1: return QStringLiteral("Device not found.\n");
    case 2: return QStringLiteral("Invalid handle.\n");
    case 3: return QStringLiteral("Invalid device object.\n");
    case 4: return QStringLiteral("Invalid parameter.\n");
    case 5: return QStringLiteral("Invalid request length.\n");
    case 16: return QStringLiteral("Read error.\n");
    case 17: return QStringLiteral("Write error.\n");
    case 18: return QStringLiteral("Read time out.\n");
    case 19: return QStringLiteral("Write time out.\n");
    case 20: return QStringLiteral("Device IO failed.\n");
    case 21: return QStringLiteral("Device access error.\r\nThe device may already be running.\n");
    case 22: return QStringLiteral("Device not supported.\n");
    case 80: return QStringLiteral("Status bit hi error.\n");
    case 81: return QStringLiteral("Status bit low error.\n");
    case kLensBusy: return QStringLiteral("Lens busy: another lens operation is running.\n");
    default: return QString();
    }
}

// These read the atomics without the lock, so during an operation they may still show the values
// from before it.
uint16_t focusPosition() { return g_focusPosition; }
uint16_t focusMin() { return g_focusMin; }
uint16_t focusMax() { return g_focusMax; }
uint16_t focusSpeed() { return g_focusSpeed; }
uint16_t register0044() { return g_register0044; }
bool limitsRead() { return g_limitsRead; }

// A copy taken under the lock, so it stays whole while later reads replace the buffer.
std::vector<uint8_t> readBuffer()
{
    std::lock_guard<std::recursive_mutex> lock(g_lens);
    return g_readBuffer;
}

} // namespace SmbusLensCtrl
