#include "virtualcabinet.h"

#include "apppaths.h"
#include "boardanswerrules.h"
#include "cabinetstate.h"
#include "pacing.h"
#include "samplefile.h"
#include "serialportlocator.h"
#include "virtualboard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include <cmath>
#include <cstdlib>

double parseTimeScale(const QByteArray& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.constData(), &end);
    // Whatever strtod reads from the start counts, trailing text ignored: "2x" gives 2, "0" gives
    // 0, while "", "abc", "-2" and "inf" give 1.
    return end != text.constData() && std::isfinite(value) && value >= 0.0 ? value : 1.0;
}

void useVirtualCabinet(double timeScale)
{
    vcab::setTimeScale(timeScale);
    pacing::setScale(timeScale);
    // The application folder is known once the program runs: until then the cameras ask again.
    vcab::setSampleFileLocator([] {
        // Runs on each ask, so the path stays empty until an application instance or
        // TAVRILL_APP_DIR exists.
        if (!QCoreApplication::instance() && qEnvironmentVariableIsEmpty("TAVRILL_APP_DIR"))
            return std::string();
        return (AppPaths::appDir() + QStringLiteral("/virtualCabinet.ini")).toStdString();
    });
    // The board's late and lost answers, from the same file.
    vboard::setAnswerRulesFileLocator([] {
        if (!QCoreApplication::instance() && qEnvironmentVariableIsEmpty("TAVRILL_APP_DIR"))
            return std::string();
        return (AppPaths::appDir() + QStringLiteral("/virtualCabinet.ini")).toStdString();
    });
    // Each search starts the board and returns its slave path, or an empty name after a warning.
    SystemSerialPortLocator::setStandIn([] {
        vboard::VirtualBoard& board = vboard::VirtualBoard::processBoard();
        if (board.start())
            return QString::fromStdString(board.slavePath());
        qWarning() << "virtual board could not start";
        return QString();
    });
}
