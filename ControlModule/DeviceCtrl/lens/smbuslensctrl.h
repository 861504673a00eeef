#pragma once
// Driver of the motorised lens behind the USB-to-SMBus bridge: one process-wide bridge handle
// and a cache of the lens registers. Every call returns the bridge's status, 0 for success;
// waitStatusBit adds 80 (busy bit never rose) and 81 (it did not fall in time).
//
// One lock serves the lens: bring-up, the focus slider, autofocus and close() run on different
// threads and may overlap (a slider move, then Auto within the move's time). An operation asked
// for while another thread has the lens is refused with kLensBusy, and changes nothing; close()
// waits for the operation in flight. A thread that needs the lens for a sequence of operations
// (the bring-up, an autofocus run) holds a Session for it.

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

namespace SmbusLensCtrl {

constexpr int kStatusBitHigh = 80;
constexpr int kStatusBitLow = 81;
// Refused move or initialisation: the lens reported a focus speed of 0, or a target that is
// no 16-bit position.
constexpr int kInvalidParameter = 4;

// Another thread has the lens (an operation or a Session): nothing was done.
constexpr int kLensBusy = 90;

// Holds the lens for the calling thread while it lives, if it was free (owns()); the driver's
// operations of this thread go on inside it, those of other threads are refused.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool owns() const { return m_owns; }

private:
    bool m_owns;
};

// A target the lens register can hold; anything else would wrap to another position.
inline bool isPosition(int target) { return target >= 0 && target <= 0xFFFF; }

int getNumDevices(uint32_t& count);
int getSerialString(uint32_t index, std::string& serial);
int open(uint32_t index);
// Waits for the operation or Session of another thread to end, then closes the bridge.
int close();
int configure();
// Reads count bytes (1 to 512) of register `reg` into the read buffer.
int readRegister(uint16_t reg, int count);
int writeRegister(uint16_t reg, uint16_t value);
int readFocusLimits();
int setFocusParam(uint16_t value);
int initFocus();
int moveFocus(uint16_t target);
int waitStatusBit(uint16_t reg, uint16_t mask, int limit);
QString errorText(int code);

// Fall-phase limit of a move over `distance` positions: max(2000, distance * 1100 / speed).
// -1 for a speed of 0.
int moveLimit(int distance, uint16_t speed);

// The bridge is open and the focus limits and speed have been read from it since.
bool limitsRead();

// Cache of the lens registers (read without waiting for the lens).
uint16_t focusPosition();
uint16_t focusMin();
uint16_t focusMax();
uint16_t focusSpeed();
uint16_t register0044();
// Bytes of the latest register read, first byte first; a 16-bit value is readValue().
std::vector<uint8_t> readBuffer();
uint16_t readValue();

} // namespace SmbusLensCtrl
