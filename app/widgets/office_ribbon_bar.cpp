/*
 * Builds a ribbon of three strips: a title bar, a row of tabs and a stacked body with one page for
 * each tab. The buttons do no work themselves; their clicks come out as signals of the ribbon.
 * Making a page follows a fixed order: beginPage(), then large() and small() put buttons into the
 * group that holder() has open, group() closes that group and page() joins the groups. fitPage()
 * later shrinks groups to the ribbon's width by having layOut() rebuild their rows. refresh()
 * copies the state of the ApiService into the labels, the badge and the sync button.
 */
#include "office_ribbon_bar.h"

#include "services/sync/api_service.h"
#include "widgets/brand.h"
#include "widgets/icons.h"
#include "widgets/ribbon_key_tips.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTitleHeight = 38;
constexpr int kTabHeight = 32;
constexpr int kBodyHeight = 92;
// Used twice, in the style sheet of the tabs and in their minimum width, which have to agree or
// the bold label may be cut.
constexpr int kTabPadding = 14;

// Ampersands in button texts are shown as they are, not taken as keyboard mnemonics.
QString literal(QString text)
{
    // "Kasus & Sesi" becomes "Kasus && Sesi", which Qt draws with one ampersand.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A large ribbon button: icon above a label of at most two lines, cut with an ellipsis. When its group
// has to give up room it is drawn as a small button (icon and the label on one line) or as its icon alone.
class LargeRibbonButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // The label as given, with single ampersands and perhaps a line break. paintEvent() draws this
    // and not text(), so a new label has to be set here too, as refresh() does.
    QString label;
    // Measured by large(), which has to set it before the first setFit(); returning to Fit::Large
    // restores it.
    QSize largeSize;
    OfficeRibbonBar::Fit fit = OfficeRibbonBar::Fit::Large;
    // setFixedSize() and setFixedWidth() also set the minimum size, so the hint follows the
    // current fit. layOut() reads it to find the widest button of a column.
    QSize sizeHint() const override { return minimumSize(); }

    QString oneLine() const { return QString(label).replace(QLatin1Char('\n'), QLatin1Char(' ')); }
    static QFont smallFont(const QFont& base)
    {
        QFont f = base;
        f.setPixelSize(11);
        return f;
    }

    // Sets style, icon size, fixed size and tooltip together. The fixed size is set anew each
    // time, which also undoes the common width that layOut() gave the button in a column.
    void setFit(OfficeRibbonBar::Fit to)
    {
        fit = to;
        switch (to) {
        case OfficeRibbonBar::Fit::Large:
            setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            setIconSize(QSize(26, 26));
            setFixedSize(largeSize);
            setToolTip(QString());
            break;
        case OfficeRibbonBar::Fit::Small:
            setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            setIconSize(QSize(14, 14));
            // 4 px margin, 14 px icon and 4 px gap add up to the 22 px at which paintEvent()
            // starts the text, plus 6 px on the right: a 60 px label makes the button 88 px wide.
            setFixedSize(4 + 14 + 4 + QFontMetrics(smallFont(font())).horizontalAdvance(oneLine()) + 6, 20);
            setToolTip(QString());
            break;
        case OfficeRibbonBar::Fit::IconOnly:
            setToolButtonStyle(Qt::ToolButtonIconOnly);
            setIconSize(QSize(14, 14));
            setFixedSize(24, 20);
            // With no label drawn, the tooltip is what still names the button; the other two fits
            // clear it again.
            setToolTip(oneLine());
            break;
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hover = underMouse();
        if (isDown() || hover) {
            p.setPen(QColor(0xE9, 0xD5, 0xFF));
            p.setBrush(isDown() ? QColor(0xE9, 0xD5, 0xFF) : QColor(0xF3, 0xE8, 0xFF));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), fit == OfficeRibbonBar::Fit::Large ? 4 : 3,
                              fit == OfficeRibbonBar::Fit::Large ? 4 : 3);
        }
        const QPixmap pm = icon().pixmap(iconSize(), devicePixelRatioF());
        if (fit != OfficeRibbonBar::Fit::Large) {
            const qreal y = (height() - iconSize().height()) / 2.0;
            if (fit == OfficeRibbonBar::Fit::IconOnly) {
                p.drawPixmap(QPointF((width() - iconSize().width()) / 2.0, y), pm);
                return;
            }
            p.drawPixmap(QPointF(4, y), pm);
            p.setFont(smallFont(font()));
            p.setPen(Theme::text);
            p.drawText(QRect(22, 0, width() - 22, height()), Qt::AlignLeft | Qt::AlignVCenter, oneLine());
            return;
        }
        p.drawPixmap(QPointF((width() - iconSize().width()) / 2.0, 5), pm);
        QFont f = font();
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(Theme::text);
        const QFontMetrics fm(f);
        // 2 px stay free on each side. large() adds 8 px to the widest piece of the label it
        // measures, which leaves 4 px to spare here.
        const int maxWidth = width() - 4;
        // Explicit line breaks first; otherwise wrap at word boundaries into at most two lines.
        QStringList lines = label.split(QLatin1Char('\n'));
        // A label without a break is filled word by word. With 64 px of room and words of 30 and
        // 40 px, the second does not fit beside the first, so the label is split there; everything
        // after the first line goes to the second.
        if (lines.size() == 1) {
            const QStringList words = label.split(QLatin1Char(' '));
            QString first;
            int i = 0;
            for (; i < words.size(); ++i) {
                const QString candidate = first.isEmpty() ? words[i] : first + QLatin1Char(' ') + words[i];
                // The first word is taken even when it is too wide; the ellipsis below then cuts
                // it.
                if (!first.isEmpty() && fm.horizontalAdvance(candidate) > maxWidth)
                    break;
                first = candidate;
            }
            lines = {first};
            if (i < words.size())
                lines.append(QStringList(words.mid(i)).join(QLatin1Char(' ')));
        }
        int y = 5 + iconSize().height() + 3;
        for (int n = 0; n < qMin(2, int(lines.size())); ++n) {
            const QString text = fm.elidedText(lines[n], Qt::ElideRight, maxWidth);
            p.drawText(QRect(2, y, maxWidth, fm.height()), Qt::AlignHCenter | Qt::AlignTop, text);
            y += fm.height();
        }
    }
};

// A small button keeps its text beside the icon, or shows the icon alone with the text as its tooltip.
void setSmallFit(QToolButton* b, OfficeRibbonBar::Fit fit)
{
    // Fit::Large means the same as Fit::Small here, since a small button has no larger form. The
    // tooltip uses the accessible name because small() stores the label there with single
    // ampersands, while text() holds them doubled.
    const bool iconOnly = fit == OfficeRibbonBar::Fit::IconOnly;
    b->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    b->setToolTip(iconOnly ? b->accessibleName() : QString());
}

// Drops cached sizes of a layout and of every layout nested in it, so the next size query is fresh.
void invalidateTree(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* child = layout->itemAt(i)->layout())
            invalidateTree(child);
    layout->invalidate();
}

QFrame* divider(QWidget* parent, const QString& color)
{
    auto* line = new QFrame(parent);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(color));
    return line;
}
} // namespace

QStringList OfficeRibbonBar::tabLabels()
{
    // The position in this list is the tab number: it names the tab button, is sent with
    // tabChanged() and picks the page that buildBody() makes in the same order. Moving an entry
    // means moving its page too.
    return {QStringLiteral("Beranda"),       QStringLiteral("Data Sekolah"),    QStringLiteral("Kasus & Sesi"),
            QStringLiteral("Kedisiplinan & Poin"), QStringLiteral("Rujukan & SP"), QStringLiteral("Asesmen & Karir"),
            QStringLiteral("Laporan & Cetak")};
}

OfficeRibbonBar::OfficeRibbonBar(ApiService& api, QWidget* parent) : QWidget(parent), _api(api)
{
    setObjectName(QStringLiteral("officeRibbonBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleStrip());
    layout->addWidget(buildTabStrip());
    layout->addWidget(buildBody());
    // 38 + 32 + 92 + 1 = 163; the last pixel is for the body's bottom border.
    setFixedHeight(kTitleHeight + kTabHeight + kBodyHeight + 1);
    setSelectedTab(0);
    // refresh() writes to the badge, the labels and the sync button, so it has to come after all
    // three strips are built.
    refresh();
    _keyTips = new RibbonKeyTips(this, _tabs, [this] { return _selected; });
}

QToolButton* OfficeRibbonBar::titleButton(const QString& objectName, const QString& icon, const QString& tooltip)
{
    auto* b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setIcon(Icons::icon(icon, Qt::white, 18));
    b->setIconSize(QSize(18, 18));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setFixedSize(28, 28);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 4px; background: transparent; }"
                                    "QToolButton:hover { background: rgba(255,255,255,0.16); }"));
    return b;
}

QWidget* OfficeRibbonBar::buildTitleStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("ribbonTitleStrip"));
    strip->setFixedHeight(kTitleHeight);
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#ribbonTitleStrip { background: %1; } QLabel { color: white; }")
                             .arg(Theme::darkPurple.name()));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 0, 8, 0);
    row->setSpacing(6);

    auto* logo = new QLabel(strip);
    logo->setFixedSize(22, 22);
    logo->setPixmap(Brand::logoOrShield(22, Qt::white));
    row->addWidget(logo);
    auto* name = new QLabel(QStringLiteral("Tarvo Counselor"), strip);
    name->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 13px;"));
    row->addWidget(name);
    row->addSpacing(4);
    row->addWidget(divider(strip, QStringLiteral("rgba(255,255,255,0.35)")));
    row->addSpacing(2);

    auto* save = titleButton(QStringLiteral("titleQuickSave"), QStringLiteral("save"), QStringLiteral("Simpan Cepat (Ctrl+S)"));
    auto* undo = titleButton(QStringLiteral("titleUndo"), QStringLiteral("undo"), QStringLiteral("Undo (Batal Perubahan Terakhir)"));
    auto* redo = titleButton(QStringLiteral("titleRedo"), QStringLiteral("redo"), QStringLiteral("Redo (Ulangi Perubahan)"));
    _syncTitle = titleButton(QStringLiteral("titleSync"), QStringLiteral("cloud_sync"), QStringLiteral("Sinkronisasi Dua Arah API"));
    connect(save, &QToolButton::clicked, this, &OfficeRibbonBar::quickSave);
    connect(undo, &QToolButton::clicked, this, &OfficeRibbonBar::undo);
    connect(redo, &QToolButton::clicked, this, &OfficeRibbonBar::redo);
    connect(_syncTitle, &QToolButton::clicked, this, &OfficeRibbonBar::sync);
    for (auto* b : {save, undo, redo, _syncTitle})
        row->addWidget(b);
    // The badge is a child of the button and in no layout, so refresh() sizes it and puts it in
    // the corner by hand.
    _syncBadge = new QLabel(_syncTitle);
    _syncBadge->setObjectName(QStringLiteral("titleSyncBadge"));
    _syncBadge->setAlignment(Qt::AlignCenter);
    _syncBadge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 7px; font-size: 9px;"
                                             " font-weight: 700; padding: 0 3px;")
                                  .arg(Theme::amber.name()));
    // Clicks on the badge go through to the sync button under it.
    _syncBadge->setAttribute(Qt::WA_TransparentForMouseEvents);

    // This stretch and the one after the label share the free width equally, which holds the
    // school name midway between the buttons and the status.
    row->addStretch(1);
    _schoolLabel = new QLabel(strip);
    // The name comes from the ApiService; as plain text, a tag in it shows as typed instead of
    // being read as formatting.
    _schoolLabel->setTextFormat(Qt::PlainText);
    _schoolLabel->setObjectName(QStringLiteral("titleSchool"));
    _schoolLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: rgba(255,255,255,0.92);"));
    row->addWidget(_schoolLabel);
    row->addStretch(1);

    _statusPill = new QLabel(strip);
    _statusPill->setObjectName(QStringLiteral("titleStatusPill"));
    _statusPill->setFixedHeight(18);
    row->addWidget(_statusPill);
    row->addSpacing(8);
    auto* avatar = new QLabel(strip);
    avatar->setPixmap(Icons::pixmap(QStringLiteral("account_circle"), Qt::white, 22));
    row->addWidget(avatar);
    _counselorLabel = new QLabel(strip);
    _counselorLabel->setTextFormat(Qt::PlainText);
    _counselorLabel->setObjectName(QStringLiteral("titleCounselor"));
    _counselorLabel->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
    row->addWidget(_counselorLabel);
    auto* logoutButton = titleButton(QStringLiteral("titleLogout"), QStringLiteral("logout"), QStringLiteral("Keluar Akun (Logout)"));
    connect(logoutButton, &QToolButton::clicked, this, &OfficeRibbonBar::logout);
    row->addWidget(logoutButton);
    return strip;
}

QWidget* OfficeRibbonBar::buildTabStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("ribbonTabStrip"));
    strip->setFixedHeight(kTabHeight);
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#ribbonTabStrip { background: %1; }").arg(Theme::purple.name()));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 0);
    row->setSpacing(2);
    const QStringList labels = tabLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new QToolButton(strip);
        tab->setObjectName(QStringLiteral("ribbonTab%1").arg(i));
        tab->setText(literal(labels[i]));
        tab->setCursor(Qt::PointingHandCursor);
        // 32 - 4 = 28 px, with the row's 4 px top margin, makes the tab end at the strip's lower
        // edge, so the selected white tab runs into the white body.
        tab->setFixedHeight(kTabHeight - 4);
        // The selected tab is bold; every tab is as wide as its bold label, so none is clipped when chosen.
        QFont bold = tab->font();
        bold.setPixelSize(12);
        bold.setBold(true);
        // A bold label of 50 px gives 50 + 28 + 4 = 82 px. The raw label is measured, as literal()
        // would add the width of the doubled ampersand.
        tab->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(labels[i]) + 2 * kTabPadding + 4);
        // A click just announces the tab. The look and the page change when setSelectedTab() is
        // called, so the receiver decides whether to switch.
        connect(tab, &QToolButton::clicked, this, [this, i] { emit tabChanged(i); });
        _tabs.append(tab);
        row->addWidget(tab);
    }
    row->addStretch(1);
    return strip;
}

QToolButton* OfficeRibbonBar::large(const QString& objectName, const QString& label, const QString& icon,
                                    const QColor& color)
{
    // The parent is the group being made, so the button has to be created before the group() call
    // that lists it.
    auto* b = new LargeRibbonButton(holder());
    b->setObjectName(objectName);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(Icons::icon(icon, color, 26));
    b->setIconSize(QSize(26, 26));
    b->label = label;
    b->setText(literal(label));
    // paintEvent() is the class's own and looks at underMouse(); this attribute makes Qt repaint
    // the button when the pointer enters or leaves.
    b->setAttribute(Qt::WA_Hover);
    // Wide enough for every line the label is broken into and for its longest word, so nothing is cut.
    QFont f = b->font();
    f.setPixelSize(10);
    const QFontMetrics fm(f);
    int widest = 0;
    // A whole line counts just for labels with a line break, which paintEvent() keeps. Other
    // labels may wrap at a space, so for them the longest word decides.
    for (const QString& line : label.split(QLatin1Char('\n')))
        widest = qMax(widest, label.contains(QLatin1Char('\n')) ? fm.horizontalAdvance(line) : 0);
    for (const QString& word : label.split(QRegularExpression(QStringLiteral("\\s+"))))
        widest = qMax(widest, fm.horizontalAdvance(word));
    // A widest piece of 72 px gives a width of 80; one of 40 px gives 68, the lower limit. Of the
    // 66 px height, 5 px, the 26 px icon and 3 px leave 32 for two lines of text.
    b->largeSize = QSize(qMax(68, widest + 8), 66);
    b->setFit(Fit::Large);
    // Set after the label, because oneLine() reads it; a line break becomes a space for screen
    // readers.
    b->setAccessibleName(b->oneLine());
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 4px; padding: 2px;"
                                    " font-size: 11px; color: %1; }"
                                    "QToolButton:hover { background: #F3E8FF; border-color: #E9D5FF; }"
                                    "QToolButton:pressed { background: #E9D5FF; }")
                         .arg(Theme::text.name()));
    return b;
}

QToolButton* OfficeRibbonBar::small(const QString& objectName, const QString& label, const QString& icon)
{
    auto* b = new QToolButton(holder());
    b->setObjectName(objectName);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(Icons::icon(icon, Theme::purple, 14));
    b->setIconSize(QSize(14, 14));
    b->setText(literal(label));
    b->setAccessibleName(label);
    b->setFixedHeight(20);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 0 4px;"
                                    " font-size: 11px; color: %1; text-align: left; }"
                                    "QToolButton:hover { background: #F3E8FF; border-color: #E9D5FF; }")
                         .arg(Theme::text.name()));
    return b;
}

QWidget* OfficeRibbonBar::group(const QString& caption, const QList<QWidget*>& buttons)
{
    // The record lives on the heap, so the pointers that page() stores stay valid while _groups
    // grows.
    auto g = std::make_unique<Group>();
    // While a page is being made this is the widget the buttons were already created in: C++
    // evaluates the arguments before the call. Clearing _groupInMaking below makes the next button
    // open a new group.
    g->widget = _pageInMaking ? holder() : new QWidget(this);
    _groupInMaking = nullptr;
    auto* col = new QVBoxLayout(g->widget);
    col->setContentsMargins(6, 4, 6, 2);
    col->setSpacing(0);
    g->row = new QHBoxLayout();
    g->row->setSpacing(2);
    // Each entry has to be a QToolButton; the cast gives null for anything else, and layOut() uses
    // the pointers without a check.
    for (QWidget* b : buttons)
        g->buttons.append(qobject_cast<QToolButton*>(b));
    col->addLayout(g->row, 1);
    auto* label = new QLabel(caption, g->widget);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(Theme::grey.name()));
    col->addWidget(label);
    layOut(*g, Fit::Large);
    _groups.push_back(std::move(g));
    return _groups.back()->widget;
}

// Rebuilds the button row for one fit: empties it, gives each button its new form and adds them
// back in their order. The buttons themselves survive, so their connections and names are kept and
// the method can run as often as fitPage() needs.
void OfficeRibbonBar::layOut(Group& g, Fit fit)
{
    g.fit = fit;
    while (QLayoutItem* item = g.row->takeAt(0))
        delete item; // a column's layout goes with its items; the buttons stay
    // Large buttons stand alone; small ones stack in columns of three, as in an office ribbon.
    QVBoxLayout* stack = nullptr;
    QList<QList<QToolButton*>> columns;
    for (QToolButton* b : g.buttons) {
        // LargeRibbonButton has no Q_OBJECT macro, so qobject_cast cannot be used to recognise it.
        auto* large = dynamic_cast<LargeRibbonButton*>(b);
        if (large)
            large->setFit(fit);
        else
            setSmallFit(b, fit);
        // A large button ends the open column, so a small one after it starts a new column to its
        // right.
        if (large && fit == Fit::Large) {
            if (stack)
                stack->addStretch(1);
            stack = nullptr;
            g.row->addWidget(b, 0, Qt::AlignTop);
            continue;
        }
        // Counted before the stretch is added, so 3 means three buttons. The four class buttons of
        // tab 1 give a column of three and a column of one.
        if (!stack || stack->count() == 3) {
            if (stack)
                stack->addStretch(1);
            stack = new QVBoxLayout();
            stack->setSpacing(1);
            g.row->addLayout(stack);
            columns.emplaceBack();
        }
        stack->addWidget(b, 0, Qt::AlignLeft);
        columns.last().append(b);
    }
    if (stack)
        stack->addStretch(1);
    // The buttons of one column share its width, so their hover frames line up.
    for (const auto& column : columns) {
        // The widths are read after every button has its new fit; a column with hints of 70, 95
        // and 82 px becomes 95 px wide throughout.
        int width = 0;
        for (QToolButton* tb : column)
            width = qMax(width, tb->sizeHint().width());
        for (QToolButton* tb : column)
            tb->setFixedWidth(width);
    }
}

// The least width the page can take with its groups as they are now, dividers and margins
// included. Layouts cache their sizes, so after layOut() old figures could come back unless the
// caches are dropped from the groups up to the page.
int OfficeRibbonBar::requiredWidth(const Page& page) const
{
    for (Group* g : page.groups) {
        invalidateTree(g->widget->layout());
        g->widget->updateGeometry();
    }
    invalidateTree(page.widget->layout());
    return page.widget->layout()->totalMinimumSize().width();
}

// Chooses the forms of the groups for the current ribbon width. It starts from large buttons each
// time, so a wider window gets them back, then shrinks one group at a time and stops once the page
// fits. If even icons alone are too wide, the page stays at icons.
void OfficeRibbonBar::fitPage(int index)
{
    if (index < 0 || index >= _pages.size())
        return;
    Page& page = _pages[index];
    const int available = width();
    // The work is skipped when the width has not changed since the last fit; refresh() sets
    // fittedWidth to -1 to force it.
    if (page.fittedWidth == available)
        return;
    page.fittedWidth = available;
    for (Group* g : page.groups)
        if (g->fit != Fit::Large)
            layOut(*g, Fit::Large);
    // Right-most group first: large buttons become small ones where that saves room, then icons alone.
    bool fits = requiredWidth(page) <= available;
    // Dividers aside, with three groups of 200 px and 500 px of room: the right one shrinks to 120
    // (520 in all), then the middle one to 120 (440), and the left one stays large. Icons alone
    // come into play when the first pass over all groups was not enough.
    for (Fit step : {Fit::Small, Fit::IconOnly}) {
        for (int i = int(page.groups.size()) - 1; i >= 0 && !fits; --i) {
            Group& g = *page.groups[i];
            const Fit before = g.fit;
            const int was = requiredWidth(page);
            layOut(g, step);
            const int now = requiredWidth(page);
            // A group of small buttons alone looks the same in both fits, so nothing is gained and
            // it goes back to its former fit. The icon step has no such way back.
            if (now >= was && step == Fit::Small) {
                layOut(g, before);
                continue;
            }
            fits = now <= available;
        }
    }
    // Applies the new geometry at once instead of with a later layout event.
    page.widget->layout()->activate();
}

void OfficeRibbonBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden pages keep their old fit until setSelectedTab() brings them up and fits them.
    fitPage(_selected);
}

void OfficeRibbonBar::beginPage()
{
    // A page and everything on it is made inside the ribbon's body, each button inside its group, where
    // they stay: a widget moved under a new parent is styled again with all it holds, which had taken a
    // third of making the workspace.
    _pageInMaking = new QWidget(_body);
    // The stack numbers pages by this call and _pages by the end of page(), so each beginPage()
    // needs its page() before the next one, or the two indexes drift apart.
    _body->addWidget(_pageInMaking);
}

QWidget* OfficeRibbonBar::holder()
{
    if (!_pageInMaking)
        return this;
    if (!_groupInMaking)
        _groupInMaking = new QWidget(_pageInMaking); // the next group() takes it
    return _groupInMaking;
}

void OfficeRibbonBar::page(const QList<QWidget*>& groups)
{
    auto* p = _pageInMaking ? _pageInMaking : new QWidget(this);
    _pageInMaking = nullptr;
    Page entry;
    entry.widget = p;
    // The groups arrive as widgets; their records are looked up in the same left-to-right order,
    // on which fitPage() relies when it starts from the right.
    for (QWidget* g : groups)
        for (const auto& known : _groups)
            if (known->widget == g)
                entry.groups.append(known.get());
    auto* row = new QHBoxLayout(p);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(0);
    for (int i = 0; i < groups.size(); ++i) {
        if (i > 0)
            row->addWidget(divider(p, Theme::lightGrey.name()));
        row->addWidget(groups[i]);
    }
    row->addStretch(1);
    // The window may be as narrow as the page with every button as its icon; in between, fitPage()
    // shrinks the groups so that none is cut.
    for (Group* g : entry.groups)
        layOut(*g, Fit::IconOnly);
    // An explicit minimum overrides the one from the layout. It has to be taken while the groups
    // are icons alone: measured with large buttons it would keep the window from getting narrower,
    // and fitPage() would have little to do.
    p->setMinimumWidth(requiredWidth(entry));
    for (Group* g : entry.groups)
        layOut(*g, Fit::Large);
    _pages.append(entry);
}

QWidget* OfficeRibbonBar::buildBody()
{
    _body = new QStackedWidget(this);
    _body->setObjectName(QStringLiteral("ribbonBody"));
    _body->setFixedHeight(kBodyHeight + 1);
    _body->setAttribute(Qt::WA_StyledBackground, true);
    _body->setStyleSheet(QStringLiteral("#ribbonBody { background: white; border-bottom: 1px solid %1; }")
                             .arg(Theme::lightGrey.name()));
    const QColor purple = Theme::purple;
    // Connects a button to a signal and hands the button back, so that the call can stand inside a
    // group's list.
    auto on = [this](QToolButton* b, auto signal) {
        connect(b, &QToolButton::clicked, this, signal);
        return b;
    };
    // The same for signals that carry a text. The value is fixed here and independent of the
    // button's label: "Rujukan Guru Mapel" sends "Guru Mapel".
    auto onText = [this](QToolButton* b, void (OfficeRibbonBar::*signal)(const QString&), const QString& value) {
        connect(b, &QToolButton::clicked, this, [this, signal, value] { emit(this->*signal)(value); });
        return b;
    };

    // Tab 0: Beranda
    beginPage();
    // Has to be in the first group of the first page: refresh() finds that group as
    // _pages[0].groups[0]. Created before the list below, it still lands in the right widget,
    // because holder() keeps the group open until the first group() call.
    _syncLarge = on(large(QStringLiteral("ribbonSync"), QStringLiteral("Sinkronkan"), QStringLiteral("cloud_sync"), purple),
                    &OfficeRibbonBar::sync);
    // The lists in braces are evaluated from left to right, so the buttons of one group are made
    // and closed by its group() call before the next group's first button.
    page({
        group(QStringLiteral("Offline Sync & Database"),
              {_syncLarge,
               on(large(QStringLiteral("ribbonRefresh"), QStringLiteral("Segarkan"), QStringLiteral("refresh"), purple),
                  &OfficeRibbonBar::refreshRequested),
               on(large(QStringLiteral("ribbonClearDb"), QStringLiteral("Bersihkan DB"), QStringLiteral("cleaning_services"),
                        Theme::red),
                  &OfficeRibbonBar::clearLocalDatabase)}),
        group(QStringLiteral("Tindakan Cepat BK"),
              {on(large(QStringLiteral("ribbonNewCase"), QStringLiteral("Catat Kasus"), QStringLiteral("note_add"), purple),
                  &OfficeRibbonBar::newCase),
               on(large(QStringLiteral("ribbonNewSession"), QStringLiteral("Sesi Konseling"), QStringLiteral("forum"), purple),
                  &OfficeRibbonBar::newSession),
               on(large(QStringLiteral("ribbonNewViolation"), QStringLiteral("Input Pelanggaran"), QStringLiteral("warning"),
                        Theme::amber),
                  &OfficeRibbonBar::newViolation)}),
        group(QStringLiteral("Dokumentasi"),
              {on(large(QStringLiteral("ribbonPrint"), QStringLiteral("Cetak Laporan"), QStringLiteral("print"), purple),
                  &OfficeRibbonBar::printDocument)}),
    });

    // Tab 1: Data Sekolah
    beginPage();
    // ribbonPull sends the same sync() as ribbonSync, and ribbonClearDb1 the same signal as
    // ribbonClearDb on tab 0; their object names differ so that each button can be found by name.
    page({
        group(QStringLiteral("Master Sekolah"),
              {on(large(QStringLiteral("ribbonStudents"), QStringLiteral("Data Siswa"), QStringLiteral("groups"), purple),
                  &OfficeRibbonBar::showStudents),
               on(large(QStringLiteral("ribbonSchedules"), QStringLiteral("Jadwal Mapel"), QStringLiteral("calendar_month"),
                        purple),
                  &OfficeRibbonBar::showSchedules)}),
        group(QStringLiteral("Filter Cepat Rombel"),
              {onText(small(QStringLiteral("ribbonClassAll"), QStringLiteral("Semua Kelas"), QStringLiteral("select_all")),
                      &OfficeRibbonBar::classFilter, QStringLiteral("Semua")),
               onText(small(QStringLiteral("ribbonClass7"), QStringLiteral("Kelas 7 (A, B, C)"), QStringLiteral("class")),
                      &OfficeRibbonBar::classFilter, QStringLiteral("7A")),
               onText(small(QStringLiteral("ribbonClass8"), QStringLiteral("Kelas 8 (A, B, C)"), QStringLiteral("class")),
                      &OfficeRibbonBar::classFilter, QStringLiteral("8A")),
               onText(small(QStringLiteral("ribbonClass9"), QStringLiteral("Kelas 9 (A, B, C)"), QStringLiteral("class")),
                      &OfficeRibbonBar::classFilter, QStringLiteral("9A"))}),
        group(QStringLiteral("Sinkronisasi & Database"),
              {on(large(QStringLiteral("ribbonPull"), QStringLiteral("Tarik Server"), QStringLiteral("cloud_download"),
                        Theme::green),
                  &OfficeRibbonBar::sync),
               on(large(QStringLiteral("ribbonClearDb1"), QStringLiteral("Bersihkan DB"), QStringLiteral("cleaning_services"),
                        Theme::red),
                  &OfficeRibbonBar::clearLocalDatabase)}),
    });

    // Tab 2: Kasus & Sesi
    beginPage();
    // The small buttons send filter words that differ from their labels, such as "Pribadi" for
    // "Konseling Individual"; the receiver of the signal sees just the word.
    page({
        group(QStringLiteral("Kasus Baru"),
              {on(large(QStringLiteral("ribbonCasesNew"), QStringLiteral("Kasus Baru"), QStringLiteral("note_add"), purple),
                  &OfficeRibbonBar::newCase),
               on(large(QStringLiteral("ribbonCasesSession"), QStringLiteral("Rekam Sesi"), QStringLiteral("forum"), purple),
                  &OfficeRibbonBar::newSession)}),
        group(QStringLiteral("Klasifikasi Konseling"),
              {onText(small(QStringLiteral("ribbonCatPribadi"), QStringLiteral("Konseling Individual"), QStringLiteral("person")),
                      &OfficeRibbonBar::caseCategoryFilter, QStringLiteral("Pribadi")),
               onText(small(QStringLiteral("ribbonCatSosial"), QStringLiteral("Konseling Kelompok"), QStringLiteral("groups")),
                      &OfficeRibbonBar::caseCategoryFilter, QStringLiteral("Sosial")),
               onText(small(QStringLiteral("ribbonCatKarir"), QStringLiteral("Bimbingan Karir & Studi"), QStringLiteral("work")),
                      &OfficeRibbonBar::caseCategoryFilter, QStringLiteral("Karir"))}),
        group(QStringLiteral("Status Kasus"),
              {onText(small(QStringLiteral("ribbonStatusOpen"), QStringLiteral("Kasus Baru (Open)"), QStringLiteral("fiber_new")),
                      &OfficeRibbonBar::caseStatusFilter, QStringLiteral("Open")),
               onText(small(QStringLiteral("ribbonStatusRunning"), QStringLiteral("Sedang Berjalan"), QStringLiteral("pending")),
                      &OfficeRibbonBar::caseStatusFilter, QStringLiteral("Berjalan")),
               onText(small(QStringLiteral("ribbonStatusDone"), QStringLiteral("Selesai / Terbimbing"), QStringLiteral("task_alt")),
                      &OfficeRibbonBar::caseStatusFilter, QStringLiteral("Selesai"))}),
    });

    // Tab 3: Kedisiplinan & Poin
    beginPage();
    auto* sp1 = small(QStringLiteral("ribbonSp1"), QStringLiteral("SP 1 (>=30 Poin)"), QStringLiteral("looks_one"));
    auto* sp2 = small(QStringLiteral("ribbonSp2"), QStringLiteral("SP 2 (>=50 Poin)"), QStringLiteral("looks_two"));
    auto* sp3 = small(QStringLiteral("ribbonSp3"), QStringLiteral("SP 3 / Skorsing (>=75)"), QStringLiteral("looks_3"));
    // sanctionStageFilter() takes a number, which onText() cannot pass. The values 30, 50 and 75
    // match the thresholds in the labels, so a change to one needs the other.
    connect(sp1, &QToolButton::clicked, this, [this] { emit sanctionStageFilter(30); });
    connect(sp2, &QToolButton::clicked, this, [this] { emit sanctionStageFilter(50); });
    connect(sp3, &QToolButton::clicked, this, [this] { emit sanctionStageFilter(75); });
    page({
        group(QStringLiteral("Pencatatan Poin"),
              {on(large(QStringLiteral("ribbonViolation"), QStringLiteral("Pelanggaran"), QStringLiteral("gavel"), Theme::red),
                  &OfficeRibbonBar::newViolation),
               on(large(QStringLiteral("ribbonReward"), QStringLiteral("Reward Prestasi"), QStringLiteral("military_tech"),
                        Theme::green),
                  &OfficeRibbonBar::newReward)}),
        group(QStringLiteral("Kategori Pelanggaran"),
              {onText(small(QStringLiteral("ribbonRuleKelakuan"), QStringLiteral("Kelakuan & Etika"), QStringLiteral("psychology")),
                      &OfficeRibbonBar::ruleCategoryFilter, QStringLiteral("Kelakuan")),
               onText(small(QStringLiteral("ribbonRuleKerajinan"), QStringLiteral("Kerajinan & Kehadiran"),
                            QStringLiteral("schedule")),
                      &OfficeRibbonBar::ruleCategoryFilter, QStringLiteral("Kerajinan")),
               onText(small(QStringLiteral("ribbonRuleKerapian"), QStringLiteral("Kerapian Seragam"), QStringLiteral("checkroom")),
                      &OfficeRibbonBar::ruleCategoryFilter, QStringLiteral("Kerapian"))}),
        group(QStringLiteral("Monitoring Tahapan"), {sp1, sp2, sp3}),
    });

    // Tab 4: Rujukan & SP
    beginPage();
    page({
        group(QStringLiteral("Tindakan Lanjutan"),
              {on(large(QStringLiteral("ribbonParentCall"), QStringLiteral("Surat Panggilan"), QStringLiteral("mail"),
                        Theme::darkAmber),
                  &OfficeRibbonBar::newParentCall),
               on(large(QStringLiteral("ribbonHomeVisit"), QStringLiteral("Home Visit"), QStringLiteral("home"), purple),
                  &OfficeRibbonBar::newHomeVisit)}),
        group(QStringLiteral("Rujukan Masuk"),
              {onText(small(QStringLiteral("ribbonRefMapel"), QStringLiteral("Rujukan Guru Mapel"), QStringLiteral("school")),
                      &OfficeRibbonBar::referralRoleFilter, QStringLiteral("Guru Mapel")),
               onText(small(QStringLiteral("ribbonRefWali"), QStringLiteral("Rujukan Wali Kelas"), QStringLiteral("supervisor_account")),
                      &OfficeRibbonBar::referralRoleFilter, QStringLiteral("Wali Kelas")),
               on(small(QStringLiteral("ribbonRefAccept"), QStringLiteral("Terima & Disposisi"), QStringLiteral("how_to_reg")),
                  &OfficeRibbonBar::acceptReferral)}),
    });

    // Tab 5: Asesmen & Karir
    beginPage();
    // The line breaks in these labels are kept on large buttons, and large() measures each line
    // whole; oneLine() turns them into spaces for the small form and the tooltip.
    page({
        group(QStringLiteral("Asesmen Diagnostik"),
              {on(large(QStringLiteral("ribbonAssessmentForm"), QStringLiteral("Input Asesmen\nOtomatis"),
                        QStringLiteral("assignment"), purple),
                  &OfficeRibbonBar::openAssessmentForm),
               on(large(QStringLiteral("ribbonVak"), QStringLiteral("Gaya Belajar\n(VAK)"), QStringLiteral("visibility"), purple),
                  &OfficeRibbonBar::showVak),
               on(large(QStringLiteral("ribbonRiasec"), QStringLiteral("Minat Karir\n(RIASEC)"), QStringLiteral("explore"), purple),
                  &OfficeRibbonBar::showRiasec)}),
        group(QStringLiteral("Orientasi Lulusan"),
              {on(large(QStringLiteral("ribbonTracer"), QStringLiteral("Tracer Studi\n(BMW)"), QStringLiteral("travel_explore"),
                        purple),
                  &OfficeRibbonBar::showTracerStudy),
               on(large(QStringLiteral("ribbonCareerAi"), QStringLiteral("Konseling Karir\nAI"), QStringLiteral("psychology"),
                        purple),
                  &OfficeRibbonBar::showCareerCounseling)}),
    });

    // Tab 6: Laporan & Cetak
    beginPage();
    // The texts sent by the first group are keys such as "buku_saku" and not display text, so
    // rewording a label leaves them alone.
    page({
        group(QStringLiteral("Format Dokumen"),
              {onText(large(QStringLiteral("ribbonDocBukuSaku"), QStringLiteral("Buku Saku Poin"), QStringLiteral("menu_book"),
                            purple),
                      &OfficeRibbonBar::documentTemplate, QStringLiteral("buku_saku")),
               onText(large(QStringLiteral("ribbonDocPanggilan"), QStringLiteral("Surat Panggilan"), QStringLiteral("mail"),
                            purple),
                      &OfficeRibbonBar::documentTemplate, QStringLiteral("surat_panggilan")),
               onText(large(QStringLiteral("ribbonDocJurnal"), QStringLiteral("Jurnal ABKIN"), QStringLiteral("event_note"),
                            purple),
                      &OfficeRibbonBar::documentTemplate, QStringLiteral("jurnal_abkin")),
               onText(large(QStringLiteral("ribbonDocInduk"), QStringLiteral("Buku Induk BK"), QStringLiteral("library_books"),
                            purple),
                      &OfficeRibbonBar::documentTemplate, QStringLiteral("buku_induk"))}),
        group(QStringLiteral("Ekspor Berkas"),
              {on(small(QStringLiteral("ribbonExportPdf"), QStringLiteral("Simpan Format PDF"), QStringLiteral("picture_as_pdf")),
                  &OfficeRibbonBar::exportPdf),
               on(small(QStringLiteral("ribbonExportCsv"), QStringLiteral("Ekspor Excel / CSV"), QStringLiteral("table_view")),
                  &OfficeRibbonBar::exportCsv)}),
    });
    return _body;
}

void OfficeRibbonBar::setSelectedTab(int index)
{
    // Emits nothing, so a slot that answers tabChanged() can call this without setting off a loop.
    _selected = index;
    for (int i = 0; i < _tabs.size(); ++i) {
        const bool selected = i == index;
        _tabs[i]->setStyleSheet(
            selected ? QStringLiteral("QToolButton { background: white; color: %1; font-weight: 700; font-size: 12px;"
                                      " border: none; border-top-left-radius: 5px; border-top-right-radius: 5px;"
                                      " padding: 0 %2px; }")
                           .arg(Theme::darkPurple.name())
                           .arg(kTabPadding)
                     : QStringLiteral("QToolButton { background: transparent; color: rgba(255,255,255,0.82);"
                                      " font-size: 12px; border: none; padding: 0 %1px; }"
                                      "QToolButton:hover { background: rgba(255,255,255,0.12); color: white;"
                                      " border-top-left-radius: 5px; border-top-right-radius: 5px; }")
                           .arg(kTabPadding));
    }
    if (_body)
        _body->setCurrentIndex(index);
    // The page may have been fitted to another width, or not at all, while it was hidden.
    fitPage(index);
}

void OfficeRibbonBar::refresh()
{
    const int pending = _api.pendingCount();
    const QString syncLabel = pending == 0 ? QStringLiteral("Sinkronkan") : QStringLiteral("Sinkron (%1)").arg(pending);
    auto* syncLarge = static_cast<LargeRibbonButton*>(_syncLarge);
    // Runs just when the label changes. The new label is set before layOut(), which then measures
    // the small form afresh; with fittedWidth at -1 the page is fitted again, now if tab 0 is
    // selected, otherwise when it is next chosen. largeSize stays as large() measured it.
    if (syncLarge->label != syncLabel && !_pages.isEmpty()) {
        _pages[0].fittedWidth = -1; // a longer label needs more room as a small button
        syncLarge->label = syncLabel;
        syncLarge->setAccessibleName(syncLarge->oneLine());
        layOut(*_pages[0].groups[0], _pages[0].groups[0]->fit);
        if (_selected == 0)
            fitPage(0);
    }
    _syncLarge->setText(syncLabel);
    _syncLarge->update();
    _syncLarge->setIcon(Icons::icon(QStringLiteral("cloud_sync"), pending == 0 ? Theme::purple : Theme::darkAmber, 26));
    _syncBadge->setVisible(pending > 0);
    if (pending > 0) {
        _syncBadge->setText(QString::number(pending));
        _syncBadge->adjustSize();
        // At least 14 px wide, with its right edge on the button's: on the 28 px button a 14 px
        // badge starts at 14 and a 20 px one at 8. adjustSize() has to run first so that the width
        // fits the new digits.
        const int w = qMax(14, _syncBadge->width());
        _syncBadge->setGeometry(_syncTitle->width() - w, 0, w, 14);
        _syncBadge->raise();
    }
    _schoolLabel->setText(_api.schoolName() + QStringLiteral(" — Modul Bimbingan Konseling & Kedisiplinan"));
    const bool online = _api.isOnline();
    _statusPill->setText(QStringLiteral("<span style='color:white'>●</span>&nbsp;") +
                         (online ? QStringLiteral("ONLINE") : QStringLiteral("LOKAL")));
    _statusPill->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 2px 9px;"
                                              " font-size: 10px; font-weight: 700;")
                                   .arg((online ? Theme::green : Theme::amber).name()));
    _counselorLabel->setText(_api.counselorName());
}
