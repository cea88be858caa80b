#include "app/tray_status.h"

#include <ctime>

#include "app/application_title.h"
#include "app/ciclo_command.h"
#include "app/display_text.h"
#include "common/code_page.h"
#include "common/explicacoes.h"

namespace quorvel::app {

namespace {

// A last error longer than this is cut in the tooltip and the notification: the log has it whole.
constexpr std::size_t ErrorTextLimit = 120;

std::string LocalTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
    return text;
}

std::string Shortened(const std::string& utf8) {
    if (utf8.size() <= ErrorTextLimit) return utf8;
    std::size_t cut = ErrorTextLimit;
    // Never in the middle of a character: back off continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    return utf8.substr(0, cut) + "...";
}

// The last error's explanation (UTF-8), if it carries one, and the rest of its text.
struct ExplainedError {
    std::string Explanation;
    std::string Text;
};

ExplainedError SplitExplanation(const std::string& utf8) {
    const std::string text = common::Utf8ToCp1252(utf8).value_or(std::string());
    const std::string explanation = common::ExplicacaoDe(text);
    if (explanation.empty()) return {"", utf8};
    return {DisplayText(explanation), DisplayText(common::SemExplicacao(text))};
}

TrayState StateOf(const CycleRecord& record) {
    switch (record.ExitStatus) {
        case CicloClean: return TrayState::Clean;
        case CicloRecordErrors: return TrayState::RecordErrors;
        case CicloOtherInstance: return TrayState::Skipped;
        default: return TrayState::NotRun;
    }
}

}  // namespace

void TrayStatus::CycleStarted(std::int64_t now) {
    running_ = true;
    runningSince_ = now;
}

std::optional<TrayNotification> TrayStatus::CycleEnded(const CycleRecord& record,
                                                       std::optional<std::int64_t> nextCycle) {
    running_ = false;
    record_ = record;
    nextCycle_ = nextCycle;
    shown_ = StateOf(record);
    // Giving way to another instance is normal and says nothing of the synchronisation: the
    // outcome the next cycle is compared with stays the one before.
    if (shown_ == TrayState::Skipped) return std::nullopt;
    const TrayState previous = last_;
    last_ = shown_;
    if (last_ == previous || last_ == TrayState::Clean) return std::nullopt;

    TrayNotification note;
    note.Title = DisplayText(ApplicationTitle);
    // What to do comes first: the failure's own text may be a bare technical one.
    const ExplainedError error = SplitExplanation(record.LastError);
    const std::string why = error.Text.empty() ? "" : ": " + Shortened(error.Text);
    if (last_ == TrayState::NotRun) {
        note.Critical = true;
        note.Text =
            "O ciclo n\xC3\xA3o p\xC3\xB4"
            "de ser executado" +
            why;
    } else {
        note.Text = "Ciclo terminado com " + std::to_string(record.Errors) + " registro(s) com erro" + why;
    }
    if (!error.Explanation.empty()) note.Text = error.Explanation + "\n" + note.Text;
    return note;
}

std::string TrayStatus::ToolTip() const {
    std::string tip = DisplayText(ApplicationTitle);
    if (!record_) {
        tip += "\nNenhum ciclo terminado ainda";
    } else {
        tip += "\n\xC3\x9Altimo ciclo: " + LocalTime(record_->End);
        switch (shown_) {
            case TrayState::Clean: tip += ", sem erros"; break;
            case TrayState::RecordErrors: tip += ", com erros"; break;
            case TrayState::Skipped: tip += ", ignorado"; break;
            default: tip += ", n\xC3\xA3o executado"; break;
        }
        if (shown_ == TrayState::Skipped) {
            tip += "\nOutra inst\xC3\xA2ncia est\xC3\xA1 sincronizando este banco de dados";
        } else {
            tip += "\nInserts: " + std::to_string(record_->Inserts) +
                   ", Updates: " + std::to_string(record_->Updates) +
                   ", Erros: " + std::to_string(record_->Errors);
        }
        if (shown_ != TrayState::Clean && shown_ != TrayState::Skipped && !record_->LastError.empty()) {
            const ExplainedError error = SplitExplanation(record_->LastError);
            tip += "\n" + Shortened(error.Explanation.empty() ? error.Text : error.Explanation);
        }
    }
    if (running_) {
        tip += "\nCiclo em andamento desde " + LocalTime(runningSince_);
    } else if (nextCycle_) {
        tip += "\nPr\xC3\xB3ximo ciclo: " + LocalTime(*nextCycle_);
    }
    return tip;
}

}  // namespace quorvel::app
