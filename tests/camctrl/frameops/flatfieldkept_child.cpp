// The program's handling of the references of before a calibration run, in a process of its own
// that is killed (SIGKILL, as the power switch or a crash ends the program) just before a chosen
// step on disk:
//   flatfieldkept_child <CorrectionData folder> keep|restore|drop|start copy|rename|remove|sync <path part>
// It kills itself at the first step of that kind whose path contains the part; it exits with 3
// when it never got there.
//   flatfieldkept_child <CorrectionData folder> run <references> -
// A calibration run as the wizard makes it: the references of before set aside, then new base
// and 590 nm references (pixels from 800 + type x 1000) taken one by one; killed once that many
// are stored. Exits with 4 when setting aside refused the run.

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <QString>

#include "cameraframe.h"
#include "flatfieldkeptfaults.h"
#include "flatfieldreferences.h"

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const char* operation = argv[2];
    using flatfieldkepttest::Step;
    if (std::strcmp(operation, "run") == 0) {
        FlatFieldReferences refs(folder);
        refs.loadAtStart(false);
        if (refs.setAsideForRun() != FlatFieldReferences::SetAside::Kept)
            return 4;
        refs.resetFFC();
        const int taken = std::atoi(argv[3]);
        int count = 0;
        for (int type : {FlatFieldReferences::Light, FlatFieldReferences::Dark, FlatFieldReferences::Light590,
                         FlatFieldReferences::Dark590}) {
            if (count++ == taken)
                break;
            CameraFrame frame(4, 3, ramp(12, 800 + type * 1000));
            refs.copyFromCurrent(type, frame.record.data());
        }
        std::raise(SIGKILL);
    }
    const Step step = std::strcmp(argv[3], "copy") == 0     ? Step::Copy
                      : std::strcmp(argv[3], "rename") == 0 ? Step::Rename
                      : std::strcmp(argv[3], "sync") == 0   ? Step::Sync
                                                            : Step::Remove;
    const QString part = QString::fromLocal8Bit(argv[4]);
    flatfieldkepttest::setHook([step, part](Step s, const QString& path) {
        if (s == step && path.contains(part))
            std::raise(SIGKILL);
        return true;
    });

    FlatFieldReferences refs(folder);
    if (std::strcmp(operation, "keep") == 0)
        refs.keepForRun();
    else if (std::strcmp(operation, "restore") == 0)
        refs.restoreKept();
    else if (std::strcmp(operation, "drop") == 0)
        refs.dropKept();
    else if (std::strcmp(operation, "start") == 0)
        refs.loadAtStart(false);
    else
        return 2;
    return 3;
}
