// What the virtual board does with the program's commands, through LightCtrl, the serial link
// and a real QSerialPort on the board's pseudo-terminal.

#include "boardlinktest.h"

#include "cabinetstate.h"
#include "lightctrl.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fstream>

class BoardCommandsTest : public BoardLinkTest {
    Q_OBJECT
private slots:
    // The log is captured once for the whole run, while init() and cleanup() build and tear down
    // the link around each test function, so each test starts from a new link.
    void initTestCase() { captureLog(); }
    void init() { setUpLink(); }
    void cleanup() { tearDownLink(); }

    // Each row gives a command, its data, whether to use the one-byte sendCmd form, the frame
    // expected on the wire and the status its echo must decode to. In each expected frame the last
    // byte is the XOR of all bytes before it: for the empty list 68 ^ A0 ^ F2 ^ 00 = 3A.
    void commandFramesByteForByte_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<DataList>("data");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QByteArray>("expectedFrame");
        QTest::addColumn<ModBusStatus>("expectedStatus");
        QTest::newRow("power and source on") << int(CmdMainLight) << DataList{PowerOn, SourceOn} << false
                                             << hex("68 A0 F2 02 01 02 3B") << NormalCmd;
        QTest::newRow("empty list") << int(CmdMainLight) << DataList{} << false << hex("68 A0 F2 00 3A") << NormalCmd;
        QTest::newRow("light off") << int(CmdMainLight) << DataList{PowerOff} << true << hex("68 A0 F2 01 C1 FA") << NormalCmd;
        // The blue-percent echo decodes to its own status rather than NormalCmd; 50 is the data
        // byte 0x32.
        QTest::newRow("blue percent 50") << int(CmdBluePercent) << DataList{Data_Bits(50)} << true
                                         << hex("68 A0 F4 01 32 0F") << BluePercentSetted;
        QTest::newRow("gel light list") << int(CmdGelLight) << DataList{UV302_1Off, UV302_2Off, UV254Off, UV365Off, SourceOn}
                                        << false << hex("68 A0 F1 05 C3 C4 C5 C6 02 3A") << NormalCmd;
    }

    void commandFramesByteForByte()
    {
        QFETCH(int, command);
        QFETCH(DataList, data);
        QFETCH(bool, single);
        QFETCH(QByteArray, expectedFrame);
        QFETCH(ModBusStatus, expectedStatus);
        openLink();
        LightCtrl lightCtrl(link.get(), nullptr);
        // single picks the overload that takes one Data_Bits, fed the list's first entry; the
        // other rows go through the list overload.
        const QByteArray frame = single ? lightCtrl.sendCmd(Ctrl_Bits(command), data.first())
                                        : lightCtrl.sendCmd(Ctrl_Bits(command), data);
        // Recorded as the link's current command so the board's echo can be decoded against it.
        link->setCurCmd(frame);
        QCOMPARE(frame.toHex(' '), expectedFrame.toHex(' '));
        // The same frame is checked three times: as LightCtrl built it, as the board received it
        // over the pseudo-terminal, and inside the reply, where it sits between a 0x68 start byte
        // and a "<<" end marker.
        QVERIFY(control->waitForReceived(1, 3000));
        QCOMPARE(control->receivedFrames().front().toHex(' '), expectedFrame.toHex(' '));
        QTRY_VERIFY_WITH_TIMEOUT(!log->replies.isEmpty(), 3000);
        QCOMPARE(log->replies.first().toHex(' '), (hex("68") + expectedFrame + "<<").toHex(' '));
        QCOMPARE(decodedReplies().first(), expectedStatus);
    }

    void boardCarriesOutCommands_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<StatusList>("expected");
        QTest::addColumn<QString>("check");
        QTest::newRow("state report") << ModbusMaster::packFrame(CmdInitStatus, 0, Data_Bits(0))
                                      << StatusList{NormalCmd, ReportInitStatus} << "";
        QTest::newRow("timed shut-down") << ModbusMaster::packFrame(CmdTimedShutDown, 1, Data_Bits(5))
                                         << StatusList{TimedShutDown} << "";
        QTest::newRow("plate query") << ModbusMaster::packFrame(CmdGelLight, 1, BoardTypeQuery)
                                     << StatusList{NormalCmd, PlateType} << "plate";
        QTest::newRow("filter turn") << ModbusMaster::packFrame(CmdGelLight, 1, Filter590)
                                     << StatusList{NormalCmd, FilterFinished} << "filter";
        QTest::newRow("door eject") << ModbusMaster::packFrame(CmdGelLight, 1, DoorEject)
                                    << StatusList{NormalCmd, DoorOpened} << "door";
        QTest::newRow("lens to 1000") << ModbusMaster::packFrame(CmdSetZoom, 2, {Data_Bits(0x03), Data_Bits(0xE8)})
                                      << StatusList{MSetZoom, MReadZoom} << "lens";
        QTest::newRow("lens read") << ModbusMaster::packFrame(CmdReadZoom, 0, Data_Bits(0))
                                   << StatusList{NormalCmd, MReadZoom} << "";
        QTest::newRow("second lens read") << ModbusMaster::packFrame(CmdReadFocus, 0, Data_Bits(0))
                                          << StatusList{NormalCmd, MReadFocus} << "";
        QTest::newRow("blue percent") << ModbusMaster::packFrame(CmdBluePercent, 1, Data_Bits(40))
                                      << StatusList{BluePercentSetted} << "blue";
        QTest::newRow("lights on") << ModbusMaster::packFrame(CmdMainLight, 2, {PowerOn, SourceOn})
                                   << StatusList{NormalCmd} << "lamps";
    }

    void boardCarriesOutCommands()
    {
        QFETCH(QByteArray, frame);
        QFETCH(StatusList, expected);
        QFETCH(QString, check);
        // A blue plate and a placed cover give the plate query and the state report known values
        // to check.
        vcab::CabinetState::instance().update([](vcab::CabinetSnapshot& s) {
            s.plateType = vcab::PlateBlue;
            s.coverPlaced = true;
        });
        // The cover report of the change above goes out before the port is open, so the link
        // never sees it.
        QTRY_COMPARE_WITH_TIMEOUT(control->sentFrames().size(), size_t(1), 3000);
        openLink();
        // Replies are compared only as far as the expected list goes, so reports that follow do
        // not matter.
        sendFrame(frame);
        QTRY_VERIFY_WITH_TIMEOUT(log->replies.size() >= expected.size(), 5000);
        QCOMPARE(decodedReplies().mid(0, expected.size()), expected);
        const vcab::CabinetSnapshot s = vcab::CabinetState::instance().snapshot();
        // The last expected reply carries the data each check below reads.
        const QByteArray last = log->replies.at(expected.size() - 1);
        if (check == "plate") {
            // Byte 5 is the reply's first data byte: the outer start byte, the echoed 0x68 and
            // 0xA0, the code and the length come before it.
            QCOMPARE(quint8(last.at(5)), quint8(vcab::PlateBlue));
        } else if (check == "filter") {
            QCOMPARE(s.filterPos, 2);
            QVERIFY(!s.filterTurning);
        } else if (check == "door") {
            QVERIFY(s.doorOpen);
        } else if (check == "lens") {
            QCOMPARE(s.serialFocus, 1000);
            // The data lies between the five leading bytes and the three trailing ones (checksum
            // and "<<"): a 10-byte reply gives mid(5, 2), here 03 E8, which is 1000.
            QCOMPARE(last.mid(5, last.size() - 8).toHex(), QByteArray("03e8"));
        } else if (check == "blue") {
            QCOMPARE(s.bluePercent, 40);
        } else if (check == "lamps") {
            QCOMPARE(s.lamps, uint32_t(vcab::LampPower | vcab::LampSource));
        }
        if (QTest::currentDataTag() == QLatin1String("state report")) {
            // Door closed (D1) anywhere, the cover at byte 14.
            const QByteArray text = last.toHex();
            QVERIFY(text.contains("d1"));
            QVERIFY(!text.contains("d0"));
            QCOMPARE(text.mid(28, 2), QByteArray("c1"));
        }
    }

    void spontaneousEvents_data()
    {
        QTest::addColumn<int>("what");
        QTest::addColumn<ModBusStatus>("expected");
        QTest::newRow("door opened") << 0 << DoorOpened;
        QTest::newRow("door closed") << 1 << DoorClosed;
        QTest::newRow("cover placed") << 2 << CutCoverPlaced;
        QTest::newRow("cover removed") << 3 << CutCoverRemoved;
        QTest::newRow("temperature alarm") << 4 << TempWarning;
    }

    void spontaneousEvents()
    {
        QFETCH(int, what);
        QFETCH(ModBusStatus, expected);
        auto& cabinet = vcab::CabinetState::instance();
        // Start from the opposite state so that the change is a change.
        cabinet.update([&](vcab::CabinetSnapshot& s) {
            // For what 1 the door starts open and for 3 the cover starts placed; every other case
            // starts with the door closed and the cover removed.
            s.doorOpen = what == 1;
            s.coverPlaced = what == 3;
        });
        openLink();
        // Reports of the set-up above may come first; the handshake echo marks their end.
        sendFrame(ModbusMaster::packFrame(CmdHandShake, 0, Data_Bits(0)));
        QTRY_VERIFY_WITH_TIMEOUT(decodedReplies().contains(HandShake), 3000);
        // From here every reply comes from the update below, and exactly one is expected.
        log->replies.clear();
        cabinet.update([&](vcab::CabinetSnapshot& s) {
            switch (what) {
            case 0: s.doorOpen = true; break;
            case 1: s.doorOpen = false; break;
            case 2: s.coverPlaced = true; break;
            case 3: s.coverPlaced = false; break;
            default: s.tempAlarm = true; break;
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(log->replies.size(), 1, 3000);
        QCOMPARE(decodedReplies().first(), expected);
    }

    void timedShutDownPutsTheLightsOut()
    {
        openLink();
        // One minute: 1.2 s at the tests' time scale.
        sendFrame(ModbusMaster::packFrame(CmdTimedShutDown, 1, Data_Bits(1)));
        // Sent after the timer request, so the board has lamps to put out when the minute ends.
        LightCtrl lightCtrl(link.get(), nullptr);
        link->setCurCmd(lightCtrl.sendCmd(CmdMainLight, {PowerOn, SourceOn}));
        QTRY_VERIFY_WITH_TIMEOUT(vcab::CabinetState::instance().snapshot().lamps != 0, 3000);
        // Three replies in order: the timer acknowledgment, decoded here against the shut-down
        // frame given as bytes, the echo of the light command, and the time-out report, after
        // which the lamps read 0.
        QTRY_VERIFY_WITH_TIMEOUT(log->replies.size() >= 3, 10000);
        QCOMPARE(ModbusMaster::parseReply(log->replies.at(0), hex("68 A0 CC 01 01 04")), TimedShutDown);
        QCOMPARE(decodedReplies().at(1), NormalCmd);
        QCOMPARE(decodedReplies().at(2), TimeOutShutDown);
        QCOMPARE(vcab::CabinetState::instance().snapshot().lamps, 0u);
    }

    void badChecksumIsRepeatedOnRequest()
    {
        openLink();
        // Only the first reply is corrupted, so it decodes as ReceiveFail while the repeated one
        // decodes normally.
        control->corruptNextReplies(1);
        const QByteArray lightOff = ModbusMaster::packFrame(CmdMainLight, 1, PowerOff);
        sendFrame(lightOff);
        QTRY_COMPARE_WITH_TIMEOUT(log->replies.size(), 1, 3000);
        QCOMPARE(decodedReplies().first(), ReceiveFail);
        // The program asks for a repeat without changing its current command.
        link->writeData(ModbusMaster::packFrame(CmdResend, 0, Data_Bits(0)));
        QTRY_COMPARE_WITH_TIMEOUT(log->replies.size(), 2, 3000);
        QCOMPARE(decodedReplies().at(1), NormalCmd);
    }

    void repeatRequestIsAnsweredBySendingAgain()
    {
        openLink();
        // The board answers the first request with a repeat request and carries nothing out, so
        // the lamps stay off until the command is sent again.
        control->requestRepeats(1);
        LightCtrl lightCtrl(link.get(), nullptr);
        link->setCurCmd(lightCtrl.sendCmd(CmdMainLight, {PowerOn, SourceOn}));
        QTRY_COMPARE_WITH_TIMEOUT(log->replies.size(), 1, 3000);
        QCOMPARE(decodedReplies().first(), ReSendCmd);
        QCOMPARE(vcab::CabinetState::instance().snapshot().lamps, 0u);
        // Sends the stored current command again, unchanged; this time the board echoes it and
        // lights both lamps.
        link->writeData(link->curCmd());
        QTRY_COMPARE_WITH_TIMEOUT(log->replies.size(), 2, 3000);
        QCOMPARE(decodedReplies().at(1), NormalCmd);
        QCOMPARE(vcab::CabinetState::instance().snapshot().lamps, uint32_t(vcab::LampPower | vcab::LampSource));
    }

    void garbledRequestGetsARepeatRequest()
    {
        openLink();
        QByteArray frame = ModbusMaster::packFrame(CmdMainLight, 1, PowerOff);
        // Flipping bit 0x40 of the last byte, the checksum, keeps the frame's length and markers
        // but breaks its checksum; the board counts one bad frame and asks for a repeat.
        frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x40);
        sendFrame(frame);
        QTRY_COMPARE_WITH_TIMEOUT(log->replies.size(), 1, 3000);
        QCOMPARE(decodedReplies().first(), ReSendCmd);
        QCOMPARE(control->badFrameCount(), 1);
    }

    void newerFilterTurnSupersedesTheFirst()
    {
        openLink();
        LightCtrl lightCtrl(link.get(), nullptr);
        // Two positions in one command: the wheel heads for the second before reaching the first.
        link->setCurCmd(lightCtrl.sendCmd(CmdGelLight, {Filter700, Filter535}));
        QTRY_VERIFY_WITH_TIMEOUT(decodedReplies().contains(FilterFinished), 5000);
        // The wheel ends at the position of the second entry.
        QCOMPARE(vcab::CabinetState::instance().snapshot().filterPos, 1);
        // The first turn would have ended long before this answer: it must not report.
        sendFrame(ModbusMaster::packFrame(CmdReadZoom, 0, Data_Bits(0)));
        QTRY_VERIFY_WITH_TIMEOUT(decodedReplies().contains(MReadZoom), 5000);
        QCOMPARE(decodedReplies().count(FilterFinished), 1);
    }

    // A slow board carries a command out when it arrives and echoes it late, or never. A late
    // answer of one command leaves on its own, after the echoes of the commands that followed;
    // every answer late, or one held until the next request came, keeps them in order. The rules
    // come from the tests' control or from the operator's virtualCabinet.ini.
    void slowBoardActsAtOnceAndAnswersLate_data()
    {
        QTest::addColumn<QByteArray>("rules");  // as the file writes them
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<int>("afterRequests");  // set on the control's rules
        QTest::addColumn<int>("lateMs");        // UV302's echo leaves this late
        QTest::addColumn<QByteArray>("echoes"); // in order: u UV302's, w white's
        // Only the rule's F1 22 command, UV302's, is held, so white's echo leaves first ("wu");
        // when every answer is late, or the held one waits for the next request, the order stays
        // "uw".
        QTest::newRow("one command late") << QByteArray("boardDelay=1500 F1 22") << false << 0 << 1500 << QByteArray("wu");
        QTest::newRow("every answer late") << QByteArray("boardDelay=1200") << false << 0 << 1200 << QByteArray("uw");
        QTest::newRow("held until the next request") << QByteArray("boardDelay=1200 F1 22") << false << 1 << 1200 << QByteArray("uw");
        // boardDrop=1 loses one answer: only white's echo comes, and the end of the test sends
        // UV302's command again to see it answered.
        QTest::newRow("one answer lost") << QByteArray("boardDrop=1 F1 22") << false << 0 << 0 << QByteArray("w");
        QTest::newRow("late, from the file") << QByteArray("sample=in\nboardDelay=1500 F1 22\n") << true << 0 << 1500 << QByteArray("wu");
        QTest::newRow("lost, from the file") << QByteArray("boardDrop=1 F1 22") << true << 0 << 0 << QByteArray("w");
    }
    void slowBoardActsAtOnceAndAnswersLate()
    {
        QFETCH(QByteArray, rules);
        QFETCH(bool, fromFile);
        QFETCH(int, afterRequests);
        QFETCH(int, lateMs);
        QFETCH(QByteArray, echoes);
        QTemporaryDir dir;
        const std::string path = (dir.path() + QStringLiteral("/virtualCabinet.ini")).toStdString();
        // From the file: the rules go into a temporary virtualCabinet.ini and the board finds it
        // through the locator; otherwise they are parsed here and given to the control with
        // afterRequests set on each.
        if (fromFile) {
            std::ofstream(path) << rules.toStdString();
            vboard::setAnswerRulesFileLocator([path] { return path; });
        } else {
            for (vboard::AnswerRule rule : vboard::parseAnswerRules(rules.toStdString())) {
                rule.afterRequests = afterRequests;
                control->addAnswerRule(rule);
            }
        }
        openLink();
        const QByteArray uvOn = ModbusMaster::packFrame(CmdGelLight, 1, MiniUVOn);
        const QByteArray whiteOn = ModbusMaster::packFrame(CmdGelLight, 1, MiniWhiteOn);
        // True once any reply so far contains the frame, which an echo holds between its start
        // byte and end marker.
        auto echoed = [&](const QByteArray& frame) {
            return std::any_of(log->replies.begin(), log->replies.end(), [&](const QByteArray& r) { return r.contains(frame); });
        };
        QElapsedTimer sinceSent;
        sinceSent.start();
        sendFrame(uvOn);
        sendFrame(whiteOn);
        // Both lamps lit before UV302's echo came: the board acted at once.
        QTRY_VERIFY_WITH_TIMEOUT((vcab::CabinetState::instance().snapshot().lamps & vcab::LampMiniWhite) != 0, 5000);
        QVERIFY(vcab::CabinetState::instance().snapshot().lamps & vcab::LampMiniUV);
        // UV302's echo must be absent while both lamps are already lit, arrive within 5 s, and
        // arrive no sooner than lateMs after the two frames were sent.
        if (lateMs > 0) {
            QVERIFY(!echoed(uvOn));
            QTRY_VERIFY_WITH_TIMEOUT(echoed(uvOn), 5000);
            QVERIFY2(sinceSent.elapsed() >= lateMs, qPrintable(QString::number(sinceSent.elapsed())));
        }
        // Then each reply is checked against the order of echoes the row gives.
        QTRY_COMPARE_WITH_TIMEOUT(log->replies.size(), echoes.size(), 5000);
        for (int i = 0; i < echoes.size(); ++i) {
            const QByteArray& frame = echoes.at(i) == 'u' ? uvOn : whiteOn;
            QVERIFY2(log->replies.at(i).contains(frame), qPrintable(log->replies.at(i).toHex(' ')));
        }
        // A lost answer is one: the same command is answered next time.
        if (!echoes.contains('u')) {
            sendFrame(uvOn);
            QTRY_COMPARE_WITH_TIMEOUT(log->replies.size(), 2, 5000);
            QVERIFY(log->replies.at(1).contains(uvOn));
        }
        // The locator is cleared so later tests do not read this test's file.
        vboard::setAnswerRulesFileLocator({});
    }

    // The file's board lines; other keys, and values the board cannot read, set nothing.
    void answerRulesOfTheFile_data()
    {
        // Each rule is printed as five fields, the code (or "any 0" for a rule matching any code),
        // the data prefix or "-", the delay, drop or keep, and the count, and rules are joined by
        // "|"; an empty string means no rule was read.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("rules");  // anyCode code prefix delay drop count, per rule
        QTest::newRow("every answer") << QByteArray("boardDelay=400") << "any 0 - 400 keep -1";
        // Spaces around the key, the '=' and the values, a trailing CRLF and lower-case hex are
        // all accepted: " boardDelay = 1500 f1 18 \r\n" reads as code F1 with prefix 18.
        QTest::newRow("a command and its data") << QByteArray(" boardDelay = 1500 f1 18 \r\n") << "F1 18 1500 keep -1";
        QTest::newRow("a lost answer") << QByteArray("boardDrop=2 F1 22") << "F1 22 0 drop 2";
        // Only the boardDelay line gives a rule; the other keys are passed over.
        QTest::newRow("among other keys") << QByteArray("sample=out\nexposure=3\nboardDelay=900 B2\n") << "B2 - 900 keep -1";
        // None of these five lines gives a rule: a delay that is not a number, a code that is not
        // hex, a drop with no code, a drop of 0 and a negative delay.
        QTest::newRow("unreadable values") << QByteArray("boardDelay=slow\nboardDelay=100 F1G\nboardDrop=1\nboardDrop=0 F1\nboardDelay=-5")
                                           << "";
    }
    void answerRulesOfTheFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, rules);
        QStringList read;
        // Code and prefix are printed as upper-case hex so that rows can be written as they appear
        // in the file.
        for (const vboard::AnswerRule& r : vboard::parseAnswerRules(text.toStdString()))
            read << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(r.anyCode ? QStringLiteral("any 0") : QString::number(r.code, 16).toUpper())
                        .arg(r.dataPrefix.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(r.dataPrefix.toHex().toUpper()))
                        .arg(r.delayMs)
                        .arg(r.drop ? QStringLiteral("drop") : QStringLiteral("keep"))
                        .arg(r.count);
        QCOMPARE(read.join(QLatin1Char('|')), rules);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(BoardCommandsTest)
#include "board_commands_test.moc"
