#include "app/frm_integracao.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include "app/application_title.h"
#include "app/display_text.h"
#include "app/handler_guard.h"
#include "app/tray_icon_image.h"
#include "app/verificacao_dialog.h"
#include "app/window_place.h"
#include "catalogue/catalogo.h"
#include "common/exception.h"

namespace quorvel::app {

namespace {

// The size the window first opens at, when the screen has room for it.
constexpr int ClientWidth = 689;
constexpr int ClientHeight = 332;
constexpr int InnerBorder = 10;
constexpr int TitleHeight = 33;
constexpr int TitleBorder = 3;
constexpr int FontPixelHeight = 11;
// The log keeps this many of its most recent lines; a program that runs for months would
// otherwise grow without end.
constexpr int LogLineLimit = 20000;

constexpr const char* OnOffIdleTip = "Inicia um ciclo agora";
constexpr const char* OnOffBusyTip =
    "Um ciclo est\xE1 em andamento; o bot\xE3o volta a funcionar quando ele terminar";

QString Text(const char* cp1252) {
    return QString::fromStdString(DisplayText(cp1252));
}

WindowPlace PlaceOf(const QRect& rect) {
    return {rect.left(), rect.top(), rect.width(), rect.height()};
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
    connect(schedule_.get(), &CycleSchedule::CycleStarted, this, [this] { CycleBegun(); });
    connect(schedule_.get(), &CycleSchedule::CycleEnded, this, [this] { CycleFinished(); });
    connect(schedule_.get(), &CycleSchedule::EndRequested, this, &TfrmIntegracao::EndRequested);
    notices_.SetLog(log_.get());
    Dispatch([this] { FormCreate(); });
}

TfrmIntegracao::~TfrmIntegracao() {
    if (isVisible()) RememberPlace();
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

    // Laid out rather than placed: the button keeps its place at the right of the progress line
    // at any size and scale, and a long caption is cut rather than covered or widening the window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(InnerBorder, InnerBorder, InnerBorder, InnerBorder);
    layout->setSpacing(0);

    auto* titleBar = new QFrame(this);
    titleBar->setFrameStyle(QFrame::Box | QFrame::Plain);
    titleBar->setMinimumHeight(TitleHeight);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(TitleBorder, TitleBorder, TitleBorder, TitleBorder);
    layout->addWidget(titleBar);

    pnlTitulo = new QLabel(titleBar);
    pnlTitulo->setAlignment(Qt::AlignCenter);
    pnlTitulo->setTextFormat(Qt::PlainText);
    pnlTitulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLayout->addWidget(pnlTitulo, 1);

    btnOnOff = new QPushButton(QStringLiteral("On/Off"), titleBar);
    btnOnOff->setToolTip(Text(OnOffIdleTip));
    titleLayout->addWidget(btnOnOff);

    memLog = new QPlainTextEdit(this);
    memLog->setMaximumBlockCount(LogLineLimit);
    // Nothing typed can land among the cycle's lines; they can still be selected and copied.
    memLog->setReadOnly(true);
    memLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(memLog, 1);

    PopupMenu1 = new QMenu(this);
    MostrarLog1 = PopupMenu1->addAction(QStringLiteral("Mostrar Log"));
    Verificar1 = PopupMenu1->addAction(Text("Verificar instala\xE7\xE3o"));
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));

    TrayIcon1 = new QSystemTrayIcon(TrayIconImage(), this);
    TrayIcon1->setContextMenu(PopupMenu1);
    // Without a tray host the icon would be silently invisible; the program runs all the same.
    if (QSystemTrayIcon::isSystemTrayAvailable()) TrayIcon1->show();

    schedule_ = std::make_unique<CycleSchedule>(notices_, stop_, journal_.PauseSeconds(), [this] {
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
    if (shownFromTray_) {
        BringToFront();
        return;
    }
    if (isVisible()) throw common::Exception("Cannot make a visible window modal");
    // Shown without a modal loop of its own: the tray icon, its menu and the boxes stay live
    // while the log is on screen.
    shownFromTray_ = true;
    show();
    BringToFront();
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
        BringToFront();
        return;
    }
    MostrarLog1Click();
}

void TfrmIntegracao::BringToFront() {
    raise();
    activateWindow();
    // The boxes waiting for an answer stay in front of the log: a window manager that met them
    // while the log was hidden does not keep them above it by itself.
    for (QMessageBox* box : findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
        if (!box->isVisible()) continue;
        box->raise();
        box->activateWindow();
    }
}

void TfrmIntegracao::RequestEnd() {
    schedule_->RequestEnd();
}

void TfrmIntegracao::closeEvent(QCloseEvent* event) {
    event->accept();
    if (shownFromTray_) {
        // Closing the log shown from the tray only hides it; the program goes on in the tray.
        shownFromTray_ = false;
        return;
    }
    RequestEnd();
}

void TfrmIntegracao::showEvent(QShowEvent* event) {
    // Before the window is mapped, so that it appears where it belongs rather than moving there.
    if (!placed_) {
        placed_ = true;
        const QRect screenArea = screen()->availableGeometry();
        const WindowPlace preferred{0, 0, ClientWidth, ClientHeight};
        const QSize least = minimumSizeHint();
        const WindowPlace place = PlaceOnScreen(ReadWindowPlace(PlaceFile()), preferred,
                                                {0, 0, least.width(), least.height()}, PlaceOf(screenArea));
        setGeometry(place.Left, place.Top, place.Width, place.Height);
    }
    QWidget::showEvent(event);
}

void TfrmIntegracao::hideEvent(QHideEvent* event) {
    RememberPlace();
    QWidget::hideEvent(event);
}

void TfrmIntegracao::RememberPlace() {
    if (!placed_) return;
    try {
        WriteWindowPlace(PlaceFile(), PlaceOf(geometry()));
    } catch (const common::Exception&) {
        // A folder that cannot keep the place only means the window opens centred next time.
    }
}

std::string TfrmIntegracao::PlaceFile() const {
    return journal_.StateFolder() + WindowPlaceFileName;
}

void TfrmIntegracao::tmrImpressaoTimer() {
    schedule_->Start();
}

void TfrmIntegracao::CycleBegun() {
    btnOnOff->setEnabled(false);
    btnOnOff->setToolTip(Text(OnOffBusyTip));
    tray_->CycleStarted();
}

void TfrmIntegracao::CycleFinished() {
    btnOnOff->setEnabled(true);
    btnOnOff->setToolTip(Text(OnOffIdleTip));
    // A cycle stopped because the program ends tells nothing about the synchronisation.
    if (!schedule_->Ending()) tray_->CycleEnded(journal_.LastRecord());
    emit CycleEnded();
}

}  // namespace quorvel::app
