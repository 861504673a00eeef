/*
 * Frames the board's byte traffic. A reply is the request's bytes wrapped in 0x68 and two '<'. A
 * report builds its own body, closes it with an XOR checksum and wraps it the same way.
 * RequestParser cuts requests out of a stream that may arrive in chunks of any size.
 */
#include "boardprotocol.h"

namespace vboard {

namespace {
constexpr char kStart1 = char(0x68);
constexpr char kStart2 = char(0xA0);
constexpr char kEnd = '<';

quint8 xorOf(const QByteArray& bytes, int from, int to)
{
    quint8 sum = 0;
    for (int i = from; i < to; ++i)
        sum ^= static_cast<quint8>(bytes.at(i));
    return sum;
}
} // namespace

QByteArray echoFrame(const QByteArray& request)
{
    QByteArray reply;
    reply.reserve(request.size() + 3);
    reply.append(kStart1);
    reply.append(request);
    reply.append(kEnd);
    reply.append(kEnd);
    return reply;
}

// Only the first two bytes of lead are used. With a two-byte lead and no data, the body is 5 bytes
// (lead, code, status, checksum) and the frame is 8.
QByteArray reportFrame(quint8 code, quint8 status, const QByteArray& data, const QByteArray& lead)
{
    QByteArray body;
    body.append(lead.left(2));
    body.append(static_cast<char>(code));
    body.append(static_cast<char>(status));
    body.append(data);
    body.append(static_cast<char>(xorOf(body, 0, body.size())));
    return echoFrame(body);
}

RequestParser::Result RequestParser::feed(const QByteArray& bytes)
{
    Result result;
    m_buffer.append(bytes);
    int pos = 0;
    while (pos < m_buffer.size()) {
        if (m_buffer.at(pos) != kStart1) {
            ++pos;
            continue;
        }
        if (pos + 1 >= m_buffer.size())
            break;
        if (m_buffer.at(pos + 1) != kStart2) {
            ++pos;
            continue;
        }
        if (pos + 4 > m_buffer.size())
            break;
        // Byte pos+3 is the data length. The frame adds 5 bytes around the data: two start bytes,
        // code, length and a checksum over everything before it. A length of 2 gives 7 bytes.
        const int length = static_cast<quint8>(m_buffer.at(pos + 3));
        const int total = 5 + length;
        if (pos + total > m_buffer.size())
            break;
        const QByteArray frame = m_buffer.mid(pos, total);
        // A bad checksum still consumes the whole stated length, so the scan resumes after it.
        if (xorOf(frame, 0, total - 1) != static_cast<quint8>(frame.at(total - 1))) {
            ++result.badFrames;
        } else {
            Request request;
            request.code = static_cast<quint8>(frame.at(2));
            request.data = frame.mid(4, length);
            request.frame = frame;
            result.requests.push_back(request);
        }
        pos += total;
    }
    // Everything before pos was either frames or noise. An incomplete frame stays in the buffer
    // for the next feed.
    m_buffer.remove(0, pos);
    return result;
}

} // namespace vboard
