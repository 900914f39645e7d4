#include "ui/snack_bar_tab_stops.h"

#include <QKeyEvent>

namespace tarnwick {

namespace {

// Popups (sheets, dialogs, the bar itself) keep their own chains.
bool insidePopup(const QQuickItem* item) {
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (p->inherits("QQuickPopupItem")) return true;
    return false;
}

QList<const QQuickItem*> pathTo(const QQuickItem* item) {
    QList<const QQuickItem*> path;
    for (const QQuickItem* p = item; p; p = p->parentItem()) path.prepend(p);
    return path;
}

} // namespace

void SnackBarTabStops::setItem(QQuickItem* item) {
    if (item == m_item) return;
    disconnect(m_windowConnection);
    m_item = item;
    if (m_item) m_windowConnection = connect(m_item, &QQuickItem::windowChanged, this, &SnackBarTabStops::watchWindow);
    watchWindow(m_item ? m_item->window() : nullptr);
    emit itemChanged();
}

void SnackBarTabStops::watchWindow(QQuickWindow* window) {
    if (window == m_window) return;
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) m_window->installEventFilter(this);
}

bool SnackBarTabStops::before(const QQuickItem* a, const QQuickItem* b) {
    const auto pa = pathTo(a);
    const auto pb = pathTo(b);
    qsizetype i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
    if (i == pa.size()) return i < pb.size(); // a holds b: a parent comes first
    if (i == pb.size() || i == 0) return false;
    // Siblings under the last shared item, in the order of its children (the chain's order).
    const auto siblings = pa[i - 1]->childItems();
    return siblings.indexOf(const_cast<QQuickItem*>(pa[i])) < siblings.indexOf(const_cast<QQuickItem*>(pb[i]));
}

std::pair<QQuickItem*, QQuickItem*> SnackBarTabStops::ends(QQuickItem* from) {
    QQuickItem* current = from;
    // A bound only a fault reaches: a page has far fewer stops.
    for (int step = 0; current && step < 100000; ++step) {
        QQuickItem* next = current->nextItemInFocusChain(true);
        if (!next || next == current || !before(current, next)) return {next ? next : current, current};
        if (next == from) break;
        current = next;
    }
    return {from, from};
}

bool SnackBarTabStops::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || event->type() != QEvent::KeyPress || !m_active) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const bool back = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
    if (tab(!back)) {
        event->accept();
        return true;
    }
    return false;
}

bool SnackBarTabStops::tab(bool forward) {
    QQuickItem* focused = m_window->activeFocusItem();
    if (!focused || !m_first || !m_last) return false;
    // On the bar: out at its ends, between its buttons by their own keys.
    if (focused == m_first || focused == m_last) {
        if (forward ? focused != m_last : focused != m_first) return false;
        QQuickItem* target = nullptr;
        if (m_origin && m_origin->window() == m_window && m_origin->isVisible() && m_origin->isEnabled()) {
            const auto [first, last] = ends(m_origin);
            target = forward ? first : last;
        }
        emit leaveRequested(target, forward);
        return true;
    }
    // On the page: only where Qt Quick's own Tab would wrap round to the chain's other end.
    if (!focused->activeFocusOnTab() || insidePopup(focused)) return false;
    QQuickItem* next = focused->nextItemInFocusChain(forward);
    const bool wraps = !next || next == focused || (forward ? !before(focused, next) : before(focused, next));
    if (!wraps) return false;
    emit enterRequested(forward);
    return true;
}

} // namespace tarnwick
