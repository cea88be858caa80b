#include "app/frm_integracao.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include "app/application_title.h"
#include "app/display_text.h"
#include "app/handler_guard.h"
#include "app/tray_icon_image.h"
#include "app/verificacao_dialog.h"
#include "catalogue/catalogo.h"
#include "common/exception.h"

namespace quorvel::app {

namespace {

constexpr int ClientWidth = 689;
constexpr int ClientHeight = 332;
constexpr int InnerBorder = 10;
constexpr int TitleHeight = 33;
constexpr int FontPixelHeight = 11;
// The log keeps this many of its most recent lines; a program that runs for months would
// otherwise grow without end.
constexpr int LogLineLimit = 20000;

QString Text(const char* cp1252) {
    return QString::fromStdString(DisplayText(cp1252));
}

}  // namespace

TfrmIntegracao::TfrmIntegracao(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                               BoxNotices& notices, CycleJournal& journal, StopFlag& stop, bool startVisible)
    : dmAcesso_(dmAcesso),
      dmIntegracao_(dmIntegracao),
      notices_(notices),
      stop_(stop),
      startVisible_(startVisible),
      journal_(journal) {
    BuildComponents();
    memoLog_ = std::make_unique<MemoLog>(*memLog);
    panel_ = std::make_unique<LabelPanel>(*pnlTitulo);
    feed_ = std::make_unique<WindowFeed>(*memoLog_, *panel_);
    log_ = std::make_unique<LogFanOut>(
        std::initializer_list<integration::LogSink*>{&feed_->Log(), &journal_.LogFile()});
    connect(schedule_.get(), &CycleSchedule::CycleStarted, this, [this] { tray_->CycleStarted(); });
    connect(schedule_.get(), &CycleSchedule::CycleEnded, this, [this] { CycleFinished(); });
    connect(schedule_.get(), &CycleSchedule::EndRequested, this, &TfrmIntegracao::EndRequested);
    notices_.SetLog(log_.get());
    Dispatch([this] { FormCreate(); });
}

TfrmIntegracao::~TfrmIntegracao() {
    // The worker writes to the feed and raises notices until it has ended.
    schedule_.reset();
    notices_.SetLog(nullptr);
}

void TfrmIntegracao::BuildComponents() {
    setWindowTitle(Text(ApplicationTitle));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(FontPixelHeight);
    setFont(tahoma);
    resize(ClientWidth, ClientHeight);
    move(0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(InnerBorder, InnerBorder, InnerBorder, InnerBorder);
    layout->setSpacing(0);

    pnlTitulo = new QLabel(this);
    pnlTitulo->setFixedHeight(TitleHeight);
    pnlTitulo->setFrameStyle(QFrame::Box | QFrame::Plain);
    pnlTitulo->setAlignment(Qt::AlignCenter);
    pnlTitulo->setTextFormat(Qt::PlainText);
    layout->addWidget(pnlTitulo);

    btnOnOff = new QPushButton(QStringLiteral("On/Off"), pnlTitulo);
    btnOnOff->setGeometry(601, 3, 75, 25);

    memLog = new QPlainTextEdit(this);
    memLog->setMaximumBlockCount(LogLineLimit);
    layout->addWidget(memLog);

    PopupMenu1 = new QMenu(this);
    MostrarLog1 = PopupMenu1->addAction(QStringLiteral("Mostrar Log"));
    Verificar1 = PopupMenu1->addAction(Text("Verificar instala\xE7\xE3o"));
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));

    TrayIcon1 = new QSystemTrayIcon(TrayIconImage(), this);
    TrayIcon1->setContextMenu(PopupMenu1);
    // Without a tray host the icon would be silently invisible; the program runs all the same.
    if (QSystemTrayIcon::isSystemTrayAvailable()) TrayIcon1->show();

    schedule_ = std::make_unique<CycleSchedule>(notices_, stop_, [this] {
        journal_.RunCycle(dmAcesso_, dmIntegracao_, feed_->Panel(), *log_, &stop_);
    });
    tmrImpressao = schedule_->Timer();
    tray_ = std::make_unique<TrayIndicator>(*TrayIcon1, *tmrImpressao);

    connect(btnOnOff, &QPushButton::clicked, this, [this] { Dispatch([this] { btnOnOffClick(); }); });
    connect(MostrarLog1, &QAction::triggered, this, [this] { Dispatch([this] { MostrarLog1Click(); }); });
    connect(Verificar1, &QAction::triggered, this, [this] { Dispatch([this] { Verificar1Click(); }); });
    connect(Sair1, &QAction::triggered, this, [this] { Dispatch([this] { Sair1Click(); }); });
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) Dispatch([this] { TrayIcon1Click(); });
    });
}

void TfrmIntegracao::Dispatch(const std::function<void()>& handler) {
    RunGuarded(notices_, handler);
}

void TfrmIntegracao::FormCreate() {
    // The only reload while the program runs: settings changed later count from the next start.
    dmAcesso_.ReabrirParametroGeral();
    if (!startVisible_) {
        tmrImpressaoTimer();
    } else {
        btnOnOff->setVisible(true);
    }
}

void TfrmIntegracao::btnOnOffClick() {
    tmrImpressaoTimer();
}

void TfrmIntegracao::MostrarLog1Click() {
    if (isVisible()) throw common::Exception("Cannot make a visible window modal");
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    show();
    loop.exec();
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

void TfrmIntegracao::Verificar1Click() {
    auto* dialog = new VerificacaoDialog({FindProgramFolders(), catalogue::Catalogo()});
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->Start();
}

void TfrmIntegracao::Sair1Click() {
    // A window that is not on screen receives no close event, yet closing it ends the program.
    if (!isVisible()) {
        RequestEnd();
        return;
    }
    close();
}

void TfrmIntegracao::TrayIcon1Click() {
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    MostrarLog1Click();
}

void TfrmIntegracao::RequestEnd() {
    schedule_->RequestEnd();
}

void TfrmIntegracao::closeEvent(QCloseEvent* event) {
    event->accept();
    if (modalLoop_ != nullptr) {
        // Closing a modal display only ends it; the program goes on in the tray.
        modalLoop_->quit();
        return;
    }
    RequestEnd();
}

void TfrmIntegracao::tmrImpressaoTimer() {
    schedule_->Start();
}

void TfrmIntegracao::CycleFinished() {
    // A cycle stopped because the program ends tells nothing about the synchronisation.
    if (!schedule_->Ending()) tray_->CycleEnded(journal_.LastRecord());
    emit CycleEnded();
}

}  // namespace quorvel::app
