#pragma once

#include <QThread>

#include <atomic>

// Moves the SMBus lens focus to one position in the background.
class FocusMoveThread : public QThread {
    Q_OBJECT
public:
    explicit FocusMoveThread(int target, QObject* parent = nullptr);
    ~FocusMoveThread() override;

    // Another lens operation had the lens: this move was not made.
    std::atomic<bool> refused {false};

signals:
    void sig_LensErrorOccur();

protected:
    void run() override;

private:
    int target;
};
