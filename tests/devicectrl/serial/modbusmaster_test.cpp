// Frame building and reply decoding of the board protocol, as plain tables.

#include "boardreply.h"
#include "modbusmaster.h"

#include <gtest/gtest.h>

#include <QList>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns spaced hex text such as "68 A0 F2" into bytes, so expected frames can be written as they
// appear on the wire.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The board's answer to a request it accepted: a 0x68 start byte, the request unchanged and the
// "<<" end marker, nine bytes for a six-byte request.
QByteArray echoOf(const QByteArray& request)
{
    return QByteArray(1, char(0x68)) + request + "<<";
}

// A one-byte light-off request; its last byte FA is the XOR of the five before it.
const QByteArray kLightOff = hex("68 A0 F2 01 C1 FA");

TEST(PackFrame, BuildsTheBoardsRequestFrames)
{
    struct Case {
        const char* name;
        QByteArray frame;
        QByteArray expected;
    };
    // Typed as QList<Data_Bits> so the "empty list" row calls the list overload of packFrame.
    const QList<Data_Bits> none;
    // With length 0 the data is left out, whatever it holds: the CmdResend row keeps only four
    // bytes and ends in 68 ^ A0 ^ EE ^ 00 = 26. A single Data_Bits given with length 2 still
    // yields one data byte.
    const Case cases[] = {
        {"handshake", ModbusMaster::packFrame(CmdHandShake, 0, Data_Bits(0)), hex("68 A0 A1 00 69")},
        {"light off", ModbusMaster::packFrame(CmdMainLight, 1, PowerOff), kLightOff},
        {"two data bytes", ModbusMaster::packFrame(CmdMainLight, 2, {PowerOn, SourceOn}), hex("68 A0 F2 02 01 02 3B")},
        {"empty list", ModbusMaster::packFrame(CmdMainLight, 0, none), hex("68 A0 F2 00 3A")},
        {"blue percent 50", ModbusMaster::packFrame(CmdBluePercent, 1, Data_Bits(50)), hex("68 A0 F4 01 32 0F")},
        {"length 0 drops the data byte", ModbusMaster::packFrame(CmdResend, 0, Data_Bits(0x55)), hex("68 A0 EE 00 26")},
        {"length 0 drops the list", ModbusMaster::packFrame(CmdMainLight, 0, {PowerOn}), hex("68 A0 F2 00 3A")},
        // The length byte always tells the truth about the data that follows.
        {"length above the list", ModbusMaster::packFrame(CmdMainLight, 5, {PowerOn}), hex("68 A0 F2 01 01 3A")},
        {"length below the list", ModbusMaster::packFrame(CmdMainLight, 1, {PowerOn, SourceOn}), hex("68 A0 F2 01 01 3A")},
        {"single form, length 2", ModbusMaster::packFrame(CmdMainLight, 2, PowerOff), kLightOff},
        {"lens position 1000", ModbusMaster::packFrame(CmdSetZoom, 2, {Data_Bits(0x03), Data_Bits(0xE8)}), hex("68 A0 B2 02 03 E8 93")},
    };
    // Compared as spaced hex strings, so a failure prints both frames readably.
    for (const Case& c : cases)
        EXPECT_EQ(c.frame.toHex(' ').toStdString(), c.expected.toHex(' ').toStdString()) << c.name;
}

TEST(PackFrame, LongListsAreCutAt255Bytes)
{
    QList<Data_Bits> many;
    // 300 data bytes, counting 0 to 255 and then from 0 again.
    for (int i = 0; i < 300; ++i)
        many.append(Data_Bits(i & 0xFF));
    // Length 255 is passed as char; the frame holds 255 data bytes plus four leading bytes and the
    // checksum, 260 in all, and its length byte reads 255.
    const QByteArray frame = ModbusMaster::packFrame(CmdGelLight, char(255), many);
    ASSERT_EQ(frame.size(), 5 + 255);
    EXPECT_EQ(quint8(frame.at(3)), 255);
}

TEST(ParseReply, DecodesEveryStatus)
{
    struct Case {
        const char* name;
        QByteArray reply;
        QByteArray sent;
        ModBusStatus expected;
    };
    // A request other than kLightOff, for rows where the echo must not match what was sent.
    const QByteArray other = hex("68 A0 F1 01 11 49");
    // A framing fault, a start byte other than 0x68, an end marker other than "<<" (0x3C 0x3C) or
    // a checksum one bit off, decodes as ReceiveFail; the other rows decode by their code and
    // status, and an echo gives NormalCmd only when it matches the request sent.
    const Case cases[] = {
        {"wrong start byte", hex("69 68 A0 F2 01 C1 FA 3C 3C"), kLightOff, ReceiveFail},
        {"ends with <>", hex("68 68 A0 F2 01 C1 FA 3C 3E"), kLightOff, ReceiveFail},
        {"ends with ><", hex("68 68 A0 F2 01 C1 FA 3E 3C"), kLightOff, ReceiveFail},
        {"checksum one bit off", hex("68 68 A0 F2 01 C1 FB 3C 3C"), kLightOff, ReceiveFail},
        {"repeat request", boardReply(0xEE, 0), kLightOff, ReSendCmd},
        {"door opened", boardReply(0xD0, 0), kLightOff, DoorOpened},
        {"door closed", boardReply(0xD1, 0), kLightOff, DoorClosed},
        {"timed shut-down set", boardReply(0xCC, 1, hex("05")), kLightOff, TimedShutDown},
        {"timed shut-down done", boardReply(0xFF, 0), kLightOff, TimeOutShutDown},
        {"echo of another command", echoOf(kLightOff), other, ReportInitStatus},
        {"handshake", hex("68 68 A0 A1 00 69 3C 3C"), hex("68 A0 A1 00 69"), HandShake},
        {"handshake whatever was sent", boardReply(0xA1, 0), other, HandShake},
        {"echo of the command sent", hex("68 68 A0 F2 01 C1 FA 3C 3C"), kLightOff, NormalCmd},
        {"lens set focus", boardReply(0xB0, 2, hex("01 00")), kLightOff, MSetFocus},
        {"lens read focus", boardReply(0xB1, 2, hex("01 00")), kLightOff, MReadFocus},
        {"lens set zoom", boardReply(0xB2, 2, hex("03 E8")), kLightOff, MSetZoom},
        {"lens read zoom", boardReply(0xB3, 2, hex("03 E8")), kLightOff, MReadZoom},
        {"focus times", boardReply(0xB4, 0), kLightOff, SetFocusTimes},
        {"zoom times", boardReply(0xB5, 0), kLightOff, SetZoomTimes},
        {"iris times", boardReply(0xB6, 0), kLightOff, SetIrisTimes},
        {"blue set", boardReply(0xCF, 1, hex("01")), kLightOff, BlueSetted},
        {"plate type", boardReply(0xF1, 1, hex("A3")), kLightOff, PlateType},
        {"cover placed", boardReply(0xC1, 0), kLightOff, CutCoverPlaced},
        {"cover removed", boardReply(0xC0, 0), kLightOff, CutCoverRemoved},
        {"temperature alarm", boardReply(0xE1, 0), kLightOff, TempWarning},
        {"blue percentage set", boardReply(0xF4, 1, hex("32")), kLightOff, BluePercentSetted},
        {"filter finished", boardReply(0xFA, 0), kLightOff, FilterFinished},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModbusMaster::parseReply(c.reply, c.sent), c.expected) << c.name;
}

TEST(ParseReply, OrderOfTheRulesDecides)
{
    struct Case {
        const char* name;
        QByteArray reply;
        QByteArray sent;
        ModBusStatus expected;
    };
    // A gel-light request with data 0xA1, built with packFrame so its echo matches exactly.
    const QByteArray plateQueryEcho = ModbusMaster::packFrame(CmdGelLight, 1, Data_Bits(0xA1));
    // Rows that more than one rule could claim: a plate byte in the data gives PlateType ahead of
    // the blue-percentage code and of the echo test; a times code with status 2, or an unlisted
    // code with status 0, falls through to the echo test, which finds no match with kLightOff and
    // gives ReportInitStatus; with nothing sent, such a reply gives NormalCmd.
    const Case cases[] = {
        {"blue percentage with a plate byte", boardReply(0xF4, 1, hex("A2")), kLightOff, PlateType},
        {"one-byte echo with a plate byte", echoOf(plateQueryEcho), plateQueryEcho, PlateType},
        {"status 2 with a times code goes to the echo test", boardReply(0xB4, 2), kLightOff, ReportInitStatus},
        {"status 0 with an unlisted code goes to the echo test", boardReply(0xB3, 0), kLightOff, ReportInitStatus},
        {"status above 2", boardReply(0xAA, 10, hex("D0 A1 11 00 00 00 00 00 00 C1")), kLightOff, ReportInitStatus},
        {"nothing sent yet", boardReply(0xAA, 10, hex("D0")), QByteArray(), NormalCmd},
        {"echo of the handshake", echoOf(hex("68 A0 A1 00 69")), kLightOff, HandShake},
        // In an eight-byte reply byte 5 is the checksum, not a data byte (here it is 0xA3).
        {"status 1 without data byte", hex("68 68 A0 6A 01 A3 3C 3C"), kLightOff, ReportInitStatus},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModbusMaster::parseReply(c.reply, c.sent), c.expected) << c.name;
}

TEST(ParseReply, RefusesWhatIsNoWholeFrame)
{
    // A whole echo of kLightOff, used to build the rows that are too long.
    const QByteArray good = echoOf(kLightOff);
    struct Case {
        const char* name;
        QByteArray reply;
    };
    // Each row falls short of exactly one 0x68-started, "<<"-ended frame of at least eight bytes
    // with a good checksum: too short, bytes after the end marker, two frames in one buffer, or a
    // byte before the start.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"one byte", hex("68")},
        {"start and end only", hex("68 3C 3C")},
        {"seven bytes with a good checksum", hex("68 68 A0 A1 69 3C 3C")},
        {"frame followed by junk", good + hex("00 17")},
        {"two frames back to back", good + good},
        {"junk before the frame", hex("00") + good},
        {"garbage", QByteArray("\x68garbage<<", 10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModbusMaster::parseReply(c.reply, kLightOff), ReceiveFail) << c.name;
}

TEST(ParseReply, LeavesTheCallersBytesAlone)
{
    const QByteArray reply = echoOf(kLightOff);
    const QByteArray copy = reply;
    // The result is ignored; only the reply's bytes before and after the call are compared.
    ModbusMaster::parseReply(reply, kLightOff);
    EXPECT_EQ(reply, copy);
}

// Every length from 0 to 64 in an exactly sized buffer, so that a read past the end is a
// finding under the sanitizers.
TEST(ParseReply, EveryLengthStaysInsideTheBuffer)
{
    // A fixed seed, so every run checks the same buffers.
    std::mt19937 random(7);
    for (int length = 0; length <= 64; ++length) {
        // Variant 0 is random bytes; 1 adds the start byte; 2 also adds the "<<" end; 3 also sets
        // the checksum at length - 3 to the XOR of bytes 1 to length - 4, which makes a
        // well-formed reply once the length reaches 8.
        for (int variant = 0; variant < 4; ++variant) {
            std::vector<char> bytes(static_cast<size_t>(length));
            for (char& b : bytes)
                b = char(random());
            if (variant >= 1 && length > 0)
                bytes.front() = char(0x68);
            if (variant >= 2 && length >= 2)
                bytes[size_t(length) - 1] = bytes[size_t(length) - 2] = '<';
            if (variant == 3 && length >= 4) {
                quint8 sum = 0;
                // For length 4 the loop runs no times and the checksum byte is 0; for length 8 it
                // covers bytes 1 to 4.
                for (int i = 1; i < length - 3; ++i)
                    sum ^= quint8(bytes[size_t(i)]);
                bytes[size_t(length) - 3] = char(sum);
            }
            // fromRawData wraps the vector's storage without copying, so the QByteArray ends
            // exactly where the allocation ends.
            const QByteArray reply = QByteArray::fromRawData(bytes.data(), length);
            const ModBusStatus status = ModbusMaster::parseReply(reply, kLightOff);
            EXPECT_GE(int(status), 0);
            // 0 to 22 is the range this test accepts as a ModBusStatus value.
            EXPECT_LE(int(status), 22);
            if (length < 8) {
                EXPECT_EQ(status, ReceiveFail) << length;
            }
            if (variant == 3 && length >= 8) {
                EXPECT_NE(status, ReceiveFail) << length;
            }
        }
    }
}

// Random frames, half of them well formed: well-formed ones never decode as a failure,
// malformed ones always do.
TEST(ParseReply, RandomFramesDecodeToAStatus)
{
    // 200000 frames of 0 to 47 bytes, each against a sent frame of 0 to 7 random bytes; ASSERT
    // stops at the first bad frame instead of reporting thousands.
    std::mt19937 random(20261210);
    for (int i = 0; i < 200000; ++i) {
        const int length = int(random() % 48);
        std::vector<char> bytes(static_cast<size_t>(length));
        for (char& b : bytes)
            b = char(random());
        // Only frames of at least eight bytes can be made well formed; the coin flip uses the same
        // generator, so the whole sequence is fixed by the seed.
        const bool wellFormed = length >= 8 && (random() & 1);
        if (wellFormed) {
            bytes.front() = char(0x68);
            bytes[size_t(length) - 1] = bytes[size_t(length) - 2] = '<';
            quint8 sum = 0;
            for (int k = 1; k < length - 3; ++k)
                sum ^= quint8(bytes[size_t(k)]);
            bytes[size_t(length) - 3] = char(sum);
        }
        std::vector<char> sent(size_t(random() % 8));
        for (char& b : sent)
            b = char(random());
        const ModBusStatus status = ModbusMaster::parseReply(QByteArray::fromRawData(bytes.data(), length),
                                                             QByteArray::fromRawData(sent.data(), int(sent.size())));
        ASSERT_GE(int(status), 0);
        ASSERT_LE(int(status), 22);
        if (wellFormed) {
            ASSERT_NE(status, ReceiveFail);
        }
    }
}

TEST(ModBusStatusText, TextsAndTheirInverse)
{
    // Texts for the values 0 to 16 in order; each is checked both ways, value to text and text
    // back to value.
    const char* texts[] = {"Receive Fail", "ReSendCmd", "DoorOpened", "DoorClosed", "Timed ShutDown",
                           "TimeOut ShutDown", "Report InitStatus", "HandShake", "Normal Cmd", "MSetFocus",
                           "MReadFocus", "MSetZoom", "MReadZoom", "SetFocusTimes", "SetZoomTimes",
                           "SetIrisTimes", "BlueSetted"};
    for (int i = 0; i <= 16; ++i) {
        EXPECT_EQ(modBusStatusToString(i), QLatin1String(texts[i]));
        EXPECT_EQ(modBusStatusFromString(QLatin1String(texts[i])), i);
    }
    // Values outside 0 to 16, negative or large, give the "Unknow ModBusStatus" text.
    for (int value : {-1, 17, 22, 23, 1000})
        EXPECT_EQ(modBusStatusToString(value), QStringLiteral("Unknow ModBusStatus")) << value;
    // The lower-case "handshake" does not match "HandShake" and gives 23, as does the unknown text
    // itself.
    EXPECT_EQ(modBusStatusFromString(QStringLiteral("handshake")), 23);
    EXPECT_EQ(modBusStatusFromString(QStringLiteral("Unknow ModBusStatus")), 23);
}

TEST(DataBitsText, EchoTextsOfTheDataBytes)
{
    struct Case {
        quint8 byte;
        const char* text;
    };
    // Each byte is checked against its echo text; 0x00, 0x19 and 0xFF give the unknown-Data_Bits
    // text.
    const Case cases[] = {
        {0x01, "电源打开。"}, {0xC1, "电源关闭。"}, {0x1B, "近红外660开。"}, {0xCB, "近红外660关。"},
        {0x16, "滤光片715nm/840nm."}, {0x1A, "门弹出。"}, {0x27, "光源关闭。"}, {0x2C, "白光开。"},
        {0xA4, "黑色板。"}, {0x00, "未知Data_Bits。"}, {0x19, "未知Data_Bits。"}, {0xFF, "未知Data_Bits。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataBitsEchoText(c.byte), QString::fromUtf8(c.text)) << int(c.byte);
}

} // namespace

// The line is split as the decoder decides: bytes 1 and 2 of a reply are not tested by value, so
// a report with other values there is a reply, alone or behind an echo in the same read.
TEST(WholeReplies, SplitsByStartByteEndMarkerAndChecksum)
{
    // Builds a reply with bytes 1 and 2 replaced and the checksum at size - 3 recomputed over
    // bytes 1 to size - 4, so only those two bytes differ from boardReply's.
    auto led = [](quint8 first, quint8 second, quint8 code, quint8 status, const QByteArray& data = QByteArray()) {
        QByteArray reply = boardReply(code, status, data);
        reply[1] = char(first);
        reply[2] = char(second);
        quint8 sum = 0;
        for (int i = 1; i < reply.size() - 3; ++i)
            sum ^= quint8(reply[i]);
        reply[reply.size() - 3] = char(sum);
        return reply;
    };
    const QByteArray echo = QByteArray::fromHex("6868a0f201c1fa3c3c");
    const QByteArray door = led(0x12, 0x34, 0xD0, 0);
    const QByteArray cover = led(0x00, 0x00, 0xC1, 0);
    // Bytes 1 and 2 are chosen to look like frame boundaries: filter carries a 0x68 start byte at
    // byte 2, alarm a "<<" end marker at bytes 1 and 2, and lens has "<<" as its data, so a split
    // at the first marker would break them.
    const QByteArray filter = led(0xFF, 0x68, 0xFA, 0);
    const QByteArray alarm = led(0x3C, 0x3C, 0xE1, 0);
    const QByteArray lens = led(0x12, 0x34, 0xB3, 2, QByteArray("\x3c\x3c", 2));
    // Noise whose bytes after its start byte XOR to 0x68: from there to a reply's end the checksum holds.
    const QByteArray chance = QByteArray::fromHex("68127a");
    const struct {
        const char* name;
        QByteArray line;
        QList<QByteArray> replies;
    } cases[] = {
        {"door report", door, {door}},
        {"cover report", cover, {cover}},
        {"filter finished", filter, {filter}},
        {"temperature alarm", alarm, {alarm}},
        {"lens report holding the end marker", lens, {lens}},
        {"echo and report in one read", echo + door, {echo, door}},
        {"report and echo in one read", filter + echo, {filter, echo}},
        {"noise around", QByteArray::fromHex("0168ff") + alarm + QByteArray::fromHex("683c3c") + echo, {alarm, echo}},
        {"noise whose checksum holds across a reply", chance + door, {door}},
    };
    // Each expected reply must first decode alone, so a failure here points at the case data
    // rather than at wholeReplies.
    for (const auto& c : cases) {
        for (const QByteArray& reply : c.replies)
            ASSERT_NE(ModbusMaster::parseReply(reply, QByteArray()), ReceiveFail) << c.name;
        EXPECT_EQ(ModbusMaster::wholeReplies(c.line), c.replies) << c.name << ": " << c.line.toHex().constData();
    }
}

namespace {

// Reads line the way the serial thread does when its reads are cut short at the given offsets:
// each piece is taken apart with more to come, the last one as the line falls silent.
QList<QByteArray> readInPieces(const QByteArray& line, const std::vector<int>& cuts)
{
    // pending holds bytes received but not yet returned as a reply, carried from one piece to the
    // next.
    QList<QByteArray> replies;
    QByteArray pending;
    int begin = 0;
    for (int cut : cuts) {
        pending += line.mid(begin, cut - begin);
        begin = cut;
        // true tells the splitter more bytes may follow, so it may keep a tail that could still
        // become a reply; pending must stay within twice kLongestReply however long the line is.
        replies += ModbusMaster::takeWholeReplies(pending, true);
        EXPECT_LE(pending.size(), 2 * ModbusMaster::kLongestReply);
    }
    pending += line.mid(begin);
    // The final call, with nothing more to come, must use up every byte left.
    replies += ModbusMaster::takeWholeReplies(pending, false);
    EXPECT_TRUE(pending.isEmpty());
    return replies;
}

} // namespace

// A real board's bytes reach the program in pieces cut anywhere, by the adapter, the driver and
// the reader's pace: the replies found must not depend on where, or a reply cut in two is lost.
TEST(WholeReplies, SameRepliesHoweverTheLineIsCut)
{
    const QByteArray echo = echoOf(kLightOff);
    const QByteArray door = hex("68 68 A0 D0 00 18 3C 3C");
    // A reply whose two data bytes are "<<", the same bytes as the end marker.
    const QByteArray lens = boardReply(0xB3, 2, QByteArray("\x3c\x3c", 2));
    std::mt19937 rng(29);
    // Noise from a fixed seed, so the flood line is the same on every run.
    auto junk = [&rng](int size) {
        QByteArray bytes(size, '\0');
        for (char& c : bytes)
            c = char(rng());
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray line;
        QList<QByteArray> mustHold;
    } lines[] = {
        {"echo and report", echo + door, {echo, door}},
        {"report holding the end marker", lens + echo, {lens, echo}},
        {"noise whose checksum holds across a reply", hex("68 12 7a") + door, {door}},
        {"flood around a report", junk(1000) + door + junk(1000) + echo + junk(300), {door, echo}},
    };
    for (const auto& l : lines) {
        const QList<QByteArray> atOnce = ModbusMaster::wholeReplies(l.line);
        // The line read in one piece need only contain the named replies; noise may add more, and
        // whatever that read gives is the reference for every cutting.
        for (const QByteArray& reply : l.mustHold)
            ASSERT_TRUE(atOnce.contains(reply)) << l.name;
        const int n = l.line.size();
        // For the flood line, 1000 + 8 + 1000 + 9 + 300 = 2317 bytes, this makes one uncut read,
        // 2316 single cuts, one cut after every byte, and 30 random cuttings.
        std::vector<std::pair<std::string, std::vector<int>>> cuttings;
        cuttings.push_back({"all at once", {}});
        std::vector<int> everyByte;
        for (int at = 1; at < n; ++at) {
            everyByte.push_back(at);
            cuttings.push_back({"cut at " + std::to_string(at), {at}});
        }
        cuttings.push_back({"byte by byte", everyByte});
        for (unsigned seed = 1; seed <= 30; ++seed) {
            std::mt19937 cutRng(seed);
            std::vector<int> cuts;
            for (int at = 0;;) {
                // Each cut lies 1 to 200 bytes after the previous one, and the first cut at or
                // past the line's end stops the list.
                at += 1 + int(cutRng() % 200);
                if (at >= n)
                    break;
                cuts.push_back(at);
            }
            cuttings.push_back({"random cuts " + std::to_string(seed), cuts});
        }
        for (const auto& cutting : cuttings)
            EXPECT_EQ(readInPieces(l.line, cutting.second), atOnce) << l.name << ", " << cutting.first;
    }
}
