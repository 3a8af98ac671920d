// The accessible interfaces of the controls the windows paint themselves.
#include "ui/accessibility.h"

#include "ui/ballbutton.h"
#include "ui/boardwindow.h"
#include "ui/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>

namespace ui {

namespace {

// A control painted by the program that a screen reader should take for a button (or a link):
// the toolkit's widget interface, with the role, name, state and press its owner gives it.
class PaintedControl : public QAccessibleWidget {
public:
    PaintedControl(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) { }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            press();
    }

protected:
    virtual void press() = 0;
};

class BallControl final : public PaintedControl {
public:
    explicit BallControl(BallButton* ball) : PaintedControl(ball, QAccessible::Button) { }

    QAccessible::State state() const override
    {
        QAccessible::State s = PaintedControl::state();
        // A lit ball steps aside for the board's own bright picture; it takes no press either.
        s.invisible = false;
        s.disabled = !takesPresses();
        s.focusable = false;
        return s;
    }

private:
    bool takesPresses() const { return !static_cast<BallButton*>(widget())->aside() && widget()->isEnabled(); }
    void press() override
    {
        if (takesPresses())
            emit static_cast<BallButton*>(widget())->pressed();
    }
};

class MenuItemControl final : public PaintedControl {
public:
    MenuItemControl(QWidget* zone, BoardWindow* board, MenuItem item)
        : PaintedControl(zone, QAccessible::Button), board_(board), item_(item)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return board_->menuItemName(item_);
        return PaintedControl::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = PaintedControl::state();
        s.disabled = !board_->menuItemEnabled(item_);
        s.focusable = false;
        return s;
    }

private:
    void press() override { board_->pressMenuItem(item_); }

    BoardWindow* board_;
    MenuItem item_;
};

// The mute button: a toggle, checked while the sound is muted, named by the state it shows.
class MuteControl final : public PaintedControl {
public:
    MuteControl(QWidget* button, BoardWindow* board) : PaintedControl(button, QAccessible::Button), board_(board) { }

    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() || action == toggleAction())
            press();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return board_->muteButtonName();
        return PaintedControl::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = PaintedControl::state();
        s.checkable = true;
        s.checked = board_->mutedMarkShown();
        s.focusable = false;
        return s;
    }

private:
    void press() override { board_->pressMuteButton(); }

    BoardWindow* board_;
};

class LinkControl final : public PaintedControl {
public:
    explicit LinkControl(LinkLabel* link) : PaintedControl(link, QAccessible::Link) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<LinkLabel*>(widget())->text();
        return PaintedControl::text(t);
    }

private:
    void press() override { emit static_cast<LinkLabel*>(widget())->clicked(); }
};

// The stage shows the windows placed on it as pictures of its own, and the toolkit knows of no
// window of theirs; so the stage gives them to a screen reader as its children, the shown ones,
// bottom first.
class StageView final : public QAccessibleWidget {
public:
    explicit StageView(QWidget* stage) : QAccessibleWidget(stage, QAccessible::Window) { }

    int childCount() const override { return int(placed().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> windows = placed();
        if (index < 0 || index >= windows.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(windows[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(placed().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> placed() const
    {
        QList<QWidget*> windows;
        const QGraphicsScene* scene = static_cast<QGraphicsView*>(widget())->scene();
        if (!scene)
            return windows;
        for (QGraphicsItem* item : scene->items(Qt::AscendingOrder))
            if (auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item); proxy && proxy->isVisible())
                if (QWidget* w = proxy->widget())
                    windows.append(w);
        return windows;
    }
};

bool marked(const QWidget* w, const char* property) { return w->property(property).toBool(); }

// A widget whose children a screen reader finds, apart from those left out.
class Container : public QAccessibleWidget {
public:
    Container(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) { }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = children();
        if (index < 0 || index >= shown.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> children() const
    {
        QList<QWidget*> found;
        for (QObject* o : widget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !marked(w, kLeftOutProperty))
                found.append(w);
        return found;
    }
};

// The status line: a status bar named by the text it shows, holding its notices.
class StatusBarView final : public Container {
public:
    explicit StatusBarView(QLabel* line) : Container(line, QAccessible::StatusBar) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text();
        return Container::text(t);
    }
};

class NoticeView final : public QAccessibleWidget {
public:
    explicit NoticeView(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) { }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        return s;
    }
};

QAccessibleInterface* controlFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("ui::Stage"))
        return new StageView(static_cast<QWidget*>(object));
    // A plain widget would be a "filler" to a screen reader, which then finds no window title.
    if (className == QLatin1String("ui::BoardWindow"))
        return new Container(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("ui::HighScorePanel") || className == QLatin1String("ui::ExitPage"))
        return new Container(static_cast<QWidget*>(object), QAccessible::Dialog);
    if (className == QLatin1String("ui::BallButton"))
        return new BallControl(static_cast<BallButton*>(object));
    if (className == QLatin1String("ui::LinkLabel"))
        return new LinkControl(static_cast<LinkLabel*>(object));
    if (auto* w = qobject_cast<QWidget*>(object)) {
        if (marked(w, kStatusBarProperty))
            if (auto* line = qobject_cast<QLabel*>(w))
                return new StatusBarView(line);
        if (marked(w, kNoticeProperty))
            return new NoticeView(w);
        const QVariant item = w->property(kMenuItemProperty);
        if (item.isValid())
            if (auto* board = qobject_cast<BoardWindow*>(w->parentWidget()))
                return new MenuItemControl(w, board, MenuItem(item.toInt()));
        if (w->property(kMuteButtonProperty).toBool())
            if (auto* board = qobject_cast<BoardWindow*>(w->parentWidget()))
                return new MuteControl(w, board);
    }
    return nullptr;
}

}  // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(controlFor);
        return true;
    }();
    (void)installed;
}

Announcer::Announcer(QWidget* statusBar) : QObject(statusBar)
{
    installAccessibility();
    for (QWidget*& notice : notices_) {
        notice = new QWidget(statusBar);
        notice->setProperty(kNoticeProperty, true);
        notice->setGeometry(0, 0, 0, 0);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setFocusPolicy(Qt::NoFocus);
        notice->hide();
    }
}

void Announcer::announce(const QString& line)
{
    if (line.isEmpty())
        return;
    if (pending_.isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { sayPending(); }, Qt::QueuedConnection);
    pending_.append(line);
}

void Announcer::sayPending()
{
    if (pending_.isEmpty())
        return;
    // Each line a sentence of its own, so that the reader pauses between them.
    for (QString& l : pending_)
        if (!l.endsWith(QLatin1Char('.')) && !l.endsWith(QLatin1Char('!')) && !l.endsWith(QLatin1Char('?')))
            l += QLatin1Char('.');
    const QString line = pending_.join(QLatin1Char(' '));
    pending_.clear();
    said_.append(line);
    if (said_.size() > 32)
        said_.removeFirst();

    if (last_)
        last_->hide();
    QWidget* notice = notices_[next_];
    next_ = (next_ + 1) % int(notices_.size());
    // The name first: the reader reads it when the notice shows.
    notice->setAccessibleName(line);
    notice->show();
    last_ = notice;
}

}  // namespace ui
