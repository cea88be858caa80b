#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

#include "integration/log_sink.h"

namespace quorvel::app {

// Whether the file descriptor is the service manager's journal stream: the one the
// JOURNAL_STREAM variable names by device and inode. A program started from a service inherits
// the variable, not the stream, so the variable alone does not say it.
bool IsJournalStream(int fd);

// The log on the journal's stream (standard output under the service manager). Each line starts
// with its syslog priority ("<3>" error, "<4>" warning, "<6>" information), so the journal can
// be filtered by it, and the lines of each record sent are left out: hundreds of them in a first
// cycle would drown the rest (the daily log file keeps them). UTF-8, flushed line by line.
class JournalLog : public integration::LogSink {
public:
    explicit JournalLog(std::ostream& out) : out_(out) {}
    void AddLine(const std::string& line) override;
    void Repaint() override;

private:
    std::mutex mutex_;
    std::ostream& out_;
};

// A stream buffer that hands everything on to another one with "<3>" (error) at the start of
// every line: for standard error on the journal's stream, where only notices and errors go.
class ErrorPriorityBuffer : public std::streambuf {
public:
    explicit ErrorPriorityBuffer(std::streambuf& target) : target_(target) {}

protected:
    int_type overflow(int_type c) override;
    int sync() override { return target_.pubsync(); }

private:
    std::streambuf& target_;
    bool atLineStart_ = true;
};

}  // namespace quorvel::app
