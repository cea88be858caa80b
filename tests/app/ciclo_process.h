#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/temp_dir.h"

namespace quorvel::app {

// quorvel-ciclo in a process of its own on a program folder, its output in files there.
class CicloProcess {
public:
    explicit CicloProcess(std::string folder) : folder_(std::move(folder)) {
        const std::string out = folder_ + "out.txt";
        const std::string err = folder_ + "err.txt";
        pid_ = fork();
        if (pid_ == 0) {
            setenv("QUORVEL_DIR", folder_.c_str(), 1);
            if (freopen(out.c_str(), "w", stdout) == nullptr || freopen(err.c_str(), "w", stderr) == nullptr)
                _exit(126);
            execl(QUORVEL_CICLO_EXE, QUORVEL_CICLO_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~CicloProcess() {
        if (pid_ > 0) Kill();
    }
    CicloProcess(const CicloProcess&) = delete;
    CicloProcess& operator=(const CicloProcess&) = delete;

    // Whether it has exited, without waiting.
    bool Ended() {
        if (pid_ > 0 && waitpid(pid_, &raw_, WNOHANG) == pid_) pid_ = 0;
        return pid_ == 0;
    }
    // The exit status; -1 when it did not exit by itself within a minute (it is killed then).
    int Wait() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!Ended()) {
            if (std::chrono::steady_clock::now() > end) {
                Kill();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(raw_) ? WEXITSTATUS(raw_) : -1;
    }
    void Send(int signal) const { kill(pid_, signal); }
    pid_t Pid() const { return pid_; }
    // SIGKILL, as a power cut or the OOM killer ends it: no handler runs.
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, &raw_, 0);
        pid_ = 0;
    }

    std::string Out() const { return test_support::ReadFile(folder_ + "out.txt"); }
    std::string Err() const { return test_support::ReadFile(folder_ + "err.txt"); }

private:
    std::string folder_;
    pid_t pid_ = -1;
    int raw_ = 0;
};

}  // namespace quorvel::app
