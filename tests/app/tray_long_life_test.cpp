#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/gui_application.h"
#include "tests/app/shell_test_bed.h"
#include "tests/app/shell_window.h"

namespace quorvel::app {
namespace {

// What a process that runs for weeks must not gather.
struct Footprint {
    long rssKb = 0;
    long threads = 0;
    long descriptors = 0;
    long sockets = 0;  // of the descriptors: kept-alive connections, of the program and of the stand-in
    std::vector<std::string> firebird;  // the program's attachments and transactions
    std::string threadNames;

    std::string Text() const {
        return std::to_string(rssKb) + " kB RSS, " + std::to_string(threads) + " threads, " +
               std::to_string(descriptors) + " descriptors (" + std::to_string(sockets) + " sockets), " +
               firebird[0] + " attachment(s), " + firebird[1] + " transaction(s); threads: " + threadNames;
    }
};

long StatusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

Footprint Measured(ShellTestBed& bed) {
    Footprint footprint;
    footprint.rssKb = StatusField("VmRSS");
    footprint.threads = StatusField("Threads");
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++footprint.descriptors;
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string().rfind("socket:", 0) == 0)
            ++footprint.sockets;
    }
    // Threads named apart from the process (the library's own, such as the session bus's).
    std::string own;
    std::getline(std::ifstream("/proc/self/comm") >> std::ws, own);
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != own) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) footprint.threadNames += name + ",";
    footprint.firebird = bed.Database.Query(
        "select (select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and "
        "MON$SYSTEM_FLAG = 0), (select count(*) from MON$TRANSACTIONS T join MON$ATTACHMENTS A on "
        "A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID where A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION and "
        "A.MON$SYSTEM_FLAG = 0) from RDB$DATABASE")[0];
    return footprint;
}

// 500 cycles back to back in one tray process: rows change between them, and for 60 of them the
// service refuses every request and every login. Between cycles the program holds no
// transaction, and nothing it holds grows: threads, descriptors, attachments, memory.
TEST(TrayLongLife, FiveHundredCyclesLeaveTheProcessAsTheyFoundIt) {
    GuiApplication("offscreen");
    ShellTestBed bed;
    ShellWindow w(bed.Folder(), false);
    TfrmIntegracao& frm = *w.frmIntegracao;
    int ended = 0;
    // The timer, re-armed as each cycle ends, waits while rows change and figures are read, so
    // that both fall between two cycles, as an ERP user's changes mostly do.
    QObject::connect(&frm, &TfrmIntegracao::CycleEnded, [&] {
        ++ended;
        frm.tmrImpressao->stop();
    });
    const auto nextCycles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int until = ended + 1;
            if (!frm.CycleRunning()) frm.tmrImpressao->start();
            ASSERT_TRUE(ProcessEventsUntil([&] { return ended >= until && !frm.CycleRunning(); }, 120000))
                << "cycle " << ended;
        }
    };
    // Measured between two cycles: the last one ended, the next not started.
    const auto measureAfterNextCycle = [&] {
        nextCycles(1);
        ProcessEventsUntil([] { return false; }, 200);  // what the cycle handed to the window
        return Measured(bed);
    };
    nextCycles(1);
    ASSERT_EQ(bed.Service.Records("moedas").size(), 2u);
    frm.tmrImpressao->setInterval(1);
    // The log at its line limit, full of lines like the first cycle's, as in a program that has
    // run for a day: what it holds then stays about as large, and the figures below show anything
    // else that grows.
    {
        const QStringList first = frm.memLog->toPlainText().split(QLatin1Char('\n'));
        std::vector<std::string> lines;
        while (lines.size() < 20000) lines.push_back(first[lines.size() % first.size()].toStdString());
        frm.memLog->appendPlainText(QString::fromStdString(std::accumulate(
            std::next(lines.begin()), lines.end(), lines.front(),
            [](std::string all, const std::string& line) { return std::move(all) + '\n' + line; })));
    }
    nextCycles(19);
    const Footprint before = measureAfterNextCycle();
    Footprint middle;

    const char* asked = std::getenv("QUORVEL_TRAY_CYCLES");  // fewer, to try the test out
    const int Cycles = asked != nullptr ? std::atoi(asked) : 500;
    // The failing stretch: 60 cycles of 500, from the 100th, over before the middle.
    const int FailingFrom = Cycles / 5;
    const int FailingUntil = FailingFrom + Cycles * 3 / 25;
    Footprint after;
    const auto start = std::chrono::steady_clock::now();
    for (int cycle = 1; cycle <= Cycles; ++cycle) {
        if (cycle % 10 == 5) {
            bed.Database.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'Moeda " + std::to_string(cycle) +
                                 "', QRV_MODIFICACAO = CURRENT_TIMESTAMP WHERE CODMOEDA = 1");
            bed.Database.Execute(
                "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_TIPO, QRV_MODIFICACAO) VALUES (" +
                std::to_string(100 + cycle) + ", 'Nova', 'D', CURRENT_TIMESTAMP)");
        }
        if (cycle == FailingFrom) {
            bed.Service.RejectAllData(true);
            bed.Service.FailLogins(true);
        }
        if (cycle == FailingUntil) bed.Service.ResetFaults();
        if (cycle == Cycles / 2) {
            middle = measureAfterNextCycle();
        } else if (cycle == Cycles) {
            after = measureAfterNextCycle();
        } else {
            nextCycles(1);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("before: %s\nafter %d cycles: %s\nafter %d cycles (%.0f s): %s\n", before.Text().c_str(),
                Cycles / 2, middle.Text().c_str(), Cycles, seconds, after.Text().c_str());

    // A row stamped in the same second as the last cycle's time belongs to the next window (a
    // window ends at a whole second); cycles back to back can end inside that second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    nextCycles(1);
    // Every inserted row reached the service in the end, failing stretch or not.
    EXPECT_EQ(bed.Service.Records("moedas").size(), 2u + (Cycles + 5) / 10);
    EXPECT_EQ(after.firebird, (std::vector<std::string>{"1", "0"}));
    // From the middle on, past the failing stretch and its first notification (which opens the
    // session bus's connection, a thread of its own, once), nothing is added.
    EXPECT_EQ(after.threads, middle.threads);
    EXPECT_EQ(after.descriptors - after.sockets, middle.descriptors - middle.sockets);
    // A kept-alive connection, open or closed at the moment of reading, is two sockets here (the
    // stand-in's end is in this process too).
    EXPECT_LE(after.sockets, before.sockets + 2);
    EXPECT_LT(after.rssKb, middle.rssKb + middle.rssKb / 20);
}

}  // namespace
}  // namespace quorvel::app
