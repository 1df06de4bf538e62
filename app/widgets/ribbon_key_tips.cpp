#include "ribbon_key_tips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

const QList<RibbonKeyTips::Entry>& RibbonKeyTips::table()
{
    // Letters follow the Indonesian labels; within one level no letters are a prefix of others.
    static const QList<Entry> entries = {
        // Tabs, and the quick buttons of the title strip by number.
        {-1, "ribbonTab0", "B"},         // Beranda
        {-1, "ribbonTab1", "D"},         // Data Sekolah
        {-1, "ribbonTab2", "K"},         // Kasus & Sesi
        {-1, "ribbonTab3", "P"},         // Kedisiplinan & Poin
        {-1, "ribbonTab4", "R"},         // Rujukan & SP
        {-1, "ribbonTab5", "A"},         // Asesmen & Karir
        {-1, "ribbonTab6", "L"},         // Laporan & Cetak
        {-1, "titleQuickSave", "1"},
        {-1, "titleUndo", "2"},
        {-1, "titleRedo", "3"},
        {-1, "titleSync", "4"},
        {-1, "titleLogout", "5"},
        // Beranda
        {0, "ribbonSync", "S"},          // Sinkronkan
        {0, "ribbonRefresh", "G"},       // Segarkan
        {0, "ribbonClearDb", "D"},       // Bersihkan DB
        {0, "ribbonNewCase", "K"},       // Catat Kasus
        {0, "ribbonNewSession", "E"},    // Sesi Konseling
        {0, "ribbonNewViolation", "P"},  // Input Pelanggaran
        {0, "ribbonPrint", "C"},         // Cetak Laporan
        // Data Sekolah
        {1, "ribbonStudents", "S"},      // Data Siswa
        {1, "ribbonSchedules", "J"},     // Jadwal Mapel
        {1, "ribbonClassAll", "A"},      // Semua Kelas
        {1, "ribbonClass7", "7"},
        {1, "ribbonClass8", "8"},
        {1, "ribbonClass9", "9"},
        {1, "ribbonPull", "T"},          // Tarik Server
        {1, "ribbonClearDb1", "D"},      // Bersihkan DB
        // Kasus & Sesi
        {2, "ribbonCasesNew", "N"},      // Kasus Baru
        {2, "ribbonCasesSession", "R"},  // Rekam Sesi
        {2, "ribbonCatPribadi", "KI"},   // Konseling Individual
        {2, "ribbonCatSosial", "KK"},    // Konseling Kelompok
        {2, "ribbonCatKarir", "BK"},     // Bimbingan Karir & Studi
        {2, "ribbonStatusOpen", "O"},    // Kasus Baru (Open)
        {2, "ribbonStatusRunning", "SB"}, // Sedang Berjalan
        {2, "ribbonStatusDone", "ST"},   // Selesai / Terbimbing
        // Kedisiplinan & Poin
        {3, "ribbonViolation", "P"},     // Pelanggaran
        {3, "ribbonReward", "W"},        // Reward Prestasi
        {3, "ribbonRuleKelakuan", "KE"}, // Kelakuan & Etika
        {3, "ribbonRuleKerajinan", "KH"}, // Kerajinan & Kehadiran
        {3, "ribbonRuleKerapian", "KS"}, // Kerapian Seragam
        {3, "ribbonSp1", "1"},
        {3, "ribbonSp2", "2"},
        {3, "ribbonSp3", "3"},
        // Rujukan & SP
        {4, "ribbonParentCall", "S"},    // Surat Panggilan
        {4, "ribbonHomeVisit", "H"},     // Home Visit
        {4, "ribbonRefMapel", "M"},      // Rujukan Guru Mapel
        {4, "ribbonRefWali", "W"},       // Rujukan Wali Kelas
        {4, "ribbonRefAccept", "T"},     // Terima & Disposisi
        // Asesmen & Karir
        {5, "ribbonAssessmentForm", "I"}, // Input Asesmen Otomatis
        {5, "ribbonVak", "V"},           // Gaya Belajar (VAK)
        {5, "ribbonRiasec", "R"},        // Minat Karir (RIASEC)
        {5, "ribbonTracer", "T"},        // Tracer Studi (BMW)
        {5, "ribbonCareerAi", "K"},      // Konseling Karir AI
        // Laporan & Cetak
        {6, "ribbonDocBukuSaku", "BS"},  // Buku Saku Poin
        {6, "ribbonDocPanggilan", "SP"}, // Surat Panggilan
        {6, "ribbonDocJurnal", "J"},     // Jurnal ABKIN
        {6, "ribbonDocInduk", "BI"},     // Buku Induk BK
        {6, "ribbonExportPdf", "F"},     // Simpan Format PDF
        {6, "ribbonExportCsv", "X"},     // Ekspor Excel / CSV
    };
    return entries;
}

RibbonKeyTips::RibbonKeyTips(QWidget* ribbon, const QList<QToolButton*>& tabs, std::function<int()> currentTab)
    : QObject(ribbon), _ribbon(ribbon), _tabs(tabs), _currentTab(std::move(currentTab))
{
    qApp->installEventFilter(this);
}

RibbonKeyTips::~RibbonKeyTips()
{
    qApp->removeEventFilter(this);
}

bool RibbonKeyTips::belongsHere(QObject* watched) const
{
    if (!watched->isWidgetType() || !_ribbon->isVisible())
        return false;
    return static_cast<QWidget*>(watched)->window() == _ribbon->window();
}

bool RibbonKeyTips::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (belongsHere(watched))
            return handleKey(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        _altAlone = false;
        if (_level != Level::Off)
            hide();
        break;
    case QEvent::WindowDeactivate:
        if (watched == _ribbon->window()) {
            _altAlone = false;
            hide();
        }
        break;
    case QEvent::Hide:
        if (watched == _ribbon)
            hide();
        break;
    case QEvent::Resize:
        if (_level != Level::Off && watched == _ribbon->window())
            placeBadges();
        break;
    default:
        break;
    }
    return false;
}

bool RibbonKeyTips::handleKey(QKeyEvent* key)
{
    const int code = key->key();
    const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier | Qt::ShiftModifier);
    if (code == Qt::Key_Alt) {
        // Alt alone, pressed and released with nothing in between, turns the badges on and off.
        if (key->type() == QEvent::KeyPress && !key->isAutoRepeat())
            _altAlone = !(key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier));
        if (key->type() == QEvent::KeyRelease && _altAlone) {
            _altAlone = false;
            _level == Level::Off ? showLevel(Level::Tabs) : hide();
            return true;
        }
        return _level != Level::Off;
    }
    if (key->type() == QEvent::KeyPress)
        _altAlone = false; // Alt+key is a shortcut, not a request for the badges
    if (_level == Level::Off)
        return false;
    if (code == Qt::Key_Shift || code == Qt::Key_Meta || code == Qt::Key_AltGr)
        return true;
    if (others != Qt::NoModifier || (key->modifiers() & Qt::AltModifier)) {
        // Ctrl+K and the like keep working: the badges give way.
        if (key->type() != QEvent::KeyRelease)
            hide();
        return false;
    }
    QChar c;
    if (code >= Qt::Key_A && code <= Qt::Key_Z)
        c = QChar(u'A' + (code - Qt::Key_A));
    else if (code >= Qt::Key_0 && code <= Qt::Key_9)
        c = QChar(u'0' + (code - Qt::Key_0));
    if (key->type() == QEvent::ShortcutOverride) {
        // Claimed for the ribbon: no shortcut runs and the key press comes here, not to a field.
        if (!c.isNull() || code == Qt::Key_Escape)
            key->accept();
        return !c.isNull() || code == Qt::Key_Escape;
    }
    if (key->type() == QEvent::KeyRelease)
        return !c.isNull() || code == Qt::Key_Escape;
    if (code == Qt::Key_Escape) {
        if (!_typed.isEmpty()) {
            _typed.clear();
            placeBadges();
        } else if (_level == Level::Buttons) {
            showLevel(Level::Tabs);
        } else {
            hide();
        }
        return true;
    }
    if (c.isNull()) {
        // Any other key (arrows, Enter, Tab) leaves keyboard access and does its own work.
        hide();
        return false;
    }
    type(c);
    return true;
}

void RibbonKeyTips::type(QChar c)
{
    const QString typed = _typed + c;
    QToolButton* exact = nullptr;
    bool any = false;
    for (const Badge& b : std::as_const(_badges)) {
        if (!b.keys.startsWith(typed))
            continue;
        any = true;
        if (b.keys == typed)
            exact = b.button;
    }
    if (!any)
        return; // no button has these letters: nothing happens, as in an office suite
    _typed = typed;
    if (exact)
        press(exact);
    else
        placeBadges();
}

void RibbonKeyTips::press(QToolButton* button)
{
    if (_tabs.contains(button)) {
        button->click();
        showLevel(Level::Buttons);
        return;
    }
    hide();
    // The same as a click: a button with a menu opens it, any other runs its command.
    if (button->menu())
        button->showMenu();
    else
        button->click();
}

void RibbonKeyTips::showLevel(Level level)
{
    clearBadges();
    _level = level;
    _typed.clear();
    const int tab = level == Level::Tabs ? -1 : _currentTab();
    QWidget* window = _ribbon->window();
    for (const Entry& e : table()) {
        if (e.tab != tab)
            continue;
        auto* button = _ribbon->findChild<QToolButton*>(QString::fromLatin1(e.button));
        if (!button || !button->isVisible() || !button->isEnabled())
            continue;
        Badge badge{button, QString::fromLatin1(e.keys), new QLabel(QString::fromLatin1(e.keys), window)};
        QLabel* label = badge.label;
        label->setObjectName(QStringLiteral("keyTip"));
        label->setAccessibleName(QStringLiteral("KeyTip ") + badge.keys);
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("QLabel { background: #1F2937; color: white; border: 1px solid white;"
                                            " border-radius: 4px; font-size: 10px; font-weight: 700; padding: 0 3px; }"));
        _badges.append(badge);
    }
    placeBadges();
}

void RibbonKeyTips::placeBadges()
{
    QWidget* window = _ribbon->window();
    for (const Badge& b : std::as_const(_badges)) {
        if (!b.button || !b.keys.startsWith(_typed)) {
            b.label->hide();
            continue;
        }
        b.label->adjustSize();
        const QSize size(qMax(16, b.label->width()), 16);
        // Bottom centre of the button, half over its lower edge, and inside the window.
        const QRect r(b.button->mapTo(window, QPoint(0, 0)), b.button->size());
        QPoint at(r.center().x() - size.width() / 2, r.bottom() + 1 - size.height() / 2);
        at.setX(qBound(0, at.x(), window->width() - size.width()));
        at.setY(qBound(0, at.y(), window->height() - size.height()));
        b.label->setGeometry(QRect(at, size));
        b.label->show();
        b.label->raise();
    }
}

void RibbonKeyTips::clearBadges()
{
    for (const Badge& b : std::as_const(_badges))
        delete b.label;
    _badges.clear();
}

void RibbonKeyTips::hide()
{
    clearBadges();
    _level = Level::Off;
    _typed.clear();
}
