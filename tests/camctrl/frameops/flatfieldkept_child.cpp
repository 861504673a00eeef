// The program's handling of the references of before a calibration run, in a process of its own
// that is killed (SIGKILL, as the power switch or a crash ends the program) just before a chosen
// step on disk:
//   flatfieldkept_child <CorrectionData folder> keep|restore|drop|start copy|rename|remove <path part>
// It kills itself at the first step of that kind whose path contains the part; it exits with 3
// when it never got there.

#include <csignal>
#include <cstring>

#include <QString>

#include "flatfieldkeptfaults.h"
#include "flatfieldreferences.h"

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const char* operation = argv[2];
    using flatfieldkepttest::Step;
    const Step step = std::strcmp(argv[3], "copy") == 0     ? Step::Copy
                      : std::strcmp(argv[3], "rename") == 0 ? Step::Rename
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
